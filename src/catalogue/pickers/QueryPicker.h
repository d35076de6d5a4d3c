#pragma once

#include "catalogue/pickers/PickerDialog.h"
#include "core/grid/GridColumn.h"

#include <QSqlDatabase>
#include <QVariant>

class DBGridEh;
class QToolButton;

namespace catalogue {

// A picker over rows its caller chose (several books with one ISBN, several
// catalogue-server records): the caller hands over the query, shows the
// picker modally and, when Picked, reads the chosen row's values.
class QueryPicker : public PickerDialog
{
    Q_OBJECT
public:
    QToolButton *SpeedButton2 = nullptr; // pick
    QToolButton *SpeedButton3 = nullptr; // cancel
    DBGridEh *DBGridEh1 = nullptr;

    // In place of the caller's data source: the rows to choose from.
    bool setDataSource(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
    // The chosen (current) row's value of a column; invalid when none.
    QVariant value(const QString &field) const;
    int chosenRow() const;

public slots:
    void FormShow() override;
    void SpeedButton2Click();

protected:
    QueryPicker(const QString &caption, const GridColumns &columns, QWidget *parent);
};

} // namespace catalogue
