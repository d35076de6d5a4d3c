#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

class StatementCancel;

// A sorted result held whole on a connection of its own, so that each later
// chunk is read from where the last one ended instead of sorting the whole
// result again: on PostgreSQL a cursor that keeps its rows past its statement
// (WITH HOLD), on SQLite a temporary table in the sorted order. The rows are
// those of one run of the statement: no row comes twice or goes missing when
// the tables change meanwhile.
//
// A thread of its own opens the connection, holds the result and answers the
// reads one after the other; nobody waits for it but a caller of
// Chunk's future. It goes with its connection, and the result with them.
class GridSortedRead
{
public:
    struct Chunk
    {
        int from = 0;
        QVector<QVector<QVariant>> rows;
        QString error; // the result could not be held, or the read failed
    };

    // Whether a result of db's with these bound values can be held.
    static bool possible(const QSqlDatabase &db, const QVariantList &binds);

    // Starts holding sql's whole result (its bound values in turn) on a
    // clone of db; each row is read with its first `width` fields.
    GridSortedRead(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, int width);
    // Stops a statement still running and waits for the thread to end.
    ~GridSortedRead();
    GridSortedRead(const GridSortedRead &) = delete;
    GridSortedRead &operator=(const GridSortedRead &) = delete;

    // Rows from position `from` (0 the first), at most count of them, once
    // the result is held; reads go forward only. `ready` is called in the
    // read's thread when the chunk is there.
    std::shared_future<Chunk> read(int from, int count, std::function<void()> ready = {});
    // Stops the statement that holds the result if it still runs (the reads
    // then fail); a result held already stays. Any thread may call it.
    void stopHolding();

private:
    struct Request
    {
        int from;
        int count;
        std::promise<Chunk> answer;
        std::function<void()> ready;
    };

    void run(const QString &connection, const QString &sql, const QVariantList &binds);
    bool hold(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, QString *error);
    Chunk readRows(const QSqlDatabase &db, int from, int count);

    const int m_width;
    const bool m_sqlite;
    int m_position = 0; // the cursor's next row
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;
    bool m_stop = false;
    const std::unique_ptr<StatementCancel> m_cancel;
    std::promise<void> m_ended;
    std::future<void> m_endedFuture;
    std::thread m_thread;
};
