/*
 * Runs a picker that queries for itself: FormShow resets the choice and loads the first rows,
 * SpeedButton1Click replaces them with a search, and SpeedButton2Click stores the number of the
 * current row and closes. PickerSearch builds each query from m_definition and openQuery loads it
 * into the grid. Callers set the database before showing the picker and read SelectedNo once
 * Picked is true.
 */
#include "catalogue/pickers/SearchingPicker.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/DBGridEh.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace catalogue {

SearchingPicker::SearchingPicker(const PickerDefinition &pickerDef, const QString &caption,
                                 const GridColumns &columns, QWidget *parent)
    : PickerDialog(parent), m_definition(pickerDef)
{
    setWindowTitle(caption);
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"), true);
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("选中"), true);
    SpeedButton3 = FormHelpers::toolButton(this, "SpeedButton3", QStringLiteral("取消"), true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(pickerDef.fields);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(pickerOperators());
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    connect(SpeedButton1, &QToolButton::clicked, this, &SearchingPicker::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &SearchingPicker::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &SearchingPicker::SpeedButton3Click);
    // Enter in the value field searches, just as the search button does.
    connect(Edit1, &QLineEdit::returnPressed, this, &SearchingPicker::SpeedButton1Click);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(columns);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &SearchingPicker::SpeedButton2Click);

    auto *bar = new QHBoxLayout;
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton3);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("字段："), this));
    bar->addWidget(ComboBox1);
    bar->addWidget(ComboBox2);
    bar->addWidget(Edit1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);
    resize(760, 460);
}

// Uses the same Tdm::orMain(m_db) connection that pickerSearch was given, so the SQL dialect fits
// the database that runs it.
void SearchingPicker::openQuery(const PickerQuery &query)
{
    if (!DBGridEh1->open(Tdm::orMain(m_db), query.sql, query.binds))
        Messages::instance().error(DBGridEh1->lastError());
}

void SearchingPicker::FormShow()
{
    Picked = false;
    SelectedNo.clear();
    // Looked up by its text, so the default operator survives a reordering of pickerOperators().
    ComboBox2->setCurrentIndex(ComboBox2->findText(QStringLiteral("模糊匹配")));
    // Index 0 is the number column in both the book and the periodical definition.
    ComboBox1->setCurrentIndex(0);
    openQuery(pickerFirstRows(m_definition));
    Edit1->setFocus();
}

void SearchingPicker::SpeedButton1Click()
{
    std::optional<PickerQuery> query;
    // Building the search looks the column up in the database, so it can throw before any row is
    // requested; the grid then keeps its present rows.
    try {
        query = pickerSearch(Tdm::orMain(m_db), m_definition, ComboBox1->currentText(),
                             ComboBox2->currentText(), Edit1->text());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // No query, as with an empty value, leaves the shown rows alone without a message.
    if (query)
        openQuery(*query);
}

void SearchingPicker::SpeedButton2Click()
{
    // Without a current row there is no number to return, so the picker stays open and Picked
    // stays false.
    if (DBGridEh1->loadedRows() == 0 || DBGridEh1->currentRow() < 0)
        return;
    Picked = true;
    // Read through the definition's number column, so one method serves books and periodicals;
    // SelectedNo is complete before the dialog closes.
    SelectedNo = DBGridEh1->currentValue(m_definition.numberColumn).toString();
    close();
}

} // namespace catalogue
