#include "core/Db.h"

#include "core/DbConnect.h"
#include "core/Dialect.h"
#include "core/PostgresHandle.h"
#include "core/SqliteHandle.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <poll.h>
#include <sqlite3.h>

DbError::DbError(const QString &message, const QString &code)
    : std::runtime_error((message.isEmpty() ? Db::connectionErrorText() : message).toStdString()),
      m_message(message.isEmpty() ? Db::connectionErrorText() : message), m_code(code)
{ }

bool DbError::isTransient() const
{
    // PostgreSQL: deadlock_detected, serialization_failure.
    if (m_code == QLatin1String("40P01") || m_code == QLatin1String("40001"))
        return true;
    // SQLite: a stale snapshot, a table locked within the file. A plain
    // SQLITE_BUSY comes after the busy time-out: running again would wait
    // as long once more.
    bool ok = false;
    const int n = m_code.toInt(&ok);
    return ok && (n == 517 || (n & 0xff) == 6);
}

namespace Db {

namespace {

// The open unit of each connection of this thread (connections are per thread).
thread_local QHash<QString, Transaction *> t_open;

Transaction *openTransaction(const QSqlDatabase &db)
{
    return t_open.value(db.connectionName(), nullptr);
}

// Set on a connection's driver (which outlives its closing and opening)
// while the server has ended its session and it is not open again yet.
constexpr char kLost[] = "tsg_session_lost";

bool markedLost(const QSqlDatabase &db)
{
    return db.driver() && db.driver()->property(kLost).toBool();
}

void markLost(const QSqlDatabase &db, bool lost)
{
    if (db.driver())
        db.driver()->setProperty(kLost, lost);
}

// The server ended this idle session: libpq knows it from an earlier call,
// or the server's last words wait unread on the socket (an idle session is
// sent nothing else: the program listens for no notifications). Costs no
// round trip.
bool sessionEnded(const QSqlDatabase &db)
{
    const Libpq *pq = Libpq::get();
    pg_conn *conn = postgresHandle(db);
    if (!pq || !conn)
        return false;
    if (pq->status(conn) != Libpq::ConnectionOk)
        return true;
    // A statement still being read (single-row mode) has rows waiting.
    if (pq->transactionStatus(conn) != Libpq::TransactionIdle)
        return false;
    pollfd p { pq->socket(conn), POLLIN, 0 };
    return p.fd >= 0 && ::poll(&p, 1, 0) > 0;
}

DbError notConnected(const QSqlDatabase &db)
{
    return DbError(markedLost(db) ? serverAwayText() : connectionErrorText());
}

// The connection is closed, or the server is gone (ended the session, or no
// longer answers: libpq's own errors carry no SQLSTATE, and then neither
// does a probe).
bool connectionLost(const QSqlDatabase &db, const QSqlError &e)
{
    if (!db.isOpen())
        return true;
    if (!Dialect::of(db).isPostgres())
        return false;
    const QString code = e.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P0")))
        return true;
    if (!code.isEmpty())
        return false;
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT 1")))
        return false;
    return probe.lastError().nativeErrorCode().isEmpty();
}

// A lock wait that reached the limit: PostgreSQL's lock_not_available,
// SQLite's SQLITE_BUSY after its busy time-out.
bool lockWaitEnded(const QSqlDatabase &db, const QString &code)
{
    if (Dialect::of(db).isPostgres())
        return code == QLatin1String("55P03");
    return code == QLatin1String("5");
}

DbError errorOf(const QSqlDatabase &db, const QSqlError &e)
{
    if (connectionLost(db, e)) {
        // A session the server ended is opened again before the next unit.
        // (The driver may have closed it meanwhile; a statement on a
        // connection the program closed has no error of its own.)
        if (Dialect::of(db).isPostgres() && e.type() != QSqlError::NoError)
            markLost(db, true);
        return DbError(markedLost(db) ? serverAwayText() : connectionErrorText(), e.nativeErrorCode());
    }
    if (lockWaitEnded(db, e.nativeErrorCode()))
        return DbError(inUseText(), e.nativeErrorCode());
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return DbError(t, e.nativeErrorCode());
}

void throwIfUnitFailed(const QSqlDatabase &db)
{
    if (const Transaction *tx = openTransaction(db); tx && tx->failure())
        throw *tx->failure();
}

} // namespace

QString connectionErrorText()
{
    return QStringLiteral("数据库连接错误！");
}

QString serverAwayText()
{
    return QStringLiteral("数据库服务器无法连接！请稍后再试。");
}

QString inUseText()
{
    return QStringLiteral("数据正在被其他工作站使用！请稍后再试。");
}

bool ensureConnected(const QSqlDatabase &db)
{
    if (!Dialect::of(db).isPostgres() || openTransaction(db))
        return db.isOpen();
    const bool lost = markedLost(db);
    if (!lost && (!db.isOpen() || !sessionEnded(db)))
        return db.isOpen();
    // Nothing of this session is left on the server: open it again with
    // the same settings, for every copy of the connection at once.
    QSqlDatabase again = db;
    again.close();
    const bool open = again.open();
    markLost(db, !open);
    return open;
}

DbError failure(const QSqlDatabase &db, const QSqlError &error)
{
    const DbError e = errorOf(db, error);
    if (Transaction *tx = openTransaction(db))
        tx->failed(e);
    return e;
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    throwIfUnitFailed(db);
    if (!ensureConnected(db))
        throw notConnected(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // PostgreSQL prepares only SELECT, INSERT, UPDATE and DELETE: a statement
    // without values (DDL, CREATE DATABASE, SET) runs as it is.
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            throw failure(db, q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        throw failure(db, q.lastError());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw failure(db, q.lastError());
    return q;
}

bool tryExec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, QString *error)
{
    try {
        exec(db, sql, binds);
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    if (q.next())
        return q.value(0);
    return {};
}

int execCount(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    return q.numRowsAffected();
}

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

void configureSqliteLibrary()
{
    // Once: after the library's first connection it would change nothing.
    static const int configured = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 8 * 1024 * 1024);
    Q_UNUSED(configured);
}

void setUpSqliteConnection(const QSqlDatabase &db)
{
    tryExec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    tryExec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
}

QString postgresConnectOptions(int lockWaitMs)
{
    return QStringLiteral("options='-c work_mem=64MB -c lock_timeout=%1'").arg(lockWaitMs);
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h)
        return nullptr;
    QSqlQuery source(db);
    if (!source.exec(QStringLiteral("SELECT sqlite_source_id()")) || !source.next()
        || source.value(0).toString().toUtf8() != QByteArray(sqlite3_sourceid()))
        return nullptr;
    return h;
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    // Asked of the catalogue, so that a missing table is told apart from a
    // read that fails, and a PostgreSQL transaction is not ended by asking.
    const QString sql = Dialect::of(db).isPostgres()
        ? QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_class WHERE oid = to_regclass(quote_ident(?)) "
                         "AND relkind IN ('r', 'v', 'm', 'p', 'f'))")
        : QStringLiteral("SELECT count(*) > 0 FROM sqlite_master WHERE type IN ('table', 'view') "
                         "AND name = ? COLLATE NOCASE");
    return scalar(db, sql, { table }).toBool();
}

QStringList columns(const QSqlDatabase &db, const QString &table)
{
    if (!tableExists(db, table))
        return {};
    QSqlQuery q = exec(db, QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(Dialect::quote(table)));
    const QSqlRecord r = q.record();
    QStringList names;
    names.reserve(r.count());
    for (int i = 0; i < r.count(); ++i)
        names.append(r.fieldName(i));
    return names;
}

std::optional<QString> column(const QSqlDatabase &db, const QString &table, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const QString &c : columns(db, table)) {
        if (c.compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    }
    return std::nullopt;
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db), m_connection(db.connectionName())
{
    if (!ensureConnected(m_db))
        throw notConnected(m_db);
    if (Dialect::of(m_db).isSqlite()) {
        // The driver's BEGIN is deferred: a unit that reads first would fail
        // at once, not wait, when another program writes meanwhile.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw errorOf(m_db, q.lastError());
    } else if (!m_db.transaction()) {
        throw errorOf(m_db, m_db.lastError());
    }
    if (!t_open.contains(m_connection))
        t_open.insert(m_connection, this);
}

Transaction::~Transaction()
{
    // A session the server ended has nothing left to roll back.
    if (!m_done && m_db.isOpen())
        m_db.rollback();
    if (t_open.value(m_connection) == this)
        t_open.remove(m_connection);
}

void Transaction::failed(const DbError &error)
{
    if (m_done || !Dialect::of(m_db).isPostgres())
        return;
    m_failure = error;
    if (m_db.isOpen())
        m_db.rollback();
    m_done = true;
}

void Transaction::commit()
{
    if (m_failure)
        throw *m_failure;
    if (m_done)
        throw DbError(QStringLiteral("事务已经结束。"));
    if (!m_db.commit()) {
        const DbError e = errorOf(m_db, m_db.lastError());
        if (m_db.isOpen())
            m_db.rollback();
        m_done = true;
        throw e;
    }
    m_done = true;
}

} // namespace Db
