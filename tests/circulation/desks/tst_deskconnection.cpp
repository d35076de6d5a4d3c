#include <QtTest>

#include "DeskFixture.h"
#include "DeskKeys.h"
#include "FakeDeskPickers.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "circulation/desks/booklendDlg.h"
#include "core/DbConnect.h"
#include "core/Tdm.h"
#include "shell/loginDlg.h"

#include <QLineEdit>

using namespace circulation;
using fixture::enter;

namespace {

const QDate kToday(2024, 3, 15);

qint64 loans(const QSqlDatabase &db)
{
    return fixture::rows(db, u"书籍借阅清单"_qs);
}

} // namespace

// A desk goes on after the server ended its session (a restart), and a
// commit that waits for another workstation's lock gives up at the limit;
// the pending list stays for the next try and nothing is half written.
class TestDeskConnection : public QObject, DeskTestState
{
    Q_OBJECT

    qint64 b1 = 0, b2 = 0;

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        begin(kToday);
        fixture::addType(db, u"学生"_qs, 3, 30, 2, u"0.5"_qs, u"1"_qs);
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, { { u"读者类型"_qs, u"学生"_qs } });
        b1 = fixture::addBook(db, u"B001"_qs, u"红楼梦"_qs);
        b2 = fixture::addBook(db, u"B002"_qs, u"数据库原理"_qs);
        WindowRegistry &r = WindowRegistry::instance();
        r.addWindow(u"frmlogin"_qs, [] { return new Tfrmlogin; });
        auto *login = qobject_cast<Tfrmlogin *>(r.window(u"frmlogin"_qs));
        login->OperatorName = u"王老师"_qs;
        login->OneToOne = 1;
    }
    void cleanup() { end(); }

    void lendingGoesOnAfterTheServerEndedTheSession()
    {
        if (t->engine() != TestDb::Engine::PostgreSQL)
            QSKIP("an SQLite file has no server");
        MessagesRecorder::Scope rec;
        TfrmbookLend w(db);
        w.show();
        enter(w.Edit1, u"R001"_qs);
        enter(w.Edit7, u"B001"_qs);
        QCOMPARE(w.pendingIds(), QList<qint64> { b1 });
        QVERIFY(rec->entries.isEmpty());

        // The server restarts: while it takes no sessions, each try says it
        // is away and the list stays.
        TestDb::allowConnections(t->databaseName(), false);
        TestDb::endSession(db);
        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { Db::serverAwayText() });
        QCOMPARE(w.pendingIds(), QList<qint64> { b1 });
        rec->clear();

        // Back: the next action works on the list kept, and so does the
        // commit after the session was ended once more.
        TestDb::allowConnections(t->databaseName(), true);
        enter(w.Edit7, u"B002"_qs);
        QVERIFY2(rec->entries.isEmpty(), qPrintable(rec->lastText()));
        QCOMPARE(w.pendingIds(), (QList<qint64> { b1, b2 }));
        TestDb::endSession(db);
        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"书籍借阅成功！"_qs });
        QCOMPARE(loans(db), 2);
        QCOMPARE(fixture::readerLendings(db, u"R001"_qs), 1);
    }

    // Another workstation holds the book (the file on SQLite): the commit
    // ends at the program's limit with the in-use message, nothing written.
    void aHeldBookEndsTheCommitWithTheInUseMessage()
    {
        const bool pg = t->engine() == TestDb::Engine::PostgreSQL;
        const QString name = u"desk"_qs;
        {
            const QSqlDatabase desk = pg
                ? TestDb::openPg(name, t->databaseName(), Db::kLockWaitMs)
                : (Tdm::openSqlite(name, t->databaseName()), QSqlDatabase::database(name));
            QVERIFY(desk.isOpen());
            MessagesRecorder::Scope rec;
            TfrmbookLend w(desk);
            w.show();
            enter(w.Edit1, u"R001"_qs);
            enter(w.Edit7, u"B001"_qs);
            QCOMPARE(w.pendingIds(), QList<qint64> { b1 });

            Db::exec(db, pg ? u"BEGIN"_qs : u"BEGIN IMMEDIATE"_qs);
            if (pg)
                Db::exec(db, u"SELECT * FROM \"书籍资料\" WHERE \"ID\" = ? FOR UPDATE"_qs, { b1 });
            QTest::keyClick(w.Edit7, Qt::Key_F5);
            QCOMPARE(rec->texts(), QStringList { Db::inUseText() });
            QCOMPARE(w.pendingIds(), QList<qint64> { b1 });
            Db::exec(db, u"ROLLBACK"_qs);
            QCOMPARE(loans(db), 0);
            QCOMPARE(fixture::bookValue(db, b1, u"在馆状态"_qs).toString(), u"在馆"_qs);
            QCOMPARE(fixture::readerLendings(db, u"R001"_qs), 0);

            rec->clear();
            QTest::keyClick(w.Edit7, Qt::Key_F5);
            QCOMPARE(rec->texts(), QStringList { u"书籍借阅成功！"_qs });
            QCOMPARE(loans(db), 1);
            w.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QTEST_MAIN(TestDeskConnection)
#include "tst_deskconnection.moc"
