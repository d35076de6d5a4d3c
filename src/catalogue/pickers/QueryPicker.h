#pragma once

#include "core/grid/GridColumn.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVariant>

class DBGridEh;
class QToolButton;

namespace catalogue {

// A picker over rows its caller chose (several books with one ISBN, several
// catalogue-server records): the caller hands over the query, shows the
// picker modally and, when Picked, reads the chosen row's values.
class QueryPicker : public QDialog
{
    Q_OBJECT
public:
    bool Picked = false;

    QToolButton *SpeedButton2 = nullptr; // pick
    QToolButton *SpeedButton3 = nullptr; // cancel
    DBGridEh *DBGridEh1 = nullptr;

    // In place of the caller's data source: the rows to choose from.
    bool setDataSource(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
    // The chosen (current) row's value of a column; invalid when none.
    QVariant value(const QString &field) const;
    int chosenRow() const;

public slots:
    void FormShow();
    void SpeedButton2Click();
    void SpeedButton3Click();

protected:
    QueryPicker(const QString &caption, const GridColumns &columns, QWidget *parent);
    void showEvent(QShowEvent *event) override;
};

} // namespace catalogue
