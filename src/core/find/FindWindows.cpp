#include "core/find/FindWindows.h"

#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/find/TfrmFind.h"
#include "core/find/TfrmFindTy.h"
#include "core/find/TfrmFindTySel.h"
#include "core/find/TfrmZhtj.h"

QSqlDatabase conditionDatabase(const QSqlDatabase &set)
{
    if (set.isValid())
        return set;
    return Tdm::exists() ? Tdm::instance().ADOConnection1() : QSqlDatabase();
}

namespace {
template <class T> T *registered(const char *name, bool atStartup)
{
    WindowRegistry &r = WindowRegistry::instance();
    const QString n = QLatin1String(name);
    if (!r.hasWindow(n))
        r.addWindow(
            n, [] { return new T; }, atStartup);
    return r.get<T>(n);
}
} // namespace

TfrmFindTy *frmFindTy()
{
    return registered<TfrmFindTy>("frmFindTy", false);
}

TfrmZhtj *frmZhtj()
{
    return registered<TfrmZhtj>("frmZhtj", false);
}

TfrmFindTySel *frmFindTySel()
{
    return registered<TfrmFindTySel>("frmFindTySel", true);
}

TfrmFind *frmFind()
{
    return registered<TfrmFind>("frmFind", false);
}
