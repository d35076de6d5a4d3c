/*
 * A modal list of one column's values from which the user picks one. setSource loads the grid
 * before the dialog is shown, FormShow clears Picked, and the OK button or a double click sets it;
 * the caller then reads pickedValue, which takes the grid's current row.
 */
#include "core/find/TfrmFindTySel.h"

#include "core/find/FindWindows.h"
#include "core/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFindTySel::TfrmFindTySel(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmFindTySel"));
    setWindowTitle(QStringLiteral("选择列值"));
    resize(300, 400);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setOddRowTint(false);
    DBGridEh1->setLentTint(false);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmFindTySel::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmFindTySel::BitBtn2Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmFindTySel::BitBtn1Click);
}

bool TfrmFindTySel::setSource(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                              const QString &field)
{
    m_field = field;
    GridColumn c = GridColumn::of(field, field, 260);
    // A footer on the single column also makes the grid show its footer strip.
    c.footer = GridColumn::Footer::Count;
    DBGridEh1->setDesignedColumns({ c });
    // A failed query returns before sorting. The result of sortBy has no part in the return value.
    if (!DBGridEh1->open(db, sql, binds))
        return false;
    // Chinese values in pinyin order, as the lists sort them.
    DBGridEh1->sortBy(0, Qt::AscendingOrder);
    return true;
}

QVariant TfrmFindTySel::pickedValue() const
{
    return DBGridEh1->currentValue(m_field);
}

// Clearing the flag here means that closing the window by other means than the buttons counts as
// no pick.
void TfrmFindTySel::FormShow()
{
    Picked = false;
}

void TfrmFindTySel::BitBtn1Click()
{
    Picked = true;
    accept();
}

void TfrmFindTySel::BitBtn2Click()
{
    Picked = false;
    reject();
}

TfrmFindTySel *frmFindTySel()
{
    return qobject_cast<TfrmFindTySel *>(conditionWindow(
        "frmFindTySel", []() -> QWidget * { return new TfrmFindTySel; }, true));
}
