/*
 * Runs a sorted statement once on a cloned connection and serves its rows in chunks from a worker
 * thread. The constructor starts the thread, which holds the result and then takes requests from a
 * queue in the order read() added them, answering each through its promise. The mutex guards the
 * queue and the stop flag, while the cursor position is touched by the worker alone. A failure to
 * open or hold is kept and becomes the error of each later chunk.
 */
#include "core/grid/GridSortedRead.h"

#include "core/Dialect.h"
#include "core/PostgresHandle.h"
#include "core/grid/GridSort.h"
#include "core/grid/StatementCancel.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <chrono>

namespace {

// The SQLite table and the MOVE and FETCH statements below spell this name out, so all of them
// must change together.
const QString kHeld = QStringLiteral("tsg_sorted");

QString queryError(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText().trimmed();
}

} // namespace

bool GridSortedRead::possible(const QSqlDatabase &db, const QVariantList &binds)
{
    if (Dialect::of(db).isSqlite())
        return true;
    return Db::Libpq::get() && Db::Libpq::bindsAsText(binds);
}

GridSortedRead::GridSortedRead(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                               int width)
    : m_width(width), m_sqlite(Dialect::of(db).isSqlite()), m_cancel(std::make_unique<StatementCancel>()),
      m_endedFuture(m_ended.get_future())
{
    // Only the connection's name is handed over, because Qt lets a connection be used just in the
    // thread that made it; the worker clones its own.
    m_thread = std::thread([this, connection = db.connectionName(), sql, binds] {
        run(connection, sql, binds);
        m_ended.set_value();
    });
}

GridSortedRead::~GridSortedRead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // A cancel that reaches the server before the statement does is missed
    // there: it is sent again until the thread ends.
    while (m_endedFuture.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        m_cancel->cancel();
    m_thread.join();
}

std::shared_future<GridSortedRead::Chunk> GridSortedRead::read(int from, int count,
                                                               std::function<void()> ready)
{
    Request r { from, count, {}, std::move(ready) };
    // Taken before the request moves into the queue, since the worker may answer it at once
    // afterwards.
    std::shared_future<Chunk> answer = r.answer.get_future().share();
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(r));
    }
    m_wake.notify_all();
    return answer;
}

// m_stop stays false, so the thread lives on and still answers requests.
void GridSortedRead::stopHolding()
{
    m_cancel->cancel();
}

void GridSortedRead::run(const QString &connection, const QString &sql, const QVariantList &binds)
{
    static std::atomic<int> serial { 0 };
    // A number for each read keeps the clones apart; cloning onto a name in use would replace that
    // connection.
    const QString name = QStringLiteral("tsg_sorted_%1").arg(++serial);
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
        // hold() can also fail without a text, when begin() refuses; "stopped" then fills it,
        // because the loop tells failure by this string alone.
        QString error;
        if (!db.open())
            error = db.lastError().text();
        else if (!hold(db, sql, binds, &error) && error.isEmpty())
            error = QStringLiteral("stopped");
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_requests.empty(); });
            // A stop ends the loop only once the queue is empty, so requests still waiting get an
            // error instead of a broken promise.
            if (m_requests.empty())
                break;
            Request r = std::move(m_requests.front());
            m_requests.pop_front();
            const bool stop = m_stop;
            lock.unlock();
            Chunk c;
            c.from = r.from;
            if (!error.isEmpty() || stop)
                c.error = error.isEmpty() ? QStringLiteral("stopped") : error;
            else
                c = readRows(db, r.from, r.count);
            // The answer is set first and the lock is already released, so ready() finds the
            // future filled and may queue another read. It must not destroy this object, whose
            // destructor waits for this thread.
            r.answer.set_value(std::move(c));
            if (r.ready)
                r.ready();
        }
        // The held result goes with its session.
        db.close();
    }
    // The block has closed, so no QSqlDatabase or query still uses the name when it is removed.
    QSqlDatabase::removeDatabase(name);
}

bool GridSortedRead::hold(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                          QString *error)
{
    if (!m_cancel->begin(db))
        return false;
    // Each path from here must reach end() below, so failures set the error and fall through
    // instead of returning.
    bool ok = false;
    if (m_sqlite) {
        // The connection compares text as the model's own does.
        if (!GridSort::pinyinCollation(db)) {
            *error = QStringLiteral("no pinyin collation");
        } else {
            // Rows are numbered (rowid) in the order they are inserted: the sorted order.
            QSqlQuery q(db);
            ok = q.prepare(QStringLiteral(R"(CREATE TEMP TABLE "tsg_sorted" AS %1)").arg(sql));
            if (ok) {
                for (const QVariant &v : binds)
                    q.addBindValue(v);
                ok = q.exec();
            }
            if (!ok)
                *error = queryError(q);
        }
    } else {
        // Qt's driver prepares what it runs with bound values, and a
        // prepared statement cannot declare a cursor: the client library
        // runs it. Out of a transaction, the server keeps the rows at once.
        const Db::Libpq *pq = Db::Libpq::get();
        pg_conn *conn = Db::postgresHandle(db);
        if (!pq || !conn)
            *error = QStringLiteral("no PostgreSQL client library");
        else
            ok = pq->execBound(conn,
                               QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR %2").arg(kHeld, sql),
                               binds, error);
    }
    m_cancel->end();
    return ok;
}

GridSortedRead::Chunk GridSortedRead::readRows(const QSqlDatabase &db, int from, int count)
{
    Chunk c;
    c.from = from;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = true;
    if (m_sqlite) {
        // Rowids start at 1 and positions at 0: from 200 with count 100 reads rowids 201 to 300.
        ok = q.prepare(QStringLiteral(R"(SELECT * FROM temp."tsg_sorted" WHERE rowid > ? ORDER BY rowid LIMIT ?)"));
        if (ok) {
            q.addBindValue(from);
            q.addBindValue(count);
            ok = q.exec();
        }
    } else {
        if (from < m_position) {
            c.error = QStringLiteral("the held rows are read forward only");
            return c;
        }
        // Skips the rows between: at position 100, a read from 300 moves 200 forward.
        if (from > m_position)
            ok = q.exec(QStringLiteral(R"(MOVE FORWARD %1 IN "tsg_sorted")").arg(from - m_position));
        if (ok)
            m_position = from;
        ok = ok && q.exec(QStringLiteral(R"(FETCH FORWARD %1 FROM "tsg_sorted")").arg(count));
    }
    if (!ok) {
        c.error = queryError(q);
        return c;
    }
    while (q.next()) {
        QVector<QVariant> row(m_width);
        for (int i = 0; i < m_width; ++i)
            row[i] = q.value(i);
        c.rows.append(std::move(row));
    }
    // Counts the rows that came, not those asked for: 50 rows from a fetch of 200 at 400 leave it
    // at 450.
    if (!m_sqlite)
        m_position += int(c.rows.size());
    return c;
}
