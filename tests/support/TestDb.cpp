/*
 * Gives each test a database of its own and the means to disturb it from the server's side.
 * addEngineRows sets up the data rows, currentEngine reads the row being run, and the constructor
 * builds the database that db() then hands out by connection name until the destructor removes it.
 * The helpers that act on the PostgreSQL server as a whole each open a short-lived connection to
 * its "postgres" database. Name suffixes come from one counter for the process, shared by
 * connections and databases.
 */
#include "TestDb.h"

#include "Waits.h"

#include "core/Db.h"
#include "core/DbConnect.h"
#include "core/Dialect.h"
#include "core/InstallSettings.h"
#include "core/PinyinCollation.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSet>
#include <QSqlError>
#include <QTest>

namespace {
QAtomicInt counter;

// Where the engine rows were added: as global data (initTestCase_data) or
// as the local data of these test functions.
bool globalEngineRows = false;
// Functions that added the rows in their own data function; currentEngine looks here before it
// turns to the global rows.
QSet<QByteArray> localEngineRows;

// The process id keeps test programs running side by side on one server apart, and the counter
// separates names within a program: process 4711 gets "4711_0", then "4711_1".
QString uniqueSuffix()
{
    return QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
}

// A connection of a test waits for another's lock as long as a test waits
// for anything (the driver's own default is 5 s, short on a loaded machine).
QString sqliteBusyTimeout()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Waits::kLimitMs);
}
} // namespace

TestDb::PgServer TestDb::pgServer()
{
    PgServer s;
    const QString settings = qEnvironmentVariable("TUSHUGUAN_TEST_PG");
    // Settings are separated by spaces, so a value cannot contain one. Unknown keys are passed
    // over, and a missing port stays 5432.
    for (const QString &part : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so "password=a=b" gives "a=b".
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
    }
    return s;
}

bool TestDb::postgresAvailable()
{
    return !qEnvironmentVariable("TUSHUGUAN_TEST_PG").isEmpty();
}

QString TestDb::engineName(Engine e)
{
    return e == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

void TestDb::addEngineRows()
{
    // Tests never pay for the interactive password-hash limits.
    InstallSettings::instance().setMinimumHashLimits(true);
    // Tells which data function is calling: rows added for initTestCase are global, others belong
    // to that one test function.
    const QByteArray function = QTest::currentTestFunction();
    if (function == "initTestCase")
        globalEngineRows = true;
    else
        localEngineRows.insert(function);
    QTest::addColumn<int>("engine");
    QTest::newRow("sqlite") << int(Engine::SQLite);
    if (postgresAvailable())
        QTest::newRow("postgresql") << int(Engine::PostgreSQL);
    else if (qEnvironmentVariable("CI") == QLatin1String("true"))
        qFatal("CI=true but TUSHUGUAN_TEST_PG is not set: the PostgreSQL tests cannot run");
}

TestDb::Engine TestDb::currentEngine()
{
    // QTest asserts when asked for data that is not there, so ask where the rows are.
    const int *e = nullptr;
    // A function's own rows win over the global ones. With neither, e stays null and the engine is
    // SQLite.
    if (localEngineRows.contains(QTest::currentTestFunction()))
        e = static_cast<const int *>(QTest::qData("engine", qMetaTypeId<int>()));
    else if (globalEngineRows)
        e = static_cast<const int *>(QTest::qGlobalData("engine", qMetaTypeId<int>()));
    return e ? Engine(*e) : Engine::SQLite;
}

// A failed open only warns, and the connection is returned closed, so the caller has to check
// isOpen() where it matters. A negative lockWaitMs means Waits::kLimitMs; 0 is passed on as it is.
// The name stays registered until the caller removes it.
QSqlDatabase TestDb::openPg(const QString &connection, const QString &database, int lockWaitMs)
{
    const PgServer s = pgServer();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(database);
    // As the program opens its connections, with the test's lock wait.
    db.setConnectOptions(Db::postgresConnectOptions(lockWaitMs < 0 ? Waits::kLimitMs : lockWaitMs));
    if (!db.open())
        qWarning("cannot open PostgreSQL database %s: %s", qPrintable(database),
                 qPrintable(db.lastError().text()));
    return db;
}

QSqlDatabase TestDb::openAnother(Engine engine, const QString &database, const QString &connection)
{
    if (engine == Engine::PostgreSQL)
        return openPg(connection, database);
    PinyinCollation::registerWithEverySqliteConnection();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(database);
    db.setConnectOptions(sqliteBusyTimeout());
    db.open();
    return db;
}

void TestDb::endSession(const QSqlDatabase &db)
{
    // Has to be asked on db itself, because a session can only report its own process id this way.
    const QVariant pid = Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()"));
    const QString conn = QStringLiteral("tsg_admin_") + uniqueSuffix();
    {
        // The inner block destroys the handle before removeDatabase runs; Qt warns about a
        // connection still in use when a handle is left. The other helpers and the destructor do
        // the same.
        QSqlDatabase admin = openPg(conn, QStringLiteral("postgres"));
        if (!Db::scalar(admin, QStringLiteral("SELECT pg_terminate_backend(?)"), { pid }).toBool())
            qFatal("the session was not ended");
        // The signal is sent at once; the session ends when the server gets to it.
        const bool gone = QTest::qWaitFor(
            [&] {
                return Db::scalar(admin,
                                  QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"),
                                  { pid })
                           .toInt()
                    == 0;
            },
            Waits::kLimitMs);
        if (!gone)
            qFatal("the session did not end");
        admin.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

void TestDb::allowConnections(const QString &database, bool allowed)
{
    const QString conn = QStringLiteral("tsg_admin_") + uniqueSuffix();
    {
        // Connects to "postgres" because a database that refuses sessions could not be entered to
        // open it again. Sessions already open on the database stay; endSession is what ends one.
        QSqlDatabase admin = openPg(conn, QStringLiteral("postgres"));
        // The name and the flag are put into the text because ALTER DATABASE takes no bound
        // parameters; quoting keeps the name a single identifier.
        Db::exec(
            admin,
            QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2")
                .arg(Dialect::quote(database), allowed ? QStringLiteral("true") : QStringLiteral("false")));
        admin.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

bool TestDb::createPgDatabase(const QString &name)
{
    bool ok = false;
    const QString conn = QStringLiteral("tsg_admin_") + uniqueSuffix();
    {
        QSqlDatabase admin = openPg(conn, QStringLiteral("postgres"));
        // template0 accepts an encoding that differs from the server's default one, which other
        // templates may refuse.
        ok = Db::tryExec(admin, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                                    .arg(Dialect::quote(name)));
        admin.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

void TestDb::dropPgDatabase(const QString &name)
{
    const QString conn = QStringLiteral("tsg_admin_") + uniqueSuffix();
    {
        QSqlDatabase admin = openPg(conn, QStringLiteral("postgres"));
        // FORCE ends sessions still connected, which would otherwise make the drop fail. IF EXISTS
        // lets it be called for a database that is already gone.
        Db::tryExec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Dialect::quote(name)));
        admin.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

TestDb::TestDb(Engine engine, bool withSchema, Schema::Database which) : m_engine(engine)
{
    InstallSettings::instance().setMinimumHashLimits(true);
    // With process 4711 and a fresh counter, a PostgreSQL test gets connection tsg_test_4711_0 and
    // database tsg_test_4711_1, so the two numbers need not match.
    m_connection = QStringLiteral("tsg_test_") + uniqueSuffix();
    if (engine == Engine::SQLite) {
        // As the program's connections, which write to indexes in its order.
        PinyinCollation::registerWithEverySqliteConnection();
        m_database = m_dir.filePath(QStringLiteral("test.db"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_database);
        db.setConnectOptions(sqliteBusyTimeout());
        if (!db.open())
            qFatal("cannot open SQLite test database: %s", qPrintable(db.lastError().text()));
    } else {
        m_database = QStringLiteral("tsg_test_") + uniqueSuffix();
        // Neither a failed creation nor a failed open leaves a half-built object: qFatal ends the
        // test program.
        if (!createPgDatabase(m_database))
            qFatal("cannot create PostgreSQL test database %s", qPrintable(m_database));
        QSqlDatabase db = openPg(m_connection, m_database);
        if (!db.isOpen())
            qFatal("cannot open PostgreSQL test database");
    }
    if (withSchema) {
        try {
            Schema::create(db(), which);
        } catch (const DbError &e) {
            qFatal("schema creation failed: %s", qPrintable(e.message()));
        }
    }
}

TestDb::~TestDb()
{
    {
        // The false argument keeps Qt from opening a closed connection again just to close it.
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    // Comes after the test's own connection is gone. For SQLite the file goes with m_dir, once
    // this body has ended.
    if (m_engine == Engine::PostgreSQL)
        dropPgDatabase(m_database);
}

QSqlDatabase TestDb::db() const
{
    // Looked up by name on each call and not reopened if closed. Qt allows its use only in the
    // thread that created it; other threads need openAnother.
    return QSqlDatabase::database(m_connection, false);
}
