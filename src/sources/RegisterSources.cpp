#include "sources/RegisterSources.h"

#include "core/WindowRegistry.h"
#include "sources/MarcRecord.h"
#include "sources/SelWebBookDlg.h"
#include "sources/Z3950SearchService.h"
#include "sources/drMarcDlg.h"
#include "sources/drMarcQkDlg.h"

namespace sources {

namespace {
template <class T> void showModal(const QString &name)
{
    if (auto *w = WindowRegistry::instance().get<T>(name))
        w->exec();
}
} // namespace

void registerAll()
{
    TMarc::LoadVerifierTables();
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmSelWebBook"), [] { return new TfrmSelWebBook; }, true);
    Z3950SearchService::install();
    r.addWindow(QStringLiteral("frmDrMarc"), [] { return new TfrmDrMarc; });
    r.addWindow(QStringLiteral("frmDrMarcQk"), [] { return new TfrmDrMarcQk; });

    // 【系统管理】 "导入Marc_图书数据" and "导入Marc_期刊数据".
    r.addCommand(QStringLiteral("Marc1"), [] { showModal<TfrmDrMarc>(QStringLiteral("frmDrMarc")); });
    r.addCommand(QStringLiteral("Marc2"), [] { showModal<TfrmDrMarcQk>(QStringLiteral("frmDrMarcQk")); });
}

} // namespace sources
