/*
 * Makes the import and search dialogs known to the window registry by name and ties command names
 * to some of them. A command finds its dialog through the string it was registered under, so the
 * name given to addWindow and the one given to showModal must stay the same. The Z39.50 search
 * service is installed in the same pass.
 */
#include "sources/RegisterSources.h"

#include "core/WindowRegistry.h"
#include "sources/z3950/SelWebBookDlg.h"
#include "sources/z3950/Z3950SearchService.h"
#include "sources/excel/drDlg.h"
#include "sources/marc/drMarcDlg.h"
#include "sources/marc/drMarcQkDlg.h"
#include "sources/secondcatalogue/findMorvDlg.h"

namespace sources {

namespace {
// T must be the class that the factory under this name creates. When the registry returns null the
// command does nothing; otherwise exec holds the caller until the dialog closes.
template <class T> void showModal(const QString &name)
{
    if (auto *w = WindowRegistry::instance().get<T>(name))
        w->exec();
}
} // namespace

void registerAll()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmSelWebBook"), [] { return new TfrmSelWebBook; }, true);
    Z3950SearchService::install();
    r.addWindow(QStringLiteral("frmDrMarc"), [] { return new TfrmDrMarc; });
    r.addWindow(QStringLiteral("frmDrMarcQk"), [] { return new TfrmDrMarcQk; });
    r.addWindow(QStringLiteral("frmDr"), [] { return new TfrmDr; });
    r.addWindow(QStringLiteral("frmFindMorvBook"), [] { return new TfrmFindMorvBook; });
    r.addWindow(QStringLiteral("frmFindMorvQikan"), [] { return new TfrmFindMorvQikan; });

    // 【系统管理】 "导入Marc_图书数据" and "导入Marc_期刊数据".
    r.addCommand(QStringLiteral("Marc1"), [] { showModal<TfrmDrMarc>(QStringLiteral("frmDrMarc")); });
    r.addCommand(QStringLiteral("Marc2"), [] { showModal<TfrmDrMarcQk>(QStringLiteral("frmDrMarcQk")); });
    // "导入Excel数据".
    r.addCommand(QStringLiteral("N119"), [] { showModal<TfrmDr>(QStringLiteral("frmDr")); });
    // The periodical dialog's second-catalogue button.
    r.addCommand(QStringLiteral("frmAddqikan.secondCatalogue"),
                 [] { showModal<TfrmFindMorvQikan>(QStringLiteral("frmFindMorvQikan")); });
}

} // namespace sources
