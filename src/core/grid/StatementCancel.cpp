/*
 * Ties a cancel flag to the connection a statement runs on: SQLite polls the flag through a
 * progress handler, PostgreSQL gets a cancel object made while the connection is lent. One mutex
 * covers begin, end and cancel, so end cannot free that object while a cancel is sending with it.
 */
#include "core/grid/StatementCancel.h"

#include "core/PostgresHandle.h"
#include "core/SqliteHandle.h"

#include <sqlite3.h>

namespace {

// A non-zero result makes SQLite interrupt the statement.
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
    } else if (pg_conn *conn = Db::postgresHandle(db)) {
        if (const Db::Libpq *pq = Db::Libpq::get())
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
        Db::Libpq::get()->freeCancel(m_pg);
    m_sqlite = nullptr;
    m_pg = nullptr;
    m_lent = false;
}

void StatementCancel::cancel()
{
    const std::lock_guard lock(m_mutex);
    // The flag is not reset anywhere, so each later begin on this object returns false.
    m_cancelled = true;
    if (m_pg) {
        char error[256];
        Db::Libpq::get()->cancel(m_pg, error, int(sizeof error));
    }
}
