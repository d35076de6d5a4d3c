#include <QtTest>

#include "TestDb.h"
#include "core/Db.h"
#include "core/DbConnect.h"
#include "core/Tdm.h"
#include "core/grid/GridQueryModel.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>

namespace {

int rows(const QSqlDatabase &db)
{
    return Db::scalar(db, u"SELECT count(*) FROM \"管理员\""_qs).toInt();
}

void addOperator(const QSqlDatabase &db, const QString &name)
{
    Db::exec(db, u"INSERT INTO \"管理员\" (\"用户名\", \"密码\") VALUES (?, ?)"_qs, { name, u"x"_qs });
}

// The message of the DbError that work throws; empty when it throws none.
template <typename Work> QString failureOf(Work &&work)
{
    try {
        work();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestTransactions : public QObject
{
    Q_OBJECT
private slots:
    void retryOnce_data()
    {
        QTest::addColumn<QStringList>("codes"); // what each run throws; "" succeeds
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("deadlock, then success") << QStringList { u"40P01"_qs, QString() } << 2 << true;
        QTest::newRow("serialization failure") << QStringList { u"40001"_qs, QString() } << 2 << true;
        // The busy time-out has waited already: not again.
        QTest::newRow("busy SQLite file: not retried") << QStringList { u"5"_qs, QString() } << 1 << false;
        QTest::newRow("lock wait limit: not retried") << QStringList { u"55P03"_qs, QString() } << 1 << false;
        QTest::newRow("busy snapshot (extended code)") << QStringList { u"517"_qs, QString() } << 2 << true;
        QTest::newRow("twice: reported") << QStringList { u"40P01"_qs, u"40P01"_qs, QString() } << 2 << false;
        QTest::newRow("unique violation: not retried")
            << QStringList { u"23505"_qs, QString() } << 1 << false;
        QTest::newRow("no code: not retried") << QStringList { u"X"_qs, QString() } << 1 << false;
    }
    void retryOnce()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, runs);
        QFETCH(bool, succeeds);
        int run = 0;
        bool ok = false;
        try {
            ok = Db::retryOnce([&] {
                const QString code = codes.at(run++);
                if (!code.isEmpty())
                    throw DbError(u"failed"_qs, code == u"X"_qs ? QString() : code);
                return true;
            });
        } catch (const DbError &e) {
            QCOMPARE(e.message(), u"failed"_qs);
        }
        QCOMPARE(run, runs);
        QCOMPARE(ok, succeeds);
    }

    void errorWithoutTextSaysTheConnectionIsGone()
    {
        QCOMPARE(DbError(QString()).message(), u"数据库连接错误！"_qs);
        TestDb t(TestDb::Engine::SQLite);
        QSqlDatabase db = t.db();
        db.close();
        for (auto run : { +[](const QSqlDatabase &d) { Db::Transaction tx(d); },
                          +[](const QSqlDatabase &d) { Db::exec(d, u"SELECT 1"_qs); },
                          +[](const QSqlDatabase &d) { Db::exec(d, u"SELECT ?"_qs, { 1 }); } }) {
            try {
                run(db);
                QFAIL("no error on a closed connection");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), u"数据库连接错误！"_qs);
            }
        }
    }

    void failedStatementEndsTheUnit_data() { TestDb::addEngineRows(); }
    void failedStatementEndsTheUnit()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        const bool pg = t.engine() == TestDb::Engine::PostgreSQL;
        addOperator(db, u"甲"_qs);
        // A statement whose prepared form is freed only after the unit ended.
        QTest::failOnWarning(QRegularExpression(u"Unable to free statement"_qs));
        for (int i = 0; i < 100; ++i) {
            try {
                Db::Transaction tx(db);
                QSqlQuery held = Db::exec(db, u"SELECT \"用户名\" FROM \"管理员\" WHERE \"用户名\" = ?"_qs,
                                          { u"甲"_qs });
                addOperator(db, u"乙"_qs);
                addOperator(db, u"甲"_qs); // unique 用户名
                tx.commit();
                QFAIL("the duplicate was accepted");
            } catch (const DbError &e) {
                QVERIFY(!e.message().isEmpty());
            }
        }
        QCOMPARE(rows(db), 1);
        if (pg) {
            QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM pg_prepared_statements"_qs).toInt(), 0);
            // Nothing of a failed unit runs outside it afterwards.
            {
                Db::Transaction tx(db);
                QVERIFY_THROWS_EXCEPTION(DbError, addOperator(db, u"甲"_qs));
                QString error;
                QVERIFY(!Db::tryExec(db, u"INSERT INTO \"管理员\" (\"用户名\") VALUES (?)"_qs, { u"丙"_qs },
                                     &error));
                // The first failure, not a statement run outside the unit.
                QVERIFY(error.contains(u"duplicate"_qs) || error.contains(u"重复"_qs));
                QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
            }
            QCOMPARE(rows(db), 1);
        }
        // The connection is fit for the next unit.
        Db::Transaction tx(db);
        addOperator(db, u"丁"_qs);
        tx.commit();
        QCOMPARE(rows(db), 2);
    }

    // After the server ends the session (a restart), the next unit opens it
    // again; a unit that has written is never carried on to a new session.
    void sessionEndedByTheServerIsOpenedAgain()
    {
        if (!TestDb::postgresAvailable())
            QSKIP("no PostgreSQL test server");
        TestDb t(TestDb::Engine::PostgreSQL);
        QSqlDatabase db = t.db();
        addOperator(db, u"甲"_qs);

        TestDb::endSession(db);
        QCOMPARE(rows(db), 1);
        TestDb::endSession(db);
        {
            Db::Transaction tx(db);
            addOperator(db, u"乙"_qs);
            tx.commit();
        }
        TestDb::endSession(db);
        GridQueryModel grid;
        QVERIFY2(grid.setQuery(db, u"SELECT \"用户名\" FROM \"管理员\""_qs), qPrintable(grid.lastError()));
        QCOMPARE(grid.rowCount(), 2);

        {
            Db::Transaction tx(db);
            addOperator(db, u"丙"_qs);
            TestDb::endSession(db);
            QCOMPARE(failureOf([&] { addOperator(db, u"丁"_qs); }), Db::serverAwayText());
            QCOMPARE(failureOf([&] { tx.commit(); }), Db::serverAwayText());
        }
        QCOMPARE(rows(db), 2);

        // While the server is away each try says so; once it is back the
        // next one works.
        TestDb::allowConnections(t.databaseName(), false);
        TestDb::endSession(db);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(failureOf([&] { rows(db); }), Db::serverAwayText());
            QCOMPARE(failureOf([&] { Db::Transaction tx(db); }), Db::serverAwayText());
        }
        TestDb::allowConnections(t.databaseName(), true);
        QCOMPARE(rows(db), 2);

        // A connection the program closed is not opened behind its back.
        db.close();
        QCOMPARE(failureOf([&] { rows(db); }), Db::connectionErrorText());
    }

    // A unit that waits for what another workstation holds gives up at the
    // program's limit with the in-use message, runs once, and writes nothing.
    void lockWaitEndsAtTheLimit_data() { TestDb::addEngineRows(); }
    void lockWaitEndsAtTheLimit()
    {
        TestDb t(TestDb::currentEngine());
        const bool pg = t.engine() == TestDb::Engine::PostgreSQL;
        const QSqlDatabase holder = t.db();
        addOperator(holder, u"甲"_qs);
        const QString name = u"program"_qs;
        {
            const QSqlDatabase program = pg
                ? TestDb::openPg(name, t.databaseName(), Db::kLockWaitMs)
                : (Tdm::openSqlite(name, t.databaseName()), QSqlDatabase::database(name));
            QVERIFY(program.isOpen());
            if (pg) {
                Db::exec(holder, u"BEGIN"_qs);
                Db::exec(holder, u"SELECT * FROM \"管理员\" FOR UPDATE"_qs);
            } else {
                Db::exec(holder, u"BEGIN IMMEDIATE"_qs);
            }
            int runs = 0;
            auto change = [&] {
                ++runs;
                Db::Transaction tx(program);
                Db::exec(program, u"UPDATE \"管理员\" SET \"密码\" = 'y'"_qs);
                tx.commit();
            };
            QCOMPARE(failureOf([&] { Db::retryOnce(change); }), Db::inUseText());
            QCOMPARE(runs, 1);
            Db::exec(holder, u"ROLLBACK"_qs);
            QCOMPARE(Db::scalar(holder, u"SELECT \"密码\" FROM \"管理员\""_qs).toString(), u"x"_qs);
            change();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(Db::scalar(holder, u"SELECT \"密码\" FROM \"管理员\""_qs).toString(), u"y"_qs);
    }

    // A second program on the same file waits for the first one's unit
    // instead of failing when its own unit reads before it writes.
    void secondWriterOnTheFileWaits()
    {
        TestDb t(TestDb::Engine::SQLite);
        const QString file = t.databaseName();
        Db::exec(t.db(), u"PRAGMA journal_mode=WAL"_qs);
        QSemaphore readDone, otherCommitted;
        QString threadError;
        QThread *other = QThread::create([&] {
            if (Tdm::openSqlite(u"other"_qs, file)) {
                const QSqlDatabase db = QSqlDatabase::database(u"other"_qs);
                try {
                    Db::Transaction tx(db);
                    const int before = rows(db); // reads first, as the desk commits do
                    readDone.release();
                    // Give the main connection the chance to write in between.
                    otherCommitted.tryAcquire(1, 500);
                    addOperator(db, u"乙%1"_qs.arg(before));
                    tx.commit();
                } catch (const DbError &e) {
                    threadError = e.message();
                    readDone.release();
                }
            } else {
                threadError = u"not opened"_qs;
                readDone.release();
            }
            QSqlDatabase::removeDatabase(u"other"_qs);
        });
        other->start();
        readDone.acquire();
        QVERIFY(Tdm::openSqlite(u"main"_qs, file));
        {
            const QSqlDatabase db = QSqlDatabase::database(u"main"_qs);
            Db::Transaction tx(db);
            addOperator(db, u"甲"_qs);
            tx.commit();
            otherCommitted.release();
        }
        QVERIFY(other->wait(20000));
        delete other;
        QCOMPARE(threadError, QString());
        QCOMPARE(rows(t.db()), 2);
        QSqlDatabase::removeDatabase(u"main"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
