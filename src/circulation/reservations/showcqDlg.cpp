/*
 * Implements the shared window behind the two lists of overdue loans, one for books and one for
 * periodicals. The loan kind given at construction selects the grid columns, the statement and the
 * report title, so the rest of the code is the same for both. Showing the window runs the
 * statement with today's date; printing and exporting then work on the grid that this filled.
 */
#include "circulation/reservations/showcqDlg.h"

#include "circulation/reservations/Reservations.h"
#include "core/Clock.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using circulation::LoanKind;

namespace {

GridColumn col(const char *field, const char *title = "", int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), QString::fromUtf8(title), width);
}

GridColumns overdueColumns(LoanKind kind)
{
    using F = GridColumn::Footer;
    // Each field here must be a column of overdueQuery for the same kind, so a change there has to
    // be matched here. The footer counts the loans under the item number and adds up the prices.
    if (kind == LoanKind::Book)
        return { col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
                 col("读者姓名"),
                 col("读者类型"),
                 col("书籍编号").withFooter(F::Count),
                 col("书籍名称", "", 200),
                 col("当前本数", "卷册号"),
                 col("中图分类"),
                 col("借阅日期"),
                 col("应还日期"),
                 col("书籍价格").withFooter(F::Sum),
                 col("作者信息"),
                 col("分类名称"),
                 col("出版社名"),
                 col("出版日期"),
                 col("书籍页码"),
                 col("操作员") };
    // Periodicals have one column fewer than books, as their statement yields no 当前本数.
    return { col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
             col("读者姓名"),
             col("读者类型"),
             col("期刊编号").withFooter(F::Count),
             col("期刊名称", "", 200),
             col("中图分类"),
             col("借阅日期"),
             col("应还日期"),
             col("期刊价格").withFooter(F::Sum),
             col("主编信息"),
             col("分类名称"),
             col("出版社名"),
             col("期刊刊期"),
             col("期刊页数"),
             col("操作员") };
}

} // namespace

OverdueList::OverdueList(const char *objectName, const QString &title, LoanKind kind, const QSqlDatabase &db,
                         QWidget *parent)
    : FormShowHook(parent), m_kind(kind), m_db(db)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    // Not modal, so when opened with show the list can stay open beside the other windows.
    setModal(false);
    resize(900, 500);
    SpeedButton23 = FormHelpers::toolButton(this, "SpeedButton23", QStringLiteral("报表打印"), true);
    SpeedButton24 = FormHelpers::toolButton(this, "SpeedButton24", QStringLiteral("导出数据"), true);
    SpeedButton25 = FormHelpers::toolButton(this, "SpeedButton25", QStringLiteral("退出操作"), true);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The columns are fixed for the window's life, which works because the kind does not change
    // after construction.
    DBGridEh1->setDesignedColumns(overdueColumns(kind));
    DBGridEh1->setShowFooter(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(SpeedButton23);
    bar->addWidget(SpeedButton24);
    bar->addWidget(SpeedButton25);
    bar->addStretch();
    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(DBGridEh1);

    connect(SpeedButton23, &QToolButton::clicked, this, &OverdueList::SpeedButton23Click);
    connect(SpeedButton24, &QToolButton::clicked, this, &OverdueList::SpeedButton24Click);
    connect(SpeedButton25, &QToolButton::clicked, this, &QDialog::close);
}

void OverdueList::FormShow()
{
    // Resolved once, so the date is written for the dialect of the very connection that runs the
    // statement.
    const QSqlDatabase db = Tdm::orMain(m_db);
    // Today is asked for at each showing, not kept from construction. On the 10th, loans due up to
    // the 9th are listed; shown again on the 11th, those due on the 10th join them.
    if (!DBGridEh1->open(db, circulation::Reservations::overdueQuery(m_kind),
                         circulation::Reservations::overdueBinds(db, Clock::today())))
        Messages::instance().error(DBGridEh1->lastError());
}

void OverdueList::SpeedButton23Click()
{
    // The report is made from the grid, so it reflects the list as loaded at the last showing and
    // not a new query.
    PrintGridReport(DBGridEh1,
                    m_kind == LoanKind::Book ? QStringLiteral(" 书籍借阅超期报表")
                                             : QStringLiteral(" 期刊借阅超期报表"));
}

void OverdueList::SpeedButton24Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}
