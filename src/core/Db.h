#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

class QSqlError;

// A database statement failed; what() holds the database's own text, or
// "数据库连接错误！" when the database gave none (the connection is gone).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &code = QString());
    QString message() const { return m_message; }
    // The engine's code: the SQLSTATE on PostgreSQL, the result code on SQLite.
    QString code() const { return m_code; }
    // A deadlock or a serialization failure: the same work may succeed when
    // it runs again. A lock wait that reached its limit is not: it has
    // waited already.
    bool isTransient() const;

private:
    QString m_message;
    QString m_code;
};

namespace Db {

// The text every connection failure shows.
QString connectionErrorText();
// What a statement says when the server ended the session and cannot be
// reached again yet (a restart in progress, the server gone).
QString serverAwayText();
// What a statement says when it waited for a row or table that another
// workstation holds, up to the limit of DbConnect.h, and gave up.
QString inUseText();

// Before a unit begins: a PostgreSQL session that the server has ended (a
// restart, a session ended from outside) is opened again, once per call,
// and never while a Transaction is open on the connection. exec and
// Transaction call it; a statement run by hand calls it first. False when
// the connection cannot be used: never opened, closed by the program, or
// the server still away.
bool ensureConnected(const QSqlDatabase &db);

// Prepares, binds positionally and runs; throws DbError on failure.
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
// Same, but reports failure instead of throwing (optional steps). Never
// inside a transaction on PostgreSQL: a failed statement ends the transaction.
bool tryExec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {},
             QString *error = nullptr);
// First column of the first row; an invalid QVariant when there is none.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
// Number of rows the statement changed.
int execCount(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});

// A value read as text; NULL as a null string whatever the column's type
// (a NULL number would read "0").
QString textOf(const QVariant &value);

// The error of a statement run on db by hand (not through exec), as exec
// would throw it; it ends an open Transaction on db the way exec does.
DbError failure(const QSqlDatabase &db, const QSqlError &error);

// The SQLite library's own settings, made once before its first connection
// opens (Tdm's SQLite connections call it; later calls change nothing): a
// statement's undo journal stays in memory up to 8 MB before it goes to a
// temporary file. An import takes a savepoint per chunk of rows, whose
// journal would otherwise be written to disk page by page; a statement that
// changes a whole large table still spills.
void configureSqliteLibrary();

// What every workstation's SQLite connection runs with: the write-ahead log,
// so that readers and one writer share the file, and commits synced at
// checkpoints.
void setUpSqliteConnection(const QSqlDatabase &db);

// The real column names of a table, in table order; empty only when the
// table does not exist. A read that fails throws DbError, as exec does.
QStringList columns(const QSqlDatabase &db, const QString &table);
bool tableExists(const QSqlDatabase &db, const QString &table);
// The table's own spelling of a column, matched without regard to Latin
// letter case; nothing when the table has no such column (throws as columns).
std::optional<QString> column(const QSqlDatabase &db, const QString &table, const QString &name);

// Runs the enclosed statements as one unit: rolled back unless commit() is
// called. Nesting on one connection is not supported.
//
// SQLite begins IMMEDIATE, so a second writer waits for the busy time-out
// instead of failing when its first read turns into a write. On PostgreSQL a
// failed statement rolls the transaction back at once: the server refuses
// everything else in it anyway, and the prepared statements of the failed
// work can only be freed once it has ended. Later statements through exec
// then fail with the first error instead of running outside the unit.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

    // Internal: called by exec when a statement of this unit failed.
    void failed(const DbError &error);
    const std::optional<DbError> &failure() const { return m_failure; }

private:
    QSqlDatabase m_db;
    QString m_connection;
    bool m_done = false;
    std::optional<DbError> m_failure;
};

// Runs work (which opens its own Transaction) once more when the database
// reports a deadlock or a serialization failure; any other failure, and a
// second one, goes to the caller.
template <typename Work> auto retryOnce(Work &&work) -> decltype(work())
{
    try {
        return work();
    } catch (const DbError &e) {
        if (!e.isTransient())
            throw;
    }
    return work();
}

} // namespace Db
