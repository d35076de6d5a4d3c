/*
 * Provides the loan and the return query for audio-visual items as two thin subclasses of
 * LoanQueryWindow. Both take their grid from columns(), which a flag switches between loans and
 * returns, and their SQL from a LoanProfile. registerAudioVisualQueries enters the windows and
 * their commands in the WindowRegistry, so it has to run before either command can be used.
 */
#include "reports/queries/yinxiangFindDlg.h"

#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

namespace reports {

namespace {

using F = GridColumn::Footer;

GridColumn col(const char *field, int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), QString(), width);
}

// No row-number column and no row colours, unlike the book windows.
GridColumns columns(bool returns)
{
    // The footer row reads as one line: the word 合计 under the reader number, the number of rows
    // under 编号 and the sum under 价格.
    GridColumns c { col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
                    col("读者姓名"),
                    col("读者类型"),
                    col("编号", 100).withFooter(F::Count),
                    col("名称", 160),
                    col("分类名称"),
                    col("借阅日期"),
                    returns ? col("归还日期") : col("应还日期"),
                    col("价格").withFormat(QStringLiteral("0.00")).withFooter(F::Sum).withZeroSum(),
                    col("商品类型"),
                    col("出版社名", 120) };
    // Appended before 操作员 so that the operator stays last in both grids: 12 columns for loans, 13
    // for returns.
    if (returns)
        c.append(col("借出天数", 60));
    c.append(col("操作员"));
    return c;
}

// The QueryWindow constructor switches the odd-row tint on, so this has to run in the subclass's
// constructor body, after the base is built.
void plain(DBGridEh *grid)
{
    grid->setOddRowTint(false);
    grid->setLentTint(false);
}

// The command's lambda keeps the bare pointers name and caption, so callers must pass strings that
// live as long as the registry, such as literals. If the registry yields no window, the command
// does nothing.
template <class T> void addQuery(const char *command, const char *name, const char *caption)
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(QString::fromLatin1(name), [] { return new T; });
    r.addCommand(QString::fromLatin1(command), [name, caption] {
        if (auto *w = WindowRegistry::instance().get<T>(QString::fromLatin1(name))) {
            w->setWindowTitle(QString::fromUtf8(caption));
            w->exec();
        }
    });
}

} // namespace

TfrmYinxiangLendFind::TfrmYinxiangLendFind(QWidget *parent)
    : LoanQueryWindow({ "frmYinxiangLendFind", QStringLiteral("音像、资料、物品借出查询"), QString(),
                        QStringLiteral("音像借阅报表"), QStringLiteral("音像制品,读者资料,音像借阅清单") },
                      LoanProfile::audioVisualLoans(),
                      { QStringLiteral("资料编号："), QStringLiteral("请输入编号！"), true, false },
                      columns(false), parent)
{
    plain(DBGridEh1);
}

void TfrmYinxiangLendFind::SpeedButton20Click()
{
    // Uses the bare select, which has no condition and so no binds. Unlike LoanQueries::all it
    // asks for no order, so the rows come as the database delivers them.
    openQuery({ LoanQueries::select(profile()), {} });
}

TfrmYinXiangReturnFind::TfrmYinXiangReturnFind(QWidget *parent)
    : LoanQueryWindow({ "frmYinXiangReturnFind", QStringLiteral("音像、资料、物品归还查询"), QString(),
                        QStringLiteral("音像归还报表"), QStringLiteral("音像制品,读者资料,音像归还清单") },
                      LoanProfile::audioVisualReturns(),
                      { QStringLiteral("资料编号："), QStringLiteral("请输入编号！"), true, false },
                      columns(true), parent)
{
    plain(DBGridEh1);
}

void TfrmYinXiangReturnFind::SpeedButton20Click()
{
    openQuery({ LoanQueries::select(profile()), {} });
}

void registerAudioVisualQueries()
{
    // The window name matches the object name given in the class's own setup; keep the two the
    // same.
    addQuery<TfrmYinxiangLendFind>("N182", "frmYinxiangLendFind", "音像、资料、物品借出查询");
    addQuery<TfrmYinXiangReturnFind>("N183", "frmYinXiangReturnFind", "音像、资料、物品归还查询");
}

} // namespace reports
