/*
 * Sets up the shared label window for periodicals: profile() names the table, its order column and
 * a single barcode template, and the constructor passes it on to LabelWindow.
 */
#include "reports/queries/allqikanDlg.h"

namespace {

reports::LabelWindow::Profile profile()
{
    reports::LabelWindow::Profile p;
    p.objectName = QStringLiteral("frmAllqikan");
    p.caption = QStringLiteral("打印期刊条形码");
    p.table = QStringLiteral("期刊资料");
    p.orderColumn = QStringLiteral("期刊编号");
    p.showAllWord = QStringLiteral("全部期刊");
    // One template and no choice to show.
    p.choices = { { QString(), QStringLiteral("report/qikanCode.frf") } };
    return p;
}

} // namespace

TfrmAllqikan::TfrmAllqikan(const QSqlDatabase &db, QWidget *parent) : LabelWindow(profile(), db, parent) { }
