#include "core/find/FindWindows.h"

#include "core/Tdm.h"
#include "core/WindowRegistry.h"

QSqlDatabase conditionDatabase(const QSqlDatabase &set)
{
    if (set.isValid())
        return set;
    return Tdm::exists() ? Tdm::instance().ADOConnection1() : QSqlDatabase();
}

QWidget *conditionWindow(const char *name, QWidget *(*make)(), bool atStartup)
{
    WindowRegistry &r = WindowRegistry::instance();
    const QString n = QLatin1String(name);
    if (!r.hasWindow(n))
        r.addWindow(n, make, atStartup);
    return r.window(n);
}
