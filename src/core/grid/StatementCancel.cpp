#include "core/grid/StatementCancel.h"

#include "core/SqliteHandle.h"

#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>
#include <optional>
#include <sqlite3.h>

namespace {

struct pg_conn;

// The three calls of PostgreSQL's client library a cancel takes, from the
// library the Qt driver has loaded; nothing when it is not loaded.
struct CancelCalls
{
    pg_cancel *(*getCancel)(pg_conn *);
    int (*cancel)(pg_cancel *, char *, int);
    void (*freeCancel)(pg_cancel *);

    static const CancelCalls *get()
    {
        static const std::optional<CancelCalls> resolved = []() -> std::optional<CancelCalls> {
            void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
            if (!lib)
                return std::nullopt;
            CancelCalls c {};
            c.getCancel = reinterpret_cast<decltype(c.getCancel)>(dlsym(lib, "PQgetCancel"));
            c.cancel = reinterpret_cast<decltype(c.cancel)>(dlsym(lib, "PQcancel"));
            c.freeCancel = reinterpret_cast<decltype(c.freeCancel)>(dlsym(lib, "PQfreeCancel"));
            if (!c.getCancel || !c.cancel || !c.freeCancel)
                return std::nullopt;
            return c;
        }();
        return resolved ? &*resolved : nullptr;
    }
};

pg_conn *postgresConnection(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    const bool pg = h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0);
    return pg ? *static_cast<pg_conn *const *>(h.constData()) : nullptr;
}

int stopWhenCancelled(void *flag)
{
    return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

} // namespace

StatementCancel::~StatementCancel()
{
    end();
}

bool StatementCancel::begin(const QSqlDatabase &db)
{
    const std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return false;
    m_lent = true;
    if ((m_sqlite = Db::sqliteHandle(db))) {
        // Checked every thousand steps of the statement: no window between
        // a cancel and the statement's start where it could be missed.
        sqlite3_progress_handler(m_sqlite, 1000, stopWhenCancelled, &m_cancelled);
    } else if (pg_conn *conn = postgresConnection(db)) {
        if (const CancelCalls *pq = CancelCalls::get())
            m_pg = pq->getCancel(conn);
    }
    return true;
}

void StatementCancel::end()
{
    const std::lock_guard lock(m_mutex);
    if (!m_lent)
        return;
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, 0, nullptr, nullptr);
    if (m_pg)
        CancelCalls::get()->freeCancel(m_pg);
    m_sqlite = nullptr;
    m_pg = nullptr;
    m_lent = false;
}

void StatementCancel::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_pg) {
        char error[256];
        CancelCalls::get()->cancel(m_pg, error, int(sizeof error));
    }
}
