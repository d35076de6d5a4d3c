/*
 * Runs the data module's start-up against throwaway home folders and checks which messages appear,
 * whether the main database is connected and which settings were read. A typical test builds a
 * home with makeHome, puts a database copy or a bad file where the settings lead, opens a
 * MessagesRecorder scope, and then creates a Tdm and calls DataModuleCreate. The two thread tests
 * call readSettings, openMainDatabase on a worker thread and reportOpening on the first thread
 * instead. The home folder and the Clock are shared by the whole process: makeHome sets the one
 * anew, cleanup resets the other.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "TestDb.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/DbConnect.h"
#include "core/Gbk.h"
#include "core/Home.h"
#include "core/InstallSettings.h"
#include "core/SettingsCipher.h"
#include "core/Tdm.h"

#include <QSqlDriver>

#include <thread>

namespace {
// makeHome saves this as the installation's cipher key and enc encrypts with it; the two must
// agree, or the encrypted settings could not be read back.
const QString kKey = u"testkey0123456789abcdefghijklmnopqr"_qs;

void writeFile(const QString &path, const QString &text)
{
    // QFile does not create missing folders, so the parent has to exist before the open.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
    // runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Gbk::encode(text));
}

// A home folder with the installation settings and the given settings text.
void makeHome(const QString &dir, const QString &ini)
{
    Home::setDir(dir);
    InstallSettings s;
    s.setCipherKey(kKey);
    s.setDetailModeCode(u"12345"_qs);
    QDir().mkpath(dir + u"/set_ini"_qs);
    QVERIFY(s.save(dir + u"/set_ini/install.ini"_qs));
    // Null and empty differ here: QString() leaves the settings file out altogether, while an
    // empty string that is not null would create an empty file.
    if (!ini.isNull())
        writeFile(dir + u"/set_ini/init_ini.ini"_qs, ini);
}

// The result is hex digits, so it can stand as a value in the settings text whatever the plain
// text holds.
QString enc(const QString &plain)
{
    return SettingsCipher::EncryptToHex(plain, kKey);
}
} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    void missingSettingsFileShowsOneMessage()
    {
        QTemporaryDir dir;
        makeHome(dir.path(), QString());
        // The recorder must be in place before the module starts, or the start-up messages would
        // not be counted.
        MessagesRecorder::Scope rec;
        Tdm dm;
        dm.DataModuleCreate();
        // Exactly one: the missing file must not bring a database error after it.
        QCOMPARE(rec->texts().size(), 1);
        const QString text = rec->texts().constFirst();
        QVERIFY2(text.startsWith(u"INI文件连接错误！"_qs), qPrintable(text));
        QVERIFY2(text.contains(dir.path() + u"/set_ini/init_ini.ini"_qs), qPrintable(text));
        QVERIFY(!dm.mainConnected());
        // No kind of database was settled on; a successful opening sets # or ' here.
        QVERIFY(dm.DateDelimiter.isEmpty());
    }

    // A settings file that holds no settings is named at start, the program
    // does not run on defaults in its place (on a file home or a server
    // home), and nothing writes over it.
    void damagedSettingsFileIsNamed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::newRow("empty") << QByteArray() << u"文件是空的"_qs;
        // The explicit length of 16 keeps the NUL bytes. Without it the array would end at the
        // first of them, after 8 bytes.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << u"二进制"_qs;
        // Keys stand here without a section header above them, and the expected reason counts that
        // as no settings at all.
        QTest::newRow("text") << QByteArray("net=1\nsn=db.example\n") << u"没有任何节和键"_qs;
    }
    void damagedSettingsFileIsNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QTemporaryDir dir;
        // No settings text is passed, because writeFile would encode it as GBK; the row's bytes
        // are written raw below.
        makeHome(dir.path(), QString());
        const QString file = dir.path() + u"/set_ini/init_ini.ini"_qs;
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // The database it would run on by default is there.
        {
            TestDb base(TestDb::Engine::SQLite);
            QDir().mkpath(dir.path() + u"/excel"_qs);
            QVERIFY(QFile::copy(base.databaseName(), dir.path() + u"/excel/excel.cab"_qs));
        }
        MessagesRecorder::Scope rec;
        Tdm dm;
        dm.DataModuleCreate();
        QCOMPARE(rec->texts().size(), 1);
        const QString text = rec->texts().constFirst();
        QVERIFY2(text.startsWith(u"INI文件连接错误！"_qs), qPrintable(text));
        QVERIFY2(text.contains(file) && text.contains(why), qPrintable(text));
        // This proves something only because excel.cab is there: a start on defaults would find it
        // and connect.
        QVERIFY(!dm.mainConnected());
        QVERIFY(!dm.settingsOpen());
        QVERIFY(!dm.settings().write(Settings::skin, u"mdd_spring.ssk"_qs));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte, after the refused write above, so even a rewrite of equivalent
        // text would show.
        QCOMPARE(f.readAll(), content);
    }

    void missingDatabaseFileIsNotCreated()
    {
        QTemporaryDir dir;
        // net=0 selects the database file excel/excel.cab under the home folder; opensPostgres
        // uses net=1 for a server.
        makeHome(dir.path(), u"[setnet]\r\nnet=0\r\n"_qs);
        MessagesRecorder::Scope rec;
        Tdm dm;
        dm.DataModuleCreate();
        QCOMPARE(rec->texts(), QStringList { u"数据库连接错误！"_qs });
        // SQLite by default creates a file that is missing when it opens it, which would leave the
        // user with an empty library.
        QVERIFY(!QFile::exists(dir.path() + u"/excel/excel.cab"_qs));
        QVERIFY(!dm.mainConnected());
    }

    void notADatabaseFileIsAnError_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("not a database at all, just some text in a file");
        // SQLite would take an empty file as an empty database.
        QTest::newRow("empty") << QByteArray();
        // These 13 bytes are only the beginning of the 16-byte string that opens an SQLite file.
        QTest::newRow("header cut short") << QByteArray("SQLite format");
    }
    void notADatabaseFileIsAnError()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        makeHome(dir.path(), u"[setnet]\r\nnet=0\r\n"_qs);
        const QString file = dir.path() + u"/excel/excel.cab"_qs;
        QDir().mkpath(QFileInfo(file).path());
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        MessagesRecorder::Scope rec;
        {
            // The inner block destroys the module before the folder is looked at, so whatever
            // closing the connection writes or leaves behind is seen too.
            Tdm dm;
            dm.DataModuleCreate();
            QCOMPARE(rec->texts(), QStringList { u"数据库连接错误！"_qs });
            QVERIFY(!dm.mainConnected());
        }
        // Left as it was: no journal files beside it, nothing written into it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QCOMPARE(QDir(dir.path() + u"/excel"_qs).entryList(QDir::Files), QStringList { u"excel.cab"_qs });
    }

    void opensSqliteAndReadsSettings()
    {
        QTemporaryDir dir;
        // a1 names a server where nothing listens: silent, not connected.
        makeHome(
            dir.path(),
            u"[setnet]\r\nnet=0\r\n[SetUserInfo]\r\ntc=2\r\n[a]\r\na2=%1\r\nd1=%2\r\ns1=%3\r\na1=%4\r\n"_qs
                .arg(enc(u"z.example.cn"_qs), enc(u"2100"_qs), enc(u"Default"_qs), enc(u"127.0.0.1,1"_qs)));
        {
            TestDb base(TestDb::Engine::SQLite);
            QDir().mkpath(dir.path() + u"/excel"_qs);
            QVERIFY(QFile::copy(base.databaseName(), dir.path() + u"/excel/excel.cab"_qs));
        }
        MessagesRecorder::Scope rec;
        Tdm dm;
        dm.DataModuleCreate();
        QCOMPARE(rec->texts(), QStringList());
        QVERIFY(dm.mainConnected());
        // A database file goes with the # delimiter and IsAccess true, although the engine is
        // SQLite; a server gets ' and false, as opensPostgres checks.
        QCOMPARE(dm.DateDelimiter, u"#"_qs);
        QVERIFY(dm.IsAccess);
        QCOMPARE(dm.NeutralBranding, 2);
        QCOMPARE(dm.Z3950Host, u"z.example.cn"_qs);
        QCOMPARE(dm.Z3950Port, u"2100"_qs);
        QCOMPARE(dm.Z3950Database, u"Default"_qs);
        // The settings text has no user or password value. Both stay empty, and the empty message
        // list above shows that this is not reported.
        QCOMPARE(dm.Z3950User, QString());
        QCOMPARE(dm.Z3950Password, QString());
        QVERIFY(!dm.MarcServerConnected());
        // pw.pass absent: the detail-mode code, the full list mode.
        QCOMPARE(dm.ListMode, u"12345"_qs);
        QVERIFY(dm.fullListMode());
        QVERIFY(Db::scalar(dm.ADOConnection1(), u"SELECT count(*) FROM \"管理员\""_qs).isValid());
        // Another workstation's lock is waited for up to the limit.
        QCOMPARE(Db::scalar(dm.ADOConnection1(), u"PRAGMA busy_timeout"_qs).toInt(), Db::kLockWaitMs);
    }

    // d1=210 is plain text where a ciphertext is expected. The one message names that key, its
    // value stays empty rather than becoming "210", and neither the next setting nor the database
    // opening is held up.
    void undecipherableValueIsReportedAndEmpty()
    {
        QTemporaryDir dir;
        makeHome(dir.path(), u"[setnet]\r\nnet=0\r\n[a]\r\nd1=210\r\ns1=%1\r\n"_qs.arg(enc(u"Default"_qs)));
        {
            TestDb base(TestDb::Engine::SQLite);
            QDir().mkpath(dir.path() + u"/excel"_qs);
            QVERIFY(QFile::copy(base.databaseName(), dir.path() + u"/excel/excel.cab"_qs));
        }
        MessagesRecorder::Scope rec;
        Tdm dm;
        dm.DataModuleCreate();
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->texts().first().contains(u"d1"_qs));
        QCOMPARE(dm.Z3950Port, QString());
        QCOMPARE(dm.Z3950Database, u"Default"_qs);
        QVERIFY(dm.mainConnected());
    }

    void opensPostgres()
    {
        if (!TestDb::postgresAvailable())
            QSKIP("no PostgreSQL test server");
        TestDb base(TestDb::Engine::PostgreSQL);
        const TestDb::PgServer s = TestDb::pgServer();
        QTemporaryDir dir;
        // The markers are filled in order: host and port go into %1 and %2, then user and database
        // name together into %3 and %4. Host h and port 5432 give sn=h,5432.
        makeHome(dir.path(),
                 u"[setnet]\r\nnet=1\r\nsn=%1,%2\r\nsa=%3\r\ndn=%4\r\n"_qs.arg(s.host).arg(s.port).arg(
                     s.user, base.databaseName()));
        MessagesRecorder::Scope rec;
        Tdm dm;
        dm.DataModuleCreate();
        QVERIFY(dm.mainConnected());
        QCOMPARE(dm.DateDelimiter, u"'"_qs);
        QVERIFY(!dm.IsAccess);
        QCOMPARE(Db::scalar(dm.ADOConnection1(), u"SHOW lock_timeout"_qs).toString(), u"5s"_qs);
        // The server's catalogues open on first use, not before.
        QCOMPARE(rec->texts(), QStringList());
        dm.ADOConnection2();
        // Without "masternew" on the server (another test may have made
        // one) its own message shows, once, and start-up goes on.
        dm.ADOConnection3();
        // The count may be 0 or 1, as it depends on what the server holds; a message that does
        // appear must be the one about "masternew".
        QVERIFY(rec->texts().size() <= 1);
        if (!rec->texts().isEmpty())
            QVERIFY(rec->texts().first().contains(u"masternew"_qs));
    }

    void releaseExpiredReservations_data() { TestDb::addEngineRows(); }
    void releaseExpiredReservations()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        const Dialect d = Dialect::of(db);
        // The date is handed to releaseExpiredReservations directly, so the Clock plays no part in
        // this test.
        const QDate today(2024, 3, 15);
        // The database assigns the ID, so it is read back by book number; each number may
        // therefore be used only once in a test.
        auto addBook = [&](const QString &no, const QString &state) {
            Db::exec(db, u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"在馆状态\") VALUES (?, ?)"_qs,
                     { no, state });
            return Db::scalar(db, u"SELECT \"ID\" FROM \"书籍资料\" WHERE \"书籍编号\" = ?"_qs, { no })
                .toInt();
        };
        auto reserve = [&](int book, const QDate &end) {
            Db::exec(
                db,
                u"INSERT INTO \"读者预定\" (\"读者编号\", \"书籍索引\", \"终止日期\") VALUES ('R1', ?, ?)"_qs,
                { book, d.dateValue(end) });
        };
        // Ended on 14 March, a day before today: the reservation goes and the book is 在馆 again.
        const int ended = addBook(u"A1"_qs, u"已被预定"_qs);
        reserve(ended, today.addDays(-1));
        // The end date itself still counts as reserved, so a reservation ending on 15 March stays.
        const int endsToday = addBook(u"A2"_qs, u"已被预定"_qs);
        reserve(endsToday, today);
        // The expired reservation is deleted, but the book is out on loan, so its state must not
        // turn into 在馆.
        const int lent = addBook(u"A3"_qs, u"借出"_qs);
        reserve(lent, today.addDays(-5));
        // One reservation ended on 13 March and one runs to 18 March. Only the first goes, and the
        // one left keeps the book reserved.
        const int stillHeld = addBook(u"A4"_qs, u"已被预定"_qs);
        reserve(stillHeld, today.addDays(-2));
        reserve(stillHeld, today.addDays(3));

        Tdm::releaseExpiredReservations(db, today);

        auto state = [&](int id) {
            return Db::scalar(db, u"SELECT \"在馆状态\" FROM \"书籍资料\" WHERE \"ID\" = ?"_qs, { id })
                .toString();
        };
        auto reservations = [&](int id) {
            return Db::scalar(db, u"SELECT count(*) FROM \"读者预定\" WHERE \"书籍索引\" = ?"_qs, { id })
                .toInt();
        };
        QCOMPARE(state(ended), u"在馆"_qs);
        QCOMPARE(reservations(ended), 0);
        QCOMPARE(state(endsToday), u"已被预定"_qs);
        QCOMPARE(reservations(endsToday), 1);
        QCOMPARE(state(lent), u"借出"_qs);
        QCOMPARE(reservations(lent), 0);
        QCOMPARE(state(stillHeld), u"已被预定"_qs);
        QCOMPARE(reservations(stillHeld), 1);
    }

    // As the program starts: the database opened on a thread of its own, its
    // failures said only when the first thread asks, the connection then
    // usable there, and the expired reservations released from it.
    void opensOnAnotherThread_data() { TestDb::addEngineRows(); }
    void opensOnAnotherThread()
    {
        const TestDb::Engine engine = TestDb::currentEngine();
        TestDb base(engine);
        // releaseReservationsOnce takes no date, so today is fixed through the Clock; the
        // reservation that ended on 1 March is then two weeks past.
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        const Dialect d = Dialect::of(base.db());
        // The rows go in before the file is copied below, since the module opens the copy and
        // would not see later changes to base.
        Db::exec(base.db(), u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"在馆状态\") VALUES ('T1', '已被预定')"_qs);
        Db::exec(base.db(),
                 u"INSERT INTO \"读者预定\" (\"读者编号\", \"书籍索引\", \"终止日期\") "
                 "SELECT 'R1', \"ID\", ? FROM \"书籍资料\" WHERE \"书籍编号\" = 'T1'"_qs,
                 { d.dateValue(QDate(2024, 3, 1)) });
        QTemporaryDir dir;
        if (engine == TestDb::Engine::SQLite) {
            makeHome(dir.path(), u"[setnet]\r\nnet=0\r\n"_qs);
            QDir().mkpath(dir.path() + u"/excel"_qs);
            QVERIFY(QFile::copy(base.databaseName(), dir.path() + u"/excel/excel.cab"_qs));
        } else {
            const TestDb::PgServer s = TestDb::pgServer();
            makeHome(dir.path(),
                     u"[setnet]\r\nnet=1\r\nsn=%1,%2\r\nsa=%3\r\npw=%4\r\ndn=%5\r\n"_qs.arg(s.host).arg(s.port).arg(
                         s.user, s.password, base.databaseName()));
        }
        MessagesRecorder::Scope rec;
        Tdm dm;
        QVERIFY(dm.readSettings());
        // Joining at once means that the opening has finished before this thread touches dm again,
        // so the two never use it at the same time.
        std::thread([&dm] { dm.openMainDatabase(); }).join();
        dm.reportOpening();
        dm.releaseReservationsOnce();
        QCOMPARE(rec->texts(), QStringList());
        const QSqlDatabase db = dm.ADOConnection1();
        QVERIFY(db.isOpen());
        // Qt allows a database connection to be used only from the thread it belongs to, so an
        // open connection is not enough: its driver must belong to this thread.
        QCOMPARE(db.driver()->thread(), QThread::currentThread());
        QCOMPARE(Db::scalar(db, u"SELECT \"在馆状态\" FROM \"书籍资料\" WHERE \"书籍编号\" = 'T1'"_qs).toString(),
                 u"在馆"_qs);
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"读者预定\""_qs).toInt(), 0);
    }

    void failureOnAnotherThreadIsSaidWhenAsked()
    {
        QTemporaryDir dir;
        // The home gets no excel.cab, which makes the opening fail.
        makeHome(dir.path(), u"[setnet]\r\nnet=0\r\n"_qs);
        MessagesRecorder::Scope rec;
        Tdm dm;
        QVERIFY(dm.readSettings());
        std::thread([&dm] { dm.openMainDatabase(); }).join();
        // The worker has already failed by now, yet nothing may show before reportOpening is
        // called.
        QCOMPARE(rec->texts(), QStringList());
        dm.reportOpening();
        // The second call must add nothing: a failure is reported once, however often it is asked
        // for.
        dm.reportOpening();
        QCOMPARE(rec->texts(), QStringList { u"数据库连接错误！"_qs });
        QVERIFY(!dm.mainConnected());
    }

    // Qt Test runs this after each test, failed ones included, so a fixed time does not reach the
    // next.
    void cleanup() { Clock::reset(); }
};

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
