/*
 * Sets up the shared label window for books. profile() names the table, its order column, the
 * show-all wording and the report templates, and the constructor hands the result to LabelWindow.
 */
#include "reports/queries/allbookDlg.h"

namespace {

reports::LabelWindow::Profile profile()
{
    reports::LabelWindow::Profile p;
    p.objectName = QStringLiteral("frmAllBook");
    p.caption = QStringLiteral("书籍条码书标打印");
    p.table = QStringLiteral("书籍资料");
    p.orderColumn = QStringLiteral("书籍编号");
    p.showAllWord = QStringLiteral("全部图书");
    // Each entry pairs a caption with its template file, so a caption and its path have to be
    // moved or changed together.
    p.choices = { { QStringLiteral("预览书籍条形码"), QStringLiteral("report/bookCode.frf") },
                  { QStringLiteral("预览书标方案1--分类号/种次号"), QStringLiteral("report/suoshuhao.frf") },
                  { QStringLiteral("预览书标方案2--分类号/种次号/书籍编号"),
                    QStringLiteral("report/fenlei_bianhao.frf") },
                  { QStringLiteral("预览书标方案3--分类号/种次号/书籍名称"),
                    QStringLiteral("report/fenlei_name.frf") },
                  { QStringLiteral("预览书标自定义方案"), QStringLiteral("report/fenlei_zdy.frf") } };
    return p;
}

} // namespace

TfrmAllBook::TfrmAllBook(const QSqlDatabase &db, QWidget *parent) : LabelWindow(profile(), db, parent) { }
