#include "catalogue/periodicals/RegisterQikan.h"

#include "catalogue/periodicals/addqikanDlg.h"
#include "catalogue/periodicals/addqikanMuluDlg.h"
#include "catalogue/periodicals/qikanDlg.h"
#include "catalogue/periodicals/qikanMuluDlg.h"
#include "core/WindowRegistry.h"

namespace catalogue {

void registerQikanWindows()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmqiKan"), [] { return new TfrmqiKan; }, true);
    r.addWindow(
        QStringLiteral("frmAddqikan"), [] { return new TfrmAddqikan; }, true);
    r.addWindow(
        QStringLiteral("frmqikanMulu"), [] { return new TfrmqikanMulu; }, true);
    r.addWindow(
        QStringLiteral("frmAddQikanMulu"), [] { return new TfrmAddQikanMulu; }, true);

    // 【系统管理】 "期刊资料管理" (also the toolbar's "期刊管理").
    r.addCommand(QStringLiteral("N6"), [] {
        if (TfrmqiKan *list = frmqiKan())
            list->exec();
    });
    // 【基本操作】 "新增期刊" (F8): the dialog on a new row, the list not shown.
    r.addCommand(QStringLiteral("N32"), [] {
        if (TfrmqiKan *list = frmqiKan())
            list->addFromMainWindow();
    });
}

} // namespace catalogue
