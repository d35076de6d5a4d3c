#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3_stmt;

namespace Db {

// Null as the Qt drivers bind it: a null string, byte array or date is NULL
// too (QVariant::isNull() does not look inside).
bool isNullValue(const QVariant &v);

// One value bound to a statement of the SQLite library as Qt's SQLite driver
// binds it, so that it compares and is stored as through QSqlQuery; text and
// bytes are copied. SQLite's own result code.
int bindSqliteValue(sqlite3_stmt *stmt, int at, const QVariant &v);

// Many rows into one table in few statements, stored exactly as the same
// values bound one by one through QSqlQuery would be.
//
// SQLite: one prepared statement per row count, bound straight through the
// SQLite library under the Qt connection (QSqlQuery's binding costs more than
// SQLite's own insert). PostgreSQL: COPY of the rows as text, each value read
// by its column's own input, through the client library under the Qt
// connection; where that library cannot be reached (or a statement of the
// connection is still running), one statement for any number of rows, a
// bound array a column unnested into rows, each element read by the column's
// own type. Other drivers: multi-row statements through QSqlQuery.
//
// A refused row refuses the whole call; what the call stored before the
// refusal is undone only by the caller's savepoint or transaction.
class BulkInsert
{
public:
    // columns: real column names of table; throws DbError when the
    // statement cannot be made.
    BulkInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    int width() const { return int(m_columns.size()); }
    // Rows that go well into one call: the unit a caller retries row by row
    // when a call fails.
    int rowsPerCall() const;

    // values: row after row, width() values each. False with lastError()
    // when the database refused them.
    bool insert(const QVariantList &values);
    // The same, given the rows' copyText(values) made beforehand.
    bool insert(const QVariantList &values, const QByteArray &copyText);
    // The rows as PostgreSQL's COPY reads them, for a caller that makes them
    // on another thread while an earlier call runs (nothing of the
    // connection is used); empty on other engines.
    QByteArray copyText(const QVariantList &values) const;
    QString lastError() const { return m_error; }

private:
    struct Native;
    bool insertRows(const QVariantList &values, int from, int rows);
    bool insertArrays(const QVariantList &values);
    // false with *copied false when COPY cannot be used here
    bool copyRows(const QVariantList &values, const QByteArray &given, bool *copied);
    QString valuesSql(int rows) const; // INSERT ... VALUES of `rows` rows
    QSqlQuery &statement(int rows);

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    bool m_postgres = false;
    int m_rowsPerStatement = 1;
    std::unique_ptr<Native> m_native;
    QHash<int, QSqlQuery> m_queries;
    QByteArray m_copySql; // PostgreSQL: COPY ... FROM STDIN
    QByteArray m_copyData; // the rows of the COPY running, kept from call to call
    QString m_error;
};

// While it lives, the SQLite connection is set for writing many rows in
// long units: a page cache that holds the indexes being filled, and a
// checkpoint only every 256 MiB of log instead of every 1,000 pages (each
// copies the pages of the log into the file once more). At its end the connection's settings are restored
// and the log is copied back once, without waiting for readers. Nothing
// about durability changes. Does nothing on other engines.
class BulkWriteSession
{
public:
    explicit BulkWriteSession(const QSqlDatabase &db);
    ~BulkWriteSession();
    BulkWriteSession(const BulkWriteSession &) = delete;
    BulkWriteSession &operator=(const BulkWriteSession &) = delete;

private:
    QSqlDatabase m_db;
    QVariant m_cacheSize;
    QVariant m_autoCheckpoint;
};

// Many rows of one table changed by their key in few statements, each as
// "UPDATE table SET c = ? WHERE key = ?" bound through QSqlQuery would
// change it. The keys of one call must differ, as a table's key does.
//
// SQLite: that statement, prepared once, run for each row (in-process, there
// is no round trip to save). PostgreSQL: one statement a call, the keys and
// values bound as arrays, unnested and joined to the table by the key; a
// row that holds its values already is not written again.
class BulkUpdate
{
public:
    // key, columns: real column names of table; throws DbError when the
    // statement cannot be made.
    BulkUpdate(const QSqlDatabase &db, const QString &table, const QString &key, const QStringList &columns);

    // Rows that go well into one call.
    int rowsPerCall() const { return m_postgres ? 20000 : 1000; }

    // values: row after row, the key and then one value for each column.
    // Throws DbError when the database refused them.
    void update(const QVariantList &values);

private:
    QSqlDatabase m_db;
    int m_width = 1; // values a row
    bool m_postgres = false;
    QSqlQuery m_query;
};

} // namespace Db
