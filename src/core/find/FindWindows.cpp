/*
 * Looks up a condition window by name, registering its maker first if the name is new.
 */
#include "core/find/FindWindows.h"

#include "core/WindowRegistry.h"

QWidget *conditionWindow(const char *name, QWidget *(*make)(), bool atStartup)
{
    WindowRegistry &r = WindowRegistry::instance();
    const QString n = QLatin1String(name);
    if (!r.hasWindow(n))
        r.addWindow(n, make, atStartup);
    return r.window(n);
}
