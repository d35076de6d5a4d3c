/*
 * Shows the deposit ledger and starts the operations on it. open() joins the fixed select, an
 * optional condition and the sort order, and loads the grid; the full listing and the advanced
 * search both use it. New entries are made in TfrmReaderCz and deletions go through Deposits, so
 * this window writes no SQL that changes data. setManageMode decides whether the buttons for these
 * two are visible.
 */
#include "circulation/money/readerczmanDlg.h"

#include "circulation/LedgerLists.h"
#include "circulation/money/Deposits.h"
#include "circulation/money/readerczDlg.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFind.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"
#include "core/grid/Tfmselectitem.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The footer counts rows under the name and totals the amount. 充值日期 is the one column given a
// title of its own, 日期. The hidden 序号 is what ToolButton3Click uses to identify the row.
GridColumns ledgerColumns()
{
    using F = GridColumn::Footer;
    auto c = [](const char *field, const char *title = "", int width = 80) {
        return GridColumn::of(QString::fromUtf8(field), QString::fromUtf8(title), width);
    };
    return { c("读者编号").withFooter(F::Text, QStringLiteral("合计")),
             c("读者姓名").withFooter(F::Count),
             c("读者类型"),
             c("充押金额").withFooter(F::Sum).withFormat(QStringLiteral("￥,0.00")),
             c("充值日期", "日期"),
             c("操作员"),
             c("备注", "", 200),
             c("序号").hidden() };
}

// Must end before any WHERE or ORDER BY, since open() appends both. 序号 is needed here for deletion
// and for the sort order, though the grid hides it.
const QString kSelect
    = QStringLiteral(R"(SELECT "序号", "读者编号", "读者姓名", "读者类型", "充押金额", "充值日期", )"
                     R"("操作员", "备注" FROM "读者充押金")");

} // namespace

TfrmReaderCzMan::TfrmReaderCzMan(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmReaderCzMan"));
    setWindowTitle(QStringLiteral("读者充押金"));
    resize(900, 520);
    ToolButton2 = FormHelpers::toolButton(this, "ToolButton2", QStringLiteral("充押金"), true);
    ToolButton3 = FormHelpers::toolButton(this, "ToolButton3", QStringLiteral("删除记录"), true);
    ToolButton13 = new QFrame(this);
    ToolButton13->setObjectName(QStringLiteral("ToolButton13"));
    ToolButton13->setFrameShape(QFrame::VLine);
    ToolButton4 = FormHelpers::toolButton(this, "ToolButton4", QStringLiteral("高级查询"), true);
    ToolButton5 = FormHelpers::toolButton(this, "ToolButton5", QStringLiteral("显示全部"), true);
    ToolButton6 = FormHelpers::toolButton(this, "ToolButton6", QStringLiteral("选择输出列"), true);
    ToolButton7 = FormHelpers::toolButton(this, "ToolButton7", QStringLiteral("导出数据"), true);
    ToolButton8 = FormHelpers::toolButton(this, "ToolButton8", QStringLiteral("报表打印"), true);
    ToolButton9 = FormHelpers::toolButton(this, "ToolButton9", QStringLiteral("退出操作"), true);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(ledgerColumns());
    DBGridEh1->setShowFooter(true);

    auto *bar = new QHBoxLayout;
    // The element type is spelled out because the list mixes QToolButton and QFrame pointers, from
    // which the loop could not deduce a common type.
    for (QWidget *w :
         std::initializer_list<QWidget *> { ToolButton2, ToolButton3, ToolButton13, ToolButton4, ToolButton5,
                                            ToolButton6, ToolButton7, ToolButton8, ToolButton9 })
        bar->addWidget(w);
    bar->addStretch();
    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(DBGridEh1);

    connect(ToolButton2, &QToolButton::clicked, this, &TfrmReaderCzMan::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmReaderCzMan::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmReaderCzMan::ToolButton4Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmReaderCzMan::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TfrmReaderCzMan::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TfrmReaderCzMan::ToolButton7Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TfrmReaderCzMan::ToolButton8Click);
    connect(ToolButton9, &QToolButton::clicked, this, &QDialog::reject);
}

QSqlDatabase TfrmReaderCzMan::db() const
{
    return Tdm::orMain(m_db);
}

// Hides the separator together with the two buttons, so no stray line is left at the start of the
// bar. Only visibility changes; the slots themselves do not ask for the mode.
void TfrmReaderCzMan::setManageMode(bool manage)
{
    ToolButton2->setVisible(manage);
    ToolButton3->setVisible(manage);
    ToolButton13->setVisible(manage);
}

void TfrmReaderCzMan::open(const QString &where, const QVariantList &binds)
{
    // The parentheses around the choice are needed: + binds tighter than ?:, so without them the
    // select text would become part of the test. With an empty condition the ORDER BY follows the
    // select directly. 序号 orders entries of the same date, highest first.
    const QString sql = kSelect + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
        + QStringLiteral(R"( ORDER BY "充值日期" DESC, "序号" DESC)");
    if (!DBGridEh1->open(db(), sql, binds))
        Messages::instance().error(DBGridEh1->lastError());
}

void TfrmReaderCzMan::FormShow()
{
    ToolButton5Click();
}

void TfrmReaderCzMan::ToolButton5Click()
{
    open(QString(), {});
}

void TfrmReaderCzMan::ToolButton2Click()
{
    circulation::execEntryDialog<TfrmReaderCz>(m_db, "frmReaderCz", this);
    // Uses reopen() and not open(), so adding an entry sets no new condition. It runs even if the
    // dialog was cancelled.
    DBGridEh1->reopen();
}

// The lambda receives the 序号 of the current row and passes it to Deposits::removeEntry, with the
// connection fetched at that moment.
void TfrmReaderCzMan::ToolButton3Click()
{
    circulation::deleteCurrentRow(
        DBGridEh1, QStringLiteral("序号"), QStringLiteral("是否确定删除当前记录？"), QStringLiteral("提示"),
        Messages::Icon::Warning, [this](qint64 serial) { circulation::Deposits::removeEntry(db(), serial); });
}

// Lets the operator build a condition in the find window and loads the matching entries. If that
// window is cancelled, the grid keeps its present rows.
void TfrmReaderCzMan::ToolButton4Click()
{
    TfrmFind *find = frmFind();
    if (!find)
        return;
    find->setDatabase(m_db);
    find->setWindowTitle(QStringLiteral("读者充押金查询"));
    // The three lists keep text, amount and date fields apart. Their names must be columns of
    // 读者充押金, as the resulting condition is put behind kSelect.
    find->setFields(QStringLiteral("读者充押金"),
                    { QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型"),
                      QStringLiteral("操作员"), QStringLiteral("备注") },
                    { QStringLiteral("充押金额") }, { QStringLiteral("充值日期") });
    find->exec();
    if (!find->Accepted)
        return;
    // An accepted but empty condition lists the whole ledger. The binds travel with the condition
    // text and must stay in its order.
    const CompiledCondition c = find->compiled();
    open(c.isEmpty() ? QString() : c.wrapped(), c.binds);
}

void TfrmReaderCzMan::ToolButton6Click()
{
    if (Tfmselectitem *chooser = fmselectitem()) {
        // The chooser works on the grid it is given here, so this must be set before exec().
        chooser->GridColumns = DBGridEh1;
        chooser->exec();
    }
}

void TfrmReaderCzMan::ToolButton7Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

void TfrmReaderCzMan::ToolButton8Click()
{
    PrintGridReport(DBGridEh1, QStringLiteral("读者充押金报表"));
}
