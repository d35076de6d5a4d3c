#pragma once

#include "catalogue/pickers/PickerDialog.h"
#include "catalogue/pickers/PickerSearch.h"
#include "core/grid/GridColumn.h"

#include <QSqlDatabase>

class DBGridEh;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace catalogue {

// A picker that owns its query: the first 1,000 rows by number when shown,
// a search by one field of its own list, and the chosen number in
// SelectedNo.
class SearchingPicker : public PickerDialog
{
    Q_OBJECT
public:
    QString SelectedNo;

    QToolButton *SpeedButton1 = nullptr; // search
    QToolButton *SpeedButton2 = nullptr; // pick
    QToolButton *SpeedButton3 = nullptr; // cancel
    QComboBox *ComboBox1 = nullptr; // field
    QComboBox *ComboBox2 = nullptr; // operator
    QLineEdit *Edit1 = nullptr; // value
    DBGridEh *DBGridEh1 = nullptr;

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    const PickerDefinition &pickerDef() const { return m_definition; }

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    SearchingPicker(const PickerDefinition &pickerDef, const QString &caption, const GridColumns &columns,
                    QWidget *parent);

private:
    void openQuery(const PickerQuery &query);

    PickerDefinition m_definition;
    QSqlDatabase m_db;
};

} // namespace catalogue
