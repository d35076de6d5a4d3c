#include "core/PostgresHandle.h"

#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>

#include <optional>
#include <type_traits>

namespace Db {

const Libpq *Libpq::get()
{
    static const std::optional<Libpq> resolved = []() -> std::optional<Libpq> {
        void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return std::nullopt;
        Libpq l {};
        bool ok = true;
        auto take = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            ok = ok && fn;
        };
        take(l.exec, "PQexec");
        take(l.resultStatus, "PQresultStatus");
        take(l.clear, "PQclear");
        take(l.putCopyData, "PQputCopyData");
        take(l.putCopyEnd, "PQputCopyEnd");
        take(l.getResult, "PQgetResult");
        take(l.resultErrorField, "PQresultErrorField");
        take(l.errorMessage, "PQerrorMessage");
        take(l.transactionStatus, "PQtransactionStatus");
        take(l.getCancel, "PQgetCancel");
        take(l.cancel, "PQcancel");
        take(l.freeCancel, "PQfreeCancel");
        // The library stays loaded with the driver: its handle is not closed.
        return ok ? std::optional<Libpq>(l) : std::nullopt;
    }();
    return resolved ? &*resolved : nullptr;
}

pg_conn *postgresHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

} // namespace Db
