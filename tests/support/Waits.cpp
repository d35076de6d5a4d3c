#include "Waits.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/SqliteHandle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <algorithm>

#include <sqlite3.h>

namespace Waits {

void settle()
{
    // A few rounds: a queued call may queue another.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void settlePool(QThreadPool *pool)
{
    pool->waitForDone();
    settle();
}

bool pgBlockedBy(const QSqlDatabase &holder)
{
    // pg_locks is read live, also inside a transaction (pg_stat_activity
    // would be read once per transaction).
    const QString sql = QStringLiteral(
        R"(SELECT count(*) FROM pg_locks WHERE NOT granted AND pg_backend_pid() = ANY (pg_blocking_pids(pid)))");
    return Db::scalar(holder, sql).toInt() > 0;
}

namespace {

int onBusy(void *flag, int tries)
{
    static_cast<std::atomic<bool> *>(flag)->store(true);
    // As the busy time-out: retry after a short pause, up to the limit.
    sqlite3_sleep(1);
    return tries < kLimitMs ? 1 : 0;
}

} // namespace

SqliteWaits::SqliteWaits(const QSqlDatabase &db, std::atomic<bool> &waited) : m_db(db)
{
    if (Dialect::of(db).isPostgres())
        return;
    m_handle = Db::sqliteHandle(db);
    if (m_handle)
        sqlite3_busy_handler(m_handle, onBusy, &waited);
}

SqliteWaits::~SqliteWaits()
{
    if (m_handle && m_db.isOpen())
        sqlite3_busy_timeout(m_handle, kLimitMs);
}

bool untilBlocked(const QSqlDatabase &holder, const std::atomic<bool> *sqliteWaited)
{
    const bool postgres = Dialect::of(holder).isPostgres();
    return QTest::qWaitFor(
        [&] { return postgres ? pgBlockedBy(holder) : sqliteWaited && sqliteWaited->load(); }, kLimitMs);
}

bool untilWorkerStatement(const QSqlDatabase &db, const QString &connectionPrefix)
{
    const bool postgres = Dialect::of(db).isPostgres();
    auto cloned = [&] {
        const QStringList names = QSqlDatabase::connectionNames();
        return std::any_of(names.cbegin(), names.cend(),
                           [&](const QString &n) { return n.startsWith(connectionPrefix); });
    };
    // The driver runs prepared statements, so the server shows EXECUTE, not
    // the statement's text.
    const QString sql = QStringLiteral(R"(SELECT count(*) FROM pg_stat_activity
        WHERE datname = current_database() AND pid <> pg_backend_pid() AND state = 'active')");
    auto running = [&] {
        // Read afresh also inside a transaction.
        Db::exec(db, QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        return Db::scalar(db, sql).toInt() > 0;
    };
    return QTest::qWaitFor([&] { return cloned() && (!postgres || running()); }, kLimitMs);
}

} // namespace Waits
