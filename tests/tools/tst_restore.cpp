/*
 * Makes library homes with the setup tool's init command, runs its restore command on them as a
 * separate process, and checks the exit code, the messages and the data that remains. A Library
 * owns one such home for the engine of the current data row. Its prepare() puts one book in the
 * backup and adds another after it, so the list of books tells the restored database from the live
 * one. A connection the test leaves open counts as a user of the database, so it has to be closed
 * before a restore that should succeed.
 */
#include "support/ProcessRun.h"
#include "support/TestDb.h"
#include "support/Waits.h"

#include "core/Db.h"
#include "core/HomeLock.h"
#include "core/PinyinCollation.h"
#include "shell/DatabaseBackup.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// The tool inherits the test's environment and gets empty input. It may take up to twice
// Waits::kLimitMs.
ProcessRun runTool(const QStringList &args)
{
    return runProgram(QStringLiteral(TSG_BINARY_DIR "/tools/setup/tushuguan-setup"), args,
                      QProcessEnvironment::systemEnvironment(), {}, Waits::kLimitMs * 2);
}

// A short write counts as failure, as does a file that cannot be opened. WriteOnly empties a file
// that already exists.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array, so a caller cannot tell them
// apart.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The engine decides which arguments matter: SQLite is copied through the open connection and
// ignores the database name, while PostgreSQL ignores the connection and is reached by server
// address and name.
DatabaseBackup::Result backUp(TestDb::Engine engine, const QSqlDatabase &db, const QString &database,
                              const QString &target)
{
    if (engine == TestDb::Engine::SQLite)
        return DatabaseBackup::backupSqlite(db, target);
    const TestDb::PgServer s = TestDb::pgServer();
    DatabaseBackup::PgTarget source;
    source.host = s.host;
    source.port = s.port;
    source.user = s.user;
    source.password = s.password;
    source.database = database;
    return DatabaseBackup::backupPostgres(source, target);
}

// A home made by the installation tool, on the engine of the data row; on
// PostgreSQL its main database is dropped at the end, with whatever the
// restore left beside it.
class Library
{
public:
    // Runs init but only stores its outcome in m_init; prepare() checks it, so a test that skips
    // prepare() would not notice a failed init.
    explicit Library(TestDb::Engine engine) : m_engine(engine)
    {
        m_home = m_dir.filePath(u"图书馆"_s);
        const QString pw = m_dir.filePath(u"pw"_s);
        writeFile(pw, "口令\n");
        QStringList args {
            u"init"_s,          m_home,      u"--operator"_s, u"admin"_s, u"--password-file"_s, pw,
            u"--hash-limits"_s, u"minimum"_s
        };
        if (engine == TestDb::Engine::PostgreSQL) {
            const TestDb::PgServer s = TestDb::pgServer();
            const QString serverPw = m_dir.filePath(u"serverpw"_s);
            writeFile(serverPw, s.password.toUtf8() + '\n');
            // Id128 gives 32 hex digits without dashes, of which 12 are kept, so the name has 24
            // characters. It must be unique because databases() takes every name that begins with
            // it as belonging to this library.
            m_database = u"tsg_restore_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
            args << u"--server"_s << s.host + u","_s + QString::number(s.port) << u"--user"_s << s.user
                 << u"--server-password-file"_s << serverPw << u"--database"_s << m_database
                 << u"--no-catalogues"_s;
        }
        m_init = runTool(args);
    }
    ~Library()
    {
        // The library's own session has to end first, since PostgreSQL normally refuses to drop a
        // database that someone is connected to. The SQLite files go later, with m_dir.
        close();
        if (m_engine == TestDb::Engine::PostgreSQL) {
            for (const QString &name : databases())
                TestDb::dropPgDatabase(name);
        }
    }
    // One object owns the folder, the connection name and the databases; a copy would clean up the
    // same things twice.
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    QString home() const { return m_home; }
    QString database() const { return m_database; }
    // Meaningful on SQLite only; on PostgreSQL the data is on the server and the callers here do
    // not ask for this path.
    QString file() const { return QDir(m_home).filePath(u"excel/excel.cab"_s); }
    QString backup() const
    {
        return QDir(m_home).filePath(m_engine == TestDb::Engine::SQLite ? u"backup/2024-05-20.mdb"_s
                                                                        : u"backup/2024-05-20.bak"_s);
    }

    // Opens the connection on first use and reuses it while it is open. The false argument keeps
    // QSqlDatabase::database() from opening it by itself.
    QSqlDatabase db()
    {
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isValid() && d.isOpen())
            return d;
        // Drops a registered but closed connection, because addDatabase() below needs the name to
        // be free.
        close();
        if (m_engine == TestDb::Engine::PostgreSQL)
            return TestDb::openPg(m_connection, m_database);
        d = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
        d.setDatabaseName(file());
        d.open();
        return d;
    }
    // May be called when nothing is open: the lookup then gives an invalid object, and both
    // closing that and removing an unknown name do nothing.
    void close()
    {
        {
            // The inner block ends this handle before removeDatabase(), which warns while a copy
            // of the connection is still in use.
            QSqlDatabase d = QSqlDatabase::database(m_connection, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }

    // The day's backup, by the exit dialog's own code.
    bool makeBackup()
    {
        // db() opens the connection if needed and it stays open afterwards, so a caller that wants
        // the database free must call close().
        const DatabaseBackup::Result r = backUp(m_engine, db(), m_database, backup());
        if (!r.ok)
            qWarning("backup failed: %s", qPrintable(r.error));
        return r.ok;
    }

    // Made, with one book in the backup and one added after it.
    bool prepare()
    {
        if (m_init.code != 0) {
            qWarning("%s", qPrintable(describe(m_init)));
            return false;
        }
        addBook(u"B1"_s, u"红楼梦"_s);
        if (!makeBackup())
            return false;
        // Goes in after the backup, so the live database lists B1 and B2 and the restored one B1
        // alone.
        addBook(u"B2"_s, u"after the backup"_s);
        return true;
    }

    void addBook(const QString &no, const QString &title)
    {
        Db::exec(db(), uR"(INSERT INTO "书籍资料" ("书籍编号", "书籍名称") VALUES (?, ?))"_s, { no, title });
    }
    // "number title" of every book, by number.
    QStringList books()
    {
        QStringList out;
        QSqlQuery q
            = Db::exec(db(), uR"(SELECT "书籍编号", "书籍名称" FROM "书籍资料" ORDER BY "书籍编号")"_s);
        while (q.next())
            out << q.value(0).toString() + u" "_s + q.value(1).toString();
        return out;
    }

    // What stands for the whole database: the database folder's files with
    // the file's bytes, or this library's databases on the server with the
    // books. Leaves no connection open.
    QByteArray state()
    {
        QByteArray s;
        if (m_engine == TestDb::Engine::SQLite) {
            // Closed before the folder is listed and hashed, so that no journal file of this
            // connection appears in the listing.
            close();
            s = QDir(QFileInfo(file()).path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toUtf8()
                + QCryptographicHash::hash(readFile(file()), QCryptographicHash::Sha256).toHex();
        } else {
            // Gives for example "tsg_restore_… | B1 红楼梦, B2 after the backup". A copy left over
            // from a restore would add a second name before the bar and make the comparison fail.
            s = (databases().join(u' ') + u" | "_s + books().join(u", "_s)).toUtf8();
        }
        close();
        return s;
    }

    // What a restore puts beside the main database: the old one kept aside,
    // and its own copy while it works.
    QStringList besides()
    {
        // SQLite leftovers are recognised by their name patterns; on the server anything that
        // shares the main name's prefix counts, apart from the main database itself.
        if (m_engine == TestDb::Engine::SQLite)
            return QDir(QFileInfo(file()).path())
                .entryList({ u"*before-restore*"_s, u"*.restore-*"_s }, QDir::Files | QDir::Hidden);
        QStringList names = databases();
        names.removeAll(m_database);
        return names;
    }

    // This library's databases on the server: its main one and any beside it.
    QStringList databases()
    {
        QStringList names;
        {
            // Connects to the postgres database, so the listing itself opens no session on the
            // library's own. Call this on PostgreSQL only: with an empty m_database the pattern
            // would be a bare % and match every database on the server, which the destructor would
            // then drop.
            QSqlDatabase admin = TestDb::openPg(u"restore_admin"_s, u"postgres"_s);
            QSqlQuery q
                = Db::exec(admin, u"SELECT datname FROM pg_database WHERE datname LIKE ? ORDER BY 1"_s,
                           { m_database + u"%"_s });
            while (q.next())
                names << q.value(0).toString();
            // Lets go of the result before its connection is closed and removed.
            q = QSqlQuery();
            admin.close();
        }
        QSqlDatabase::removeDatabase(u"restore_admin"_s);
        return names;
    }

private:
    TestDb::Engine m_engine;
    // Holds the home and the password files. It is destroyed after the destructor's body has run,
    // so the connection to the file is closed before the folder is deleted.
    QTemporaryDir m_dir;
    QString m_home;
    // Stays empty on SQLite.
    QString m_database;
    // A random name keeps two Library objects from sharing one connection.
    QString m_connection = u"restore_"_s + QUuid::createUuid().toString(QUuid::Id128);
    ProcessRun m_init;
};

// What books() returns after prepare(), and below it what it returns once the backup is restored.
const QStringList kAfter { u"B1 红楼梦"_s, u"B2 after the backup"_s };
const QStringList kBackedUp { u"B1 红楼梦"_s };

} // namespace

class TestRestore : public QObject
{
    Q_OBJECT
private slots:
    // These rows are global data: every test function runs once per engine row, and one with rows
    // of its own runs for each combination.
    void initTestCase_data() { TestDb::addEngineRows(); }
    // The homes' files have indexes in pinyin order, as the program's.
    void initTestCase() { PinyinCollation::registerWithEverySqliteConnection(); }

    // A backup, changes after it, the restore: the data is the backup's, and
    // the database it replaced is kept aside, changes and all.
    void restoresTheBackup()
    {
        Library lib(TestDb::currentEngine());
        QVERIFY(lib.prepare());
        // Changes a book that is in the backup as well, so a restore that merely removed the later
        // book B2 would not pass.
        Db::exec(lib.db(), uR"(UPDATE "书籍资料" SET "书籍名称" = ? WHERE "书籍编号" = 'B1')"_s,
                 { u"changed"_s });
        // An open session would make the swap be refused on PostgreSQL, as
        // serverDatabaseInUseIsNotReplaced() shows.
        lib.close();

        const ProcessRun r = runTool({ u"restore"_s, lib.home(), lib.backup() });
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        QVERIFY2(r.out.contains(u"还原完成"_s), qPrintable(r.out));
        // books() connects anew under the same path or name, so it reads whatever now stands in
        // the main database's place.
        QCOMPARE(lib.books(), kBackedUp);
        lib.close();

        // The old database, named in the report, holds what came after.
        QStringList aside;
        if (TestDb::currentEngine() == TestDb::Engine::SQLite) {
            const QDir excel(QFileInfo(lib.file()).path());
            aside = excel.entryList({ u"excel.cab.before-restore-*"_s }, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(excel.entryList(QDir::Files | QDir::Hidden).size(), 2); // nothing else left
            QSqlDatabase old = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"restore_old"_s);
            old.setDatabaseName(excel.filePath(aside.constFirst()));
            QVERIFY(old.open());
            // Two books, B1 and B2: the replaced database, not another copy of the backup, which
            // holds one.
            QCOMPARE(Db::scalar(old, uR"(SELECT count(*) FROM "书籍资料")"_s).toInt(), 2);
            old.close();
        } else {
            aside = lib.databases();
            aside.removeAll(lib.database());
            QCOMPARE(aside.size(), 1);
            QVERIFY(aside.constFirst().contains(u"before_restore"_s));
            QSqlDatabase old = TestDb::openPg(u"restore_old"_s, aside.constFirst());
            QCOMPARE(Db::scalar(old, uR"(SELECT count(*) FROM "书籍资料")"_s).toInt(), 2);
            old.close();
        }
        // Both branches have let go of their handle by now, so the shared connection name can be
        // removed.
        QSqlDatabase::removeDatabase(u"restore_old"_s);
        QVERIFY2(r.out.contains(aside.constFirst()), qPrintable(r.out));
    }

    // The first column selects the branch that builds the bad file. "missing" has no branch: the
    // file is then never written.
    void damagedBackupIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short") << u"cut"_s << u"备份文件"_s;
        QTest::newRow("not a backup") << u"text"_s << u"备份文件"_s;
        QTest::newRow("the other engine's") << u"other engine"_s << u"备份文件"_s;
        QTest::newRow("not the program's") << u"foreign"_s << u"不是本程序的数据库"_s;
        QTest::newRow("missing") << u"missing"_s << u"没有备份文件"_s;
    }
    // Nothing is replaced, and nothing is left behind.
    void damagedBackupIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const TestDb::Engine engine = TestDb::currentEngine();
        Library lib(engine);
        QVERIFY(lib.prepare());
        const QString bad = lib.backup() + u".bad"_s;
        const QByteArray whole = readFile(lib.backup());
        if (damage == u"cut"_s) {
            // The first half keeps a genuine beginning, so looking at the start of the file alone
            // would not find the damage.
            QVERIFY(writeFile(bad, whole.left(whole.size() / 2)));
        } else if (damage == u"text"_s) {
            QVERIFY(writeFile(bad, "not a backup at all\n"));
        } else if (damage == u"other engine"_s) {
            const TestDb::Engine other
                = engine == TestDb::Engine::SQLite ? TestDb::Engine::PostgreSQL : TestDb::Engine::SQLite;
            // The SQLite row needs a server to make a PostgreSQL backup; the PostgreSQL row needs
            // nothing extra for a SQLite one.
            if (other == TestDb::Engine::PostgreSQL && !TestDb::postgresAvailable())
                QSKIP("TUSHUGUAN_TEST_PG is not set");
            TestDb library(other);
            QVERIFY(backUp(other, library.db(), library.databaseName(), bad).ok);
        } else if (damage == u"foreign"_s) {
            // A whole database of the engine, but not one of ours.
            TestDb foreign(engine, false);
            Db::exec(foreign.db(), u"CREATE TABLE notes (line text)"_s);
            QVERIFY(backUp(engine, foreign.db(), foreign.databaseName(), bad).ok);
        }
        // state() also closes the library's connection, so a refusal on PostgreSQL is due to the
        // file and not to an open session.
        const QByteArray before = lib.state();

        const ProcessRun r = runTool({ u"restore"_s, lib.home(), bad });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(describe(r)));
        // Compared before books() opens the database again. On SQLite this covers the file's bytes
        // and the names beside it.
        QCOMPARE(lib.state(), before);
        QCOMPARE(lib.books(), kAfter);
    }

    // While the program runs on the home the restore is refused; while a
    // restore runs the program does not start.
    void programAndRestoreExcludeEachOther()
    {
        Library lib(TestDb::currentEngine());
        QVERIFY(lib.prepare());
        lib.close();

        QProcess program;
        program.start(QStringLiteral(TSG_BINARY_DIR "/src/app/tushuguan"), { u"--home"_s, lib.home() });
        // QVERIFY returns from the function on failure, so the guard is what ends the program on
        // those paths. Killing it again after the explicit kill below does no harm.
        auto stop = qScopeGuard([&] {
            program.kill();
            program.waitForFinished();
        });
        QVERIFY(program.waitForStarted());
        // A started process has not necessarily locked the home yet, so the test polls until its
        // own attempt finds the lock taken. The probe lives for one poll only, so it does not go
        // on holding the home itself.
        QVERIFY(QTest::qWaitFor(
            [&] {
                HomeLock probe;
                return probe.take(lib.home(), HomeLock::Mode::Exclusive) == HomeLock::Outcome::InUse;
            },
            Waits::kLimitMs));
        const ProcessRun refused = runTool({ u"restore"_s, lib.home(), lib.backup() });
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(u"正在使用主目录"_s), qPrintable(describe(refused)));
        QCOMPARE(lib.books(), kAfter);
        QCOMPARE(lib.besides(), QStringList());
        lib.close();
        // The program must be gone before the test can take the exclusive lock itself.
        program.kill();
        program.waitForFinished();

        {
            // The test stands in for a running restore by holding its lock. The end of the block
            // frees it for the real restore below.
            HomeLock restoring;
            QCOMPARE(restoring.take(lib.home(), HomeLock::Mode::Exclusive), HomeLock::Outcome::Held);
            // It says so on stderr and in a message box, which waits for the operator.
            QProcess late;
            late.start(QStringLiteral(TSG_BINARY_DIR "/src/app/tushuguan"), { u"--home"_s, lib.home() });
            // Declared after the lock, so it runs first: the late program is killed while the home
            // is still locked.
            auto stopLate = qScopeGuard([&] {
                late.kill();
                late.waitForFinished();
            });
            QString err;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // Each read returns only what is new, so the text is collected across polls.
                    // The wait also stops if the program exits.
                    err += QString::fromUtf8(late.readAllStandardError());
                    return err.contains(u"tushuguan-setup restore"_s) || late.state() == QProcess::NotRunning;
                },
                Waits::kLimitMs));
            QVERIFY2(err.contains(u"正在还原"_s), qPrintable(err));
        }

        // Neither refusal may leave anything that blocks a later restore.
        const ProcessRun r = runTool({ u"restore"_s, lib.home(), lib.backup() });
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        QCOMPARE(lib.books(), kBackedUp);
    }

    // Another workstation still connected to the server's database: the
    // swap is refused and the restored copy dropped.
    void serverDatabaseInUseIsNotReplaced()
    {
        if (TestDb::currentEngine() != TestDb::Engine::PostgreSQL)
            QSKIP("a server database only");
        Library lib(TestDb::currentEngine());
        QVERIFY(lib.prepare());
        const QByteArray before = lib.state();
        // state() closed the connection; db() opens it again, and it stays open while the tool
        // runs.
        QVERIFY(lib.db().isOpen()); // the other workstation

        const ProcessRun r = runTool({ u"restore"_s, lib.home(), lib.backup() });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"工作站"_s) && r.err.contains(u"主数据库没有改动"_s),
                 qPrintable(describe(r)));
        // Equal states also mean that no restored copy is left on the server, since the list of
        // databases is part of the state.
        QCOMPARE(lib.state(), before);
        QCOMPARE(lib.books(), kAfter);
    }
};

// Runs without a GUI application object. The .moc include below is needed because the class with
// Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
