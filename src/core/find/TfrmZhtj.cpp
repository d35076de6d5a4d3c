/*
 * Lists the conditions saved for one table list and lets the user open or delete one. FormShow
 * runs the list query for TableName, so that must be set first; the open button or a double click
 * marks the choice with Picked, and the caller then reads its text with pickedText.
 */
#include "core/find/TfrmZhtj.h"

#include "core/Db.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/find/FindWindows.h"
#include "core/find/SavedConditions.h"
#include "core/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmZhtj::TfrmZhtj(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmZhtj"));
    setWindowTitle(QStringLiteral("综合查询条件"));
    resize(400, 360);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(
        { GridColumn::of(QStringLiteral("条件名称"), QStringLiteral("条件名称"), 350) });
    BitBtn1 = new QPushButton(QStringLiteral("打开"), this);
    BitBtn2 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn3 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmZhtj::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmZhtj::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmZhtj::BitBtn3Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmZhtj::BitBtn1Click);
}

void TfrmZhtj::FormShow()
{
    Picked = false;
    if (!DBGridEh1->open(Tdm::orMain(m_db), SavedConditions::listSql(), { TableName }))
        Messages::instance().error(DBGridEh1->lastError());
}

// 条件内容 is not among the grid's designed columns; it is read from the current row of the query, so
// the list query has to return it.
QString TfrmZhtj::pickedText() const
{
    return DBGridEh1->currentValue(QStringLiteral("条件内容")).toString();
}

// With no current row, as in an empty list, the dialog stays open and Picked stays false.
void TfrmZhtj::BitBtn1Click()
{
    if (DBGridEh1->currentRow() < 0)
        return;
    Picked = true;
    accept();
}

void TfrmZhtj::BitBtn2Click()
{
    if (DBGridEh1->currentRow() < 0)
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否确定删除当前查询条件？"), QStringLiteral("提示"),
                                      Messages::Icon::Warning))
        return;
    try {
        SavedConditions::remove(Tdm::orMain(m_db), TableName,
                                DBGridEh1->currentValue(QStringLiteral("条件名称")).toString());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Runs the same query with the same binds again; when rows remain, the first becomes current.
    // After a failed delete this is not reached and the list stays as it was.
    DBGridEh1->reopen();
}

void TfrmZhtj::BitBtn3Click()
{
    Picked = false;
    reject();
}

TfrmZhtj *frmZhtj()
{
    return qobject_cast<TfrmZhtj *>(conditionWindow("frmZhtj", []() -> QWidget * { return new TfrmZhtj; }));
}
