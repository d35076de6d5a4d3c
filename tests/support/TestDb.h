#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include "core/Schema.h"

// A fresh database for one test: SQLite in a temporary folder, or a new
// PostgreSQL database on the server that TUSHUGUAN_TEST_PG names
// ("host=/tmp/sock port=5432 user=postgres"), dropped at the end.
class TestDb
{
public:
    enum class Engine { SQLite, PostgreSQL };

    // Adds a data column "engine" with one row per available engine; call it
    // from a test's initTestCase_data() so every test runs on both. Under
    // CI=true a missing PostgreSQL fails instead of being skipped.
    static void addEngineRows();
    // The engine of the current data row.
    static Engine currentEngine();
    static bool postgresAvailable();
    static QString engineName(Engine e);

    explicit TestDb(Engine engine, bool withSchema = true,
                    Schema::Database which = Schema::Database::Main);
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    QSqlDatabase db() const;
    QString connectionName() const { return m_connection; }
    Engine engine() const { return m_engine; }
    // A temporary folder for files the test writes (a home folder, say).
    QString dir() const { return m_dir.path(); }
    // PostgreSQL: the created database's name; SQLite: the file.
    QString databaseName() const { return m_database; }

    // The server settings of TUSHUGUAN_TEST_PG.
    struct PgServer {
        QString host;
        int port = 5432;
        QString user;
        QString password;
    };
    static PgServer pgServer();
    // Opens a connection to another database on the test server. It waits
    // for another's lock up to lockWaitMs: as long as a test waits for
    // anything unless a test asks for the program's own limit.
    static QSqlDatabase openPg(const QString &connection, const QString &database, int lockWaitMs = -1);
    // Another workstation's connection to a test database (databaseName()),
    // for a thread of its own; SQLite waits for a lock up to Waits::kLimitMs,
    // as the test's own connection does.
    static QSqlDatabase openAnother(Engine engine, const QString &database, const QString &connection);
    // PostgreSQL: ends db's session from the server's side, as a restart of
    // the server does, and returns once the server has let it go.
    static void endSession(const QSqlDatabase &db);
    // PostgreSQL: whether the server lets anyone, superusers too, open a
    // session on the database: refused, it is away to the program.
    static void allowConnections(const QString &database, bool allowed);
    // Creates / drops a database on the test server.
    static bool createPgDatabase(const QString &name);
    static void dropPgDatabase(const QString &name);

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_database;
};
