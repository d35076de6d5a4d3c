/*
 * Shows rows from a query the caller supplies and records whether one was confirmed. setDataSource
 * fills the grid; the pick button and a double click both reach SpeedButton2Click, which sets
 * Picked and closes. Nothing is copied at that moment: value and chosenRow read the grid's current
 * row, so the caller checks Picked first and reads before loading other rows.
 */
#include "catalogue/pickers/QueryPicker.h"

#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace catalogue {

QueryPicker::QueryPicker(const QString &caption, const GridColumns &columns, QWidget *parent)
    : PickerDialog(parent)
{
    setWindowTitle(caption);
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("选中"), true);
    SpeedButton3 = FormHelpers::toolButton(this, "SpeedButton3", QStringLiteral("取消"), true);
    connect(SpeedButton2, &QToolButton::clicked, this, &QueryPicker::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &QueryPicker::SpeedButton3Click);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(columns);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &QueryPicker::SpeedButton2Click);

    auto *bar = new QHBoxLayout;
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton3);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);
    resize(760, 360);
}

bool QueryPicker::setDataSource(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    if (DBGridEh1->open(db, sql, binds))
        return true;
    // The error is shown here, so on false the caller need not report it again.
    Messages::instance().error(DBGridEh1->lastError());
    return false;
}

QVariant QueryPicker::value(const QString &field) const
{
    return DBGridEh1->currentValue(field);
}

int QueryPicker::chosenRow() const
{
    return DBGridEh1->currentRow();
}

void QueryPicker::FormShow()
{
    // Clears the previous outcome; otherwise a reused picker that is closed without a choice would
    // still report the old one.
    Picked = false;
}

void QueryPicker::SpeedButton2Click()
{
    Picked = true;
    close();
}

} // namespace catalogue
