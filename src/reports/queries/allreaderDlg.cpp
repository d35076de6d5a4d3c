/*
 * Sets up the shared label window for readers, with one template for barcodes, one for library
 * cards, and a hook that ties Picture1 to the Image field.
 */
#include "reports/queries/allreaderDlg.h"

#include "core/reportengine/ReportEngine.h"

namespace {

reports::LabelWindow::Profile profile()
{
    reports::LabelWindow::Profile p;
    p.objectName = QStringLiteral("frmAllreader");
    p.caption = QStringLiteral("打印读者条形码、读者借阅证");
    p.table = QStringLiteral("读者资料");
    p.orderColumn = QStringLiteral("读者编号");
    // showAllWord is not set here, unlike for books and periodicals, so the profile's default
    // stands.
    p.choices = { { QStringLiteral("预览读者条形码"), QStringLiteral("report/readercode.frf") },
                  { QStringLiteral("预览读者借阅证"), QStringLiteral("report/reader.frf") } };
    // Each card shows its own reader's photo, and none where the reader has none.
    p.hooks = { { QStringLiteral("Picture1"), ReportEngine::pictureFromField(QStringLiteral("Image")) } };
    return p;
}

} // namespace

TfrmAllreader::TfrmAllreader(const QSqlDatabase &db, QWidget *parent) : LabelWindow(profile(), db, parent) { }
