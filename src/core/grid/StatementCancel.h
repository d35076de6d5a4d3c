#pragma once

#include <QSqlDatabase>

#include <atomic>
#include <mutex>

struct pg_cancel;
struct sqlite3;

// Stops a statement that another thread runs on a connection of its own.
// That thread lends its connection for the statement (begin, end); any
// thread may cancel meanwhile, or before, and the statement then stops with
// an error, or does not start. SQLite checks the flag as it steps;
// PostgreSQL is sent a cancel request for the connection's backend, which
// misses a statement not yet arrived there: cancel again while waiting.
class StatementCancel
{
public:
    StatementCancel() = default;
    ~StatementCancel();
    StatementCancel(const StatementCancel &) = delete;
    StatementCancel &operator=(const StatementCancel &) = delete;

    // In the running thread, before the statement: false when cancelled already.
    bool begin(const QSqlDatabase &db);
    // In the running thread, after it, before the connection closes.
    void end();
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_cancelled { false };
    // The connection lent, between begin and end.
    bool m_lent = false;
    sqlite3 *m_sqlite = nullptr;
    pg_cancel *m_pg = nullptr;
};
