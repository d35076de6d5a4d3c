/*
 * Registers the pre-catalogue window's factory as frmbookYb and binds command N175, which runs the
 * window modally and does nothing when the lookup gives null.
 */
#include "catalogue/precatalogue/RegisterPreCatalogue.h"

#include "catalogue/precatalogue/bookybDlg.h"
#include "core/WindowRegistry.h"

namespace catalogue {

void registerPreCatalogue()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmbookYb"), [] { return new TfrmbookYb; }, true);
    r.addCommand(QStringLiteral("N175"), [] {
        if (auto *w = WindowRegistry::instance().get<TfrmbookYb>(QStringLiteral("frmbookYb")))
            w->exec();
    });
}

} // namespace catalogue
