#include "core/BulkInsert.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/PostgresHandle.h"
#include "core/SqliteHandle.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QStringEncoder>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>

namespace Db {

bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(v.constData())->isNull();
    default:
        return false;
    }
}

namespace {

int bindText(sqlite3_stmt *stmt, int at, const QString &text)
{
    return sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

const QString *heldText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? static_cast<const QString *>(v.constData()) : nullptr;
}

// A value but text and bytes, whose memory the callers see to, as Qt's
// SQLite driver binds it.
int bindScalar(sqlite3_stmt *stmt, int at, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, at, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, at, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, at, v.toLongLong());
    case QMetaType::QDateTime:
        return bindText(stmt, at, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(stmt, at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        return bindText(stmt, at, v.toString());
    }
}

// One value as Qt's SQLite driver binds it, so that the stored value and its
// storage class are the same as through QSqlQuery. A string goes in as UTF-8,
// the database's own encoding, written at *utf8 (room enough, kept until the
// statement has run), so that SQLite neither converts nor copies it.
int bindValue(sqlite3_stmt *stmt, int at, const QVariant &v, QStringEncoder &encoder, char **utf8)
{
    if (isNullValue(v))
        return sqlite3_bind_null(stmt, at);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(v.constData());
        return sqlite3_bind_blob(stmt, at, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::QString: {
        char *from = *utf8;
        *utf8 = encoder.appendToBuffer(from, *heldText(v));
        return sqlite3_bind_text(stmt, at, from, int(*utf8 - from), SQLITE_STATIC);
    }
    default:
        return bindScalar(stmt, at, v);
    }
}

// A value as PostgreSQL's input functions read it: the text of an array
// element or of a COPY field, before either's quoting.
QString inputText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return *heldText(value);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("t") : QStringLiteral("f");
    case QMetaType::QByteArray:
        return QLatin1String("\\x") + QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

// One element of a PostgreSQL array literal: NULL, or the value's text
// quoted, read by the element type's own input as a bound value would be.
void appendElement(QString *array, const QVariant &value)
{
    if (array->size() > 1)
        array->append(QLatin1Char(','));
    if (isNullValue(value)) {
        array->append(QLatin1String("NULL"));
        return;
    }
    const QString text = inputText(value);
    array->append(QLatin1Char('"'));
    // Whole runs between the characters that need a backslash.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            array->append(QStringView(text).sliced(from, i - from));
            array->append(QLatin1Char('\\'));
            from = i;
        }
    }
    array->append(QStringView(text).sliced(from));
    array->append(QLatin1Char('"'));
}

// One field of COPY's text format, in UTF-8: \N for NULL, else the value's
// text with backslash, tab and line ends written as escapes.
void appendCopyField(QByteArray *data, const QVariant &value, QStringEncoder &encoder)
{
    if (isNullValue(value)) {
        data->append("\\N", 2);
        return;
    }
    const QString *given = heldText(value);
    const QString converted = given ? QString() : inputText(value);
    const QString &text = given ? *given : converted;
    auto special = [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r');
    };
    QString escaped;
    const QString *out = &text;
    if (std::any_of(text.cbegin(), text.cend(), special)) {
        escaped.reserve(text.size() + 8);
        for (QChar c : text) {
            if (!special(c)) {
                escaped.append(c);
                continue;
            }
            escaped.append(QLatin1Char('\\'));
            escaped.append(c == QLatin1Char('\t')   ? QLatin1Char('t')
                               : c == QLatin1Char('\n') ? QLatin1Char('n')
                               : c == QLatin1Char('\r') ? QLatin1Char('r')
                                                        : QLatin1Char('\\'));
        }
        out = &escaped;
    }
    const qsizetype at = data->size();
    data->resize(at + encoder.requiredSpace(out->size()));
    char *end = encoder.appendToBuffer(data->data() + at, *out);
    data->resize(end - data->constData());
}

// The element type of each column's bound array: the base type without its
// length, so that a text too long for its column is refused by the write,
// not cut by the cast.
QHash<QString, QString> arrayTypes(const QSqlDatabase &db, const QString &table)
{
    QHash<QString, QString> types;
    QSqlQuery r = Db::exec(db,
                           QStringLiteral("SELECT attname, format_type(atttypid, NULL) FROM pg_attribute "
                                          "WHERE attrelid = to_regclass(?) AND attnum > 0 AND NOT attisdropped"),
                           { Dialect::quote(table) });
    while (r.next())
        types.insert(r.value(0).toString(), r.value(1).toString());
    return types;
}

} // namespace

int bindSqliteValue(sqlite3_stmt *stmt, int at, const QVariant &v)
{
    if (isNullValue(v))
        return sqlite3_bind_null(stmt, at);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(v.constData());
        return sqlite3_bind_blob(stmt, at, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QString:
        return bindText(stmt, at, *heldText(v));
    default:
        return bindScalar(stmt, at, v);
    }
}

struct BulkInsert::Native
{
    sqlite3 *db = nullptr;
    QHash<int, sqlite3_stmt *> statements; // by row count
    QByteArray utf8;                       // the bound strings of the statement running

    ~Native()
    {
        for (sqlite3_stmt *s : std::as_const(statements))
            sqlite3_finalize(s);
    }
};

BulkInsert::BulkInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns)
{
    const Dialect dialect = Dialect::of(db);
    m_postgres = dialect.isPostgres();
    // A few hundred values a statement: far below either engine's limit.
    m_rowsPerStatement = std::clamp(2000 / std::max(1, width()), 1, 200);
    if (m_postgres) {
        const QHash<QString, QString> types = arrayTypes(db, table);
        QStringList arrays;
        QStringList names;
        for (const QString &c : columns) {
            arrays.append(QStringLiteral("?::%1[]").arg(types.value(c, QStringLiteral("text"))));
            names.append(Dialect::quote(c));
        }
        m_copySql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                        .arg(Dialect::quote(table), names.join(QStringLiteral(", ")))
                        .toUtf8();
        QSqlQuery insert(db);
        insert.setForwardOnly(true);
        if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                                .arg(Dialect::quote(table), names.join(QStringLiteral(", ")),
                                     arrays.join(QStringLiteral(", ")))))
            throw Db::failure(db, insert.lastError());
        m_queries.insert(0, insert);
    } else if (dialect.isSqlite()) {
        if (sqlite3 *h = sqliteHandle(db)) {
            m_native = std::make_unique<Native>();
            m_native->db = h;
        }
    }
}

BulkInsert::~BulkInsert() = default;

int BulkInsert::rowsPerCall() const
{
    // One array statement takes any number of rows: a larger unit saves round trips.
    return m_postgres ? 1000 : m_rowsPerStatement;
}

bool BulkInsert::insert(const QVariantList &values)
{
    return insert(values, QByteArray());
}

QByteArray BulkInsert::copyText(const QVariantList &values) const
{
    QByteArray data;
    if (!m_postgres)
        return data;
    const int w = std::max(1, width());
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    for (int i = 0; i < values.size(); ++i) {
        appendCopyField(&data, values.at(i), encoder);
        data.append((i + 1) % w == 0 ? '\n' : '\t');
    }
    return data;
}

bool BulkInsert::insert(const QVariantList &values, const QByteArray &copyText)
{
    m_error.clear();
    const int w = std::max(1, width());
    const int rows = int(values.size() / w);
    Q_ASSERT(values.size() == qsizetype(rows) * w);
    if (rows == 0)
        return true;
    if (m_postgres) {
        bool copied = false;
        const bool ok = copyRows(values, copyText, &copied);
        return copied ? ok : insertArrays(values);
    }
    for (int from = 0; from < rows; from += m_rowsPerStatement) {
        if (!insertRows(values, from, std::min(m_rowsPerStatement, rows - from)))
            return false;
    }
    return true;
}

QString BulkInsert::valuesSql(int rows) const
{
    QStringList names;
    for (const QString &c : std::as_const(m_columns))
        names.append(Dialect::quote(c));
    const QString row = QLatin1Char('(') + QStringList(width(), QStringLiteral("?")).join(QStringLiteral(", "))
        + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(Dialect::quote(m_table), names.join(QStringLiteral(", ")),
             QStringList(rows, row).join(QStringLiteral(", ")));
}

QSqlQuery &BulkInsert::statement(int rows)
{
    auto it = m_queries.find(rows);
    if (it != m_queries.end())
        return *it;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(valuesSql(rows)))
        throw Db::failure(m_db, query.lastError());
    return *m_queries.insert(rows, query);
}

bool BulkInsert::insertRows(const QVariantList &values, int from, int rows)
{
    const int w = width();
    if (!m_native) {
        QSqlQuery &query = statement(rows);
        for (int i = 0; i < rows * w; ++i)
            query.bindValue(i, values.at(from * w + i));
        const bool ok = query.exec();
        if (!ok)
            m_error = query.lastError().databaseText();
        query.finish();
        return ok;
    }
    sqlite3_stmt *&stmt = m_native->statements[rows];
    if (!stmt) {
        const QByteArray sql = valuesSql(rows).toUtf8();
        if (sqlite3_prepare_v2(m_native->db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(m_native->db));
            sqlite3_finalize(stmt);
            m_native->statements.remove(rows);
            throw DbError(why, QString::number(sqlite3_extended_errcode(m_native->db)));
        }
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    qsizetype room = 0;
    for (int i = 0; i < rows * w; ++i) {
        if (const QString *text = heldText(values.at(from * w + i)))
            room += encoder.requiredSpace(text->size());
    }
    // Sized before the first bind: the bound pointers must not move.
    if (m_native->utf8.size() < room)
        m_native->utf8.resize(room);
    char *utf8 = m_native->utf8.data();
    for (int i = 0; i < rows * w; ++i) {
        if (bindValue(stmt, i + 1, values.at(from * w + i), encoder, &utf8) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_native->db));
            sqlite3_clear_bindings(stmt);
            return false;
        }
    }
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_native->db));
    sqlite3_reset(stmt);
    // The bound strings live in a buffer the next statement overwrites.
    sqlite3_clear_bindings(stmt);
    return ok;
}

bool BulkInsert::insertArrays(const QVariantList &values)
{
    const int w = width();
    QList<QString> arrays(w, QStringLiteral("{"));
    for (int i = 0; i < values.size(); ++i)
        appendElement(&arrays[i % w], values.at(i));
    QSqlQuery &insert = m_queries[0];
    for (int c = 0; c < w; ++c)
        insert.bindValue(c, arrays.at(c) + QLatin1Char('}'));
    const bool ok = insert.exec();
    if (!ok)
        m_error = insert.lastError().databaseText();
    insert.finish();
    return ok;
}

bool BulkInsert::copyRows(const QVariantList &values, const QByteArray &given, bool *copied)
{
    *copied = false;
    const Libpq *pq = Libpq::get();
    pg_conn *conn = pq ? postgresHandle(m_db) : nullptr;
    // A statement still running (a result the driver reads row by row) would
    // lose its rows to ours.
    if (!conn || pq->transactionStatus(conn) == Libpq::TransactionActive)
        return false;
    *copied = true;
    if (given.isEmpty())
        m_copyData = copyText(values);
    const QByteArray &data = given.isEmpty() ? m_copyData : given;
    auto failed = [&](pg_result *r) {
        QString why = QString::fromUtf8(pq->errorMessage(conn)).trimmed();
        if (const char *state = r ? pq->resultErrorField(r, Libpq::SqlState) : nullptr)
            why += QStringLiteral("(%1)").arg(QString::fromLatin1(state));
        if (m_error.isEmpty())
            m_error = why.isEmpty() ? Db::connectionErrorText() : why;
    };
    pg_result *start = pq->exec(conn, m_copySql.constData());
    const bool copying = start && pq->resultStatus(start) == Libpq::CopyIn;
    if (!copying)
        failed(start);
    if (start)
        pq->clear(start);
    if (!copying)
        return false;
    bool sent = true;
    constexpr qsizetype kChunk = 1 << 20;
    for (qsizetype at = 0; sent && at < data.size(); at += kChunk)
        sent = pq->putCopyData(conn, data.constData() + at, int(std::min(kChunk, data.size() - at))) == 1;
    sent = pq->putCopyEnd(conn, sent ? nullptr : "the client could not send the rows") == 1 && sent;
    bool ok = sent;
    while (pg_result *r = pq->getResult(conn)) {
        if (pq->resultStatus(r) != Libpq::CommandOk) {
            ok = false;
            failed(r);
        }
        pq->clear(r);
    }
    if (!ok && m_error.isEmpty())
        failed(nullptr);
    return ok;
}

// ---- BulkWriteSession ----------------------------------------------------------

namespace {

// Cache while many rows are written: 64 MiB, given in KiB.
constexpr qint64 kBulkCacheKiB = 64 * 1024;
// The log may grow to this before it is copied back during the writing:
// far fewer copies than every 1,000 pages, and a bounded file on the disk.
constexpr qint64 kBulkLogBytes = 256 * 1024 * 1024;

QVariant pragmaValue(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA ") + name) && q.next() ? q.value(0) : QVariant();
}

} // namespace

BulkWriteSession::BulkWriteSession(const QSqlDatabase &db) : m_db(db)
{
    if (!Dialect::of(db).isSqlite())
        return;
    m_cacheSize = pragmaValue(db, QStringLiteral("cache_size"));
    m_autoCheckpoint = pragmaValue(db, QStringLiteral("wal_autocheckpoint"));
    const qint64 pageSize = std::max<qint64>(512, pragmaValue(db, QStringLiteral("page_size")).toLongLong());
    // A negative size is in KiB, a positive one in pages.
    const qint64 cache = m_cacheSize.toLongLong();
    const qint64 cacheKiB = cache < 0 ? -cache : cache * pageSize / 1024;
    if (m_cacheSize.isValid() && cacheKiB < kBulkCacheKiB)
        tryExec(db, QStringLiteral("PRAGMA cache_size = %1").arg(-kBulkCacheKiB));
    else
        m_cacheSize = QVariant();
    if (m_autoCheckpoint.isValid())
        tryExec(db, QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(kBulkLogBytes / pageSize));
}

BulkWriteSession::~BulkWriteSession()
{
    if (m_cacheSize.isValid())
        tryExec(m_db, QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize.toLongLong()));
    if (!m_autoCheckpoint.isValid())
        return;
    const qint64 pages = m_autoCheckpoint.toLongLong();
    tryExec(m_db, QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(pages));
    sqlite3 *h = pages > 0 ? sqliteHandle(m_db) : nullptr;
    const char *file = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!file || !*file)
        return;
    // Only a log longer than the connection would have let it grow.
    const qint64 pageSize = pragmaValue(m_db, QStringLiteral("page_size")).toLongLong();
    if (QFileInfo(QString::fromUtf8(file) + QStringLiteral("-wal")).size() <= pages * (pageSize + 24))
        return;
    // Copied back by a connection of its own, so that neither the caller
    // nor the next commit waits for it; it takes no lock that a reader or
    // writer waits for, and one cut short leaves the log as it was. The
    // statement, unlike the bare call, first reads the file, which tells the
    // new connection that it has a log.
    // A process that ends meanwhile cuts it short, which is harmless too.
    try {
        std::thread([path = std::string(file)] {
            sqlite3 *own = nullptr;
            if (sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                sqlite3_exec(own, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
            sqlite3_close(own);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the next automatic checkpoint copies it.
    }
}

// ---- BulkUpdate ----------------------------------------------------------------

BulkUpdate::BulkUpdate(const QSqlDatabase &db, const QString &table, const QString &key,
                       const QStringList &columns)
    : m_db(db), m_width(int(columns.size()) + 1), m_postgres(Dialect::of(db).isPostgres()), m_query(db)
{
    m_query.setForwardOnly(true);
    QString sql;
    if (m_postgres) {
        const QHash<QString, QString> types = arrayTypes(db, table);
        const auto array
            = [&types](const QString &c) { return QStringLiteral("?::%1[]").arg(types.value(c, QStringLiteral("text"))); };
        QStringList sets;
        QStringList arrays { array(key) };
        QStringList names { QStringLiteral("k") };
        QStringList stored;
        QStringList given;
        for (int i = 0; i < columns.size(); ++i) {
            sets.append(QStringLiteral("%1 = u.v%2").arg(Dialect::quote(columns[i])).arg(i));
            arrays.append(array(columns[i]));
            names.append(QStringLiteral("v%1").arg(i));
            stored.append(QStringLiteral("%1.%2").arg(Dialect::quote(table), Dialect::quote(columns[i])));
            given.append(QStringLiteral("u.v%1").arg(i));
        }
        // A row that already holds its values is left as it is: rewriting it
        // would store the same values as a new row version with its index
        // entries, which is most of the work when a job runs again.
        sql = QStringLiteral("UPDATE %1 SET %2 FROM unnest(%3) AS u(%4) WHERE %1.%5 = u.k AND ROW(%6) IS DISTINCT "
                             "FROM ROW(%7)")
                  .arg(Dialect::quote(table), sets.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
                       names.join(QStringLiteral(", ")), Dialect::quote(key), stored.join(QStringLiteral(", ")),
                       given.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString &c : columns)
            sets.append(Dialect::quote(c) + QStringLiteral(" = ?"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                  .arg(Dialect::quote(table), sets.join(QStringLiteral(", ")), Dialect::quote(key));
    }
    if (!m_query.prepare(sql))
        throw Db::failure(db, m_query.lastError());
}

void BulkUpdate::update(const QVariantList &values)
{
    const int rows = int(values.size() / m_width);
    Q_ASSERT(values.size() == qsizetype(rows) * m_width);
    if (rows == 0)
        return;
    if (m_postgres) {
        QList<QString> arrays(m_width, QStringLiteral("{"));
        for (int i = 0; i < values.size(); ++i)
            appendElement(&arrays[i % m_width], values.at(i));
        for (int c = 0; c < m_width; ++c)
            m_query.bindValue(c, arrays.at(c) + QLatin1Char('}'));
        if (!m_query.exec())
            throw Db::failure(m_db, m_query.lastError());
        m_query.finish();
        return;
    }
    // The statement binds the set values first and the key last.
    for (int r = 0; r < rows; ++r) {
        const int at = r * m_width;
        for (int c = 1; c < m_width; ++c)
            m_query.bindValue(c - 1, values.at(at + c));
        m_query.bindValue(m_width - 1, values.at(at));
        if (!m_query.exec())
            throw Db::failure(m_db, m_query.lastError());
    }
    m_query.finish();
}

} // namespace Db
