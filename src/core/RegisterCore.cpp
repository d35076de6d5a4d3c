#include "core/RegisterCore.h"

#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFind.h"
#include "core/find/TfrmFindTy.h"
#include "core/find/TfrmFindTySel.h"
#include "core/find/TfrmZhtj.h"
#include "core/grid/Tfmselectitem.h"

namespace core {

void registerAll()
{
    WindowRegistry &r = WindowRegistry::instance();
    // Shared dialogs: the chooser and the value picker live for the run,
    // the condition builders are made on first use.
    r.addWindow(
        QStringLiteral("fmselectitem"), [] { return new Tfmselectitem; }, true);
    r.addWindow(
        QStringLiteral("frmFindTySel"), [] { return new TfrmFindTySel; }, true);
    r.addWindow(QStringLiteral("frmFindTy"), [] { return new TfrmFindTy; });
    r.addWindow(QStringLiteral("frmZhtj"), [] { return new TfrmZhtj; });
    r.addWindow(QStringLiteral("frmFind"), [] { return new TfrmFind; });
}

} // namespace core
