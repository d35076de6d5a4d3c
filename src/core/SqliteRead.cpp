#include "core/SqliteRead.h"

#include "core/BulkInsert.h"
#include "core/Db.h"
#include "core/SqliteHandle.h"

#include <QSqlError>

#include <sqlite3.h>

namespace Db {

namespace {

DbError errorOf(const QSqlDatabase &db, sqlite3 *handle)
{
    // Through failure(), so that an open transaction of db knows it failed.
    return failure(db, QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                                 QString::number(sqlite3_extended_errcode(handle))));
}

// Whether the database holds its text as UTF-8 (Qt makes it so; a file
// made elsewhere may hold UTF-16).
bool holdsUtf8(sqlite3 *handle)
{
    sqlite3_stmt *pragma = nullptr;
    bool utf8 = false;
    if (sqlite3_prepare_v2(handle, "PRAGMA encoding", -1, &pragma, nullptr) == SQLITE_OK
        && sqlite3_step(pragma) == SQLITE_ROW)
        utf8 = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(pragma, 0)), "UTF-8") == 0;
    sqlite3_finalize(pragma);
    return utf8;
}

} // namespace

std::unique_ptr<SqliteRead> SqliteRead::open(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    sqlite3 *handle = db.isOpen() ? sqliteHandle(db) : nullptr;
    if (!handle)
        return nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw errorOf(db, handle);
    }
    std::unique_ptr<SqliteRead> read(new SqliteRead(db, statement, holdsUtf8(handle)));
    if (binds.size() != sqlite3_bind_parameter_count(statement))
        throw failure(db, QSqlError(QString(), QStringLiteral("Parameter count mismatch"),
                                    QSqlError::StatementError));
    for (int i = 0; i < binds.size(); ++i) {
        if (bindSqliteValue(statement, i + 1, binds.at(i)) != SQLITE_OK)
            read->fail();
    }
    return read;
}

SqliteRead::SqliteRead(const QSqlDatabase &db, sqlite3_stmt *statement, bool utf8)
    : m_db(db), m_statement(statement), m_utf8(utf8)
{ }

SqliteRead::~SqliteRead()
{
    sqlite3_finalize(m_statement);
}

void SqliteRead::fail() const
{
    throw errorOf(m_db, sqlite3_db_handle(m_statement));
}

bool SqliteRead::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

SqliteRead::Type SqliteRead::type(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

QByteArrayView SqliteRead::bytes(int column) const
{
    // Text as UTF-8. A UTF-8 database's text read as a blob is those bytes
    // as stored: no copy to end them with a zero, which sqlite3_column_text
    // makes of every value it reads from a record. The length is asked after
    // the pointer, as SQLite says.
    const void *data = !m_utf8 && sqlite3_column_type(m_statement, column) == SQLITE_TEXT
        ? static_cast<const void *>(sqlite3_column_text(m_statement, column))
        : sqlite3_column_blob(m_statement, column);
    return QByteArrayView(static_cast<const char *>(data), sqlite3_column_bytes(m_statement, column));
}

qint64 SqliteRead::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteRead::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

} // namespace Db
