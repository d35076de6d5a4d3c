/*
 * Shows a reader's current loans in a modal window with two grids, one for books and one for
 * periodicals. showLoans finds the shared viewer and passes on to showLoansWith, which stores the
 * reader number and makes one grid visible before it runs the dialog. FormShow then reads both to
 * choose the query and the grid to fill, so they must be set before exec().
 */
#include "circulation/desks/booklendokDlg.h"

#include "circulation/readers/ReaderQueries.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

GridColumn col(const char *field, int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), QString(), width);
}

// The names are the fields of the query result and also settle the column order. The footer puts
// the total label under the reader number, the count of loans beside it and the sum of prices
// under the price.
GridColumns bookColumns()
{
    using F = GridColumn::Footer;
    return { col("书籍编号"),
             col("书籍名称", 160),
             col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
             col("读者姓名").withFooter(F::Count),
             col("读者类型"),
             col("书籍价格").withFooter(F::Sum).withFormat(QStringLiteral("0.00")).withZeroSum(),
             col("中图分类"),
             col("分类名称"),
             col("出版社名", 120),
             col("借阅日期"),
             col("应还日期") };
}

// Here the count stands under the first column, and the loan counts are summed as well as the
// prices.
GridColumns periodicalColumns()
{
    using F = GridColumn::Footer;
    return { col("期刊编号").withFooter(F::Count),
             col("期刊名称", 160),
             col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
             col("读者姓名"),
             col("读者类型"),
             col("中图分类"),
             col("借阅日期"),
             col("应还日期"),
             col("期刊价格").withFooter(F::Sum).withFormat(QStringLiteral("0.00")).withZeroSum(),
             col("主编信息"),
             col("分类名称"),
             col("出版社名", 120),
             col("期刊刊次"),
             col("期刊页数"),
             col("借阅次数").withFooter(F::Sum).withZeroSum(),
             col("操作员") };
}

DBGridEh *grid(QWidget *parent, const char *name, const GridColumns &columns)
{
    auto *g = new DBGridEh(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDesignedColumns(columns);
    g->setShowFooter(true);
    return g;
}

} // namespace

TfrmbookLendOk::TfrmbookLendOk(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmbookLendOk"));
    setWindowTitle(QStringLiteral("已借信息"));
    resize(900, 360);
    DBGridEh1 = grid(this, "DBGridEh1", bookColumns());
    DBGridEh2 = grid(this, "DBGridEh2", periodicalColumns());
    // One grid starts hidden, so the viewer lists books until showLoansWith says otherwise.
    DBGridEh2->hide();
    BitBtn1 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto *top = new QVBoxLayout(this);
    top->addWidget(DBGridEh1);
    top->addWidget(DBGridEh2);
    top->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

QSqlDatabase TfrmbookLendOk::db() const
{
    return Tdm::orMain(m_db);
}

void TfrmbookLendOk::FormShow()
{
    // isHidden reports the explicit hide, whatever the state of the window around the grid.
    // isVisible would also be false while the dialog itself is not yet on screen.
    const bool books = !DBGridEh1->isHidden();
    const circulation::ListQuery q = books ? circulation::ReaderQueries::currentBookLoans(ReaderNo)
                                           : circulation::ReaderQueries::currentPeriodicalLoans(ReaderNo);
    DBGridEh *g = books ? DBGridEh1 : DBGridEh2;
    // A failed open returns false rather than a result, and the grid's own error text is shown.
    if (!g->open(db(), q.sql, q.binds))
        Messages::instance().error(g->lastError());
}

// A number made up of blanks counts as empty and keeps the dialog from opening. exec() blocks, so
// the caller goes on after the window is closed.
void TfrmbookLendOk::showLoansWith(QLineEdit *edit, bool periodicals)
{
    if (edit->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请先输入读者编号！"));
        edit->setFocus();
        return;
    }
    ReaderNo = edit->text();
    DBGridEh1->setVisible(!periodicals);
    DBGridEh2->setVisible(periodicals);
    FormHelpers::tieTo(this, edit);
    exec();
}

// The number is tested before the viewer is looked up, so the warning does not depend on a viewer
// being there. If the registry gives none, the command does nothing.
void TfrmbookLendOk::showLoans(QLineEdit *edit, bool periodicals)
{
    if (edit->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请先输入读者编号！"));
        edit->setFocus();
        return;
    }
    if (auto *viewer = WindowRegistry::instance().get<TfrmbookLendOk>(QStringLiteral("frmbookLendOk")))
        viewer->showLoansWith(edit, periodicals);
}
