#pragma once

#include <QSqlDatabase>
#include <QThreadPool>

#include <atomic>

struct sqlite3;

// Waiting in tests: for a condition, never for a time. The limits only end
// a test that fails; a loaded machine may take many times the usual, so
// they are generous.
namespace Waits {

constexpr int kLimitMs = 60000;

// Handles what is queued for this thread now and what that queues in turn
// (queued calls, deferred deletes): a check that nothing happened, made
// afterwards, sees every effect the last step had set going here.
void settle();

// Until the pool's tasks have ended and the answers they queued to this
// thread have been handled.
void settlePool(QThreadPool *pool = QThreadPool::globalInstance());

// PostgreSQL: whether another server process waits for a lock `holder` holds.
bool pgBlockedBy(const QSqlDatabase &holder);

// SQLite: raises `waited` whenever `db` finds the database locked by another
// connection; it then waits as its busy time-out would. Nothing on
// PostgreSQL. Put back to the plain busy time-out when it goes, if the
// connection is still open.
class SqliteWaits
{
public:
    SqliteWaits(const QSqlDatabase &db, std::atomic<bool> &waited);
    ~SqliteWaits();
    SqliteWaits(const SqliteWaits &) = delete;
    SqliteWaits &operator=(const SqliteWaits &) = delete;

private:
    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr;
};

// Until another connection waits for `holder`: on PostgreSQL for one of its
// locks, on SQLite once `sqliteWaited` (raised by a SqliteWaits on the
// waiting connection) is. False at the limit.
bool untilBlocked(const QSqlDatabase &holder, const std::atomic<bool> *sqliteWaited = nullptr);

// Until a worker runs a statement on a connection it cloned under a name
// that begins with `connectionPrefix`: on PostgreSQL until the server runs
// a statement for another process on db's database; on SQLite, whose
// statements cannot be seen from outside, until the clone is there. False
// at the limit.
bool untilWorkerStatement(const QSqlDatabase &db, const QString &connectionPrefix);

} // namespace Waits
