#pragma once

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

struct sqlite3_stmt;

namespace Db {

// A forward-only read through SQLite's own statement under a Qt connection,
// for a pass over every row of a large table: QSqlQuery copies each value of
// each row into a QVariant, which costs more than SQLite's reading. It runs
// inside the connection's open transaction, as any statement there does.
class SqliteRead
{
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    // Nothing when SQLite's library cannot be reached under db (another
    // engine, or a driver built with a library of its own). binds: as
    // QSqlQuery binds them (Db::bindSqliteValue). Throws DbError when the statement
    // is refused.
    static std::unique_ptr<SqliteRead> open(const QSqlDatabase &db, const QString &sql,
                                            const QVariantList &binds = {});
    ~SqliteRead();
    SqliteRead(const SqliteRead &) = delete;
    SqliteRead &operator=(const SqliteRead &) = delete;

    // The next row; false at the end. Throws DbError when the read fails.
    bool next();

    // The current row's values (columns from 0), as SQLite holds them.
    Type type(int column) const;
    // Text (UTF-8) or blob bytes, valid until the next row.
    QByteArrayView bytes(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;

private:
    SqliteRead(const QSqlDatabase &db, sqlite3_stmt *statement, bool utf8);
    [[noreturn]] void fail() const;

    QSqlDatabase m_db;
    sqlite3_stmt *m_statement;
    bool m_utf8; // the database holds text as UTF-8
};

} // namespace Db
