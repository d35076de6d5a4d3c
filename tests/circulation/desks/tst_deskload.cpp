/*
 * Runs desks as separate processes against one database and checks that competing commits leave a
 * single winner and matching tables. Most tests reset the rows, let race() start two driver
 * processes, and compare their sorted answers and the row counts with the permitted outcomes,
 * repeating this many times because a single run may miss the critical timing. race() holds every
 * process at "ready" before it writes "go", so start-up and connecting are over by then. The last
 * test hands a larger mixed load to deskload::run and has deskload::inconsistencies examine the
 * result.
 */
#include <QtTest>

#include "DeskLoad.h"
#include "TestDb.h"
#include "Waits.h"
#include "circulation/readers/Readers.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QProcess>

#include <memory>

using circulation::Readers;

// Desks in separate processes on one database, as workstations are.
class TestDeskLoad : public QObject
{
    Q_OBJECT

    // Starts one desk per argument list, lets them all commit at once, and
    // gives what they said, sorted.
    void race(const QList<QStringList> &desks, QStringList &said)
    {
        // QProcess can be neither copied nor moved, so the vector holds pointers. The answers go
        // out through a parameter because the QVERIFY macros return without a value and need a
        // void function.
        std::vector<std::unique_ptr<QProcess>> running;
        for (const QStringList &args : desks) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(deskload::driverPath(), args);
        }
        for (auto &d : running) {
            // A read may deliver only part of a line, so this waits until a whole one is there. If
            // nothing arrives within the limit, the driver's error output becomes the failure
            // text.
            while (!d->canReadLine())
                QVERIFY2(d->waitForReadyRead(Waits::kLimitMs), qPrintable(d->readAllStandardError()));
            // Reading this line takes "ready" out of the buffer, so what is collected at the end
            // is the answer alone.
            QCOMPARE(d->readLine().trimmed(), QByteArray("ready"));
        }
        for (auto &d : running)
            d->write("go\n");
        for (auto &d : running) {
            QVERIFY(d->waitForFinished(Waits::kLimitMs));
            said << QString::fromUtf8(d->readAllStandardOutput()).trimmed();
        }
        // Either desk may win, so sorting gives the callers a fixed order to compare: "lent" comes
        // before "refused: ...".
        said.sort();
    }

private slots:
    // Global data: every test below runs once for each engine row.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase()
    {
        // Without the driver program no race can start. When initTestCase fails, Qt Test skips the
        // test functions, and the message names the path that was looked for.
        QVERIFY2(QFile::exists(deskload::driverPath()), qPrintable(deskload::driverPath()));
    }

    // Two desks commit different books for one reader with one place left,
    // at the same moment: exactly one of them lends.
    void lastPlaceGoesToOneDesk()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        deskload::seed(db, { 2, 1, 3, 1 });
        // With a quota of 2 and one book already held, exactly 2 - 1 = 1 place is left for the two
        // desks.
        Db::exec(db, u"UPDATE \"读者类型\" SET \"书籍借出册数\" = 2"_qs);
        const QStringList base = deskload::databaseArguments(db);
        for (int run = 0; run < 40; ++run) {
            // R001 holds quota - 1 books, B0001 among them; B0002 and B0003 are free.
            Db::exec(db, u"DELETE FROM \"书籍借阅清单\""_qs);
            // The previous run lent one of the two books, so all states go back before book 1 is
            // marked as lent again.
            Db::exec(db, u"UPDATE \"书籍资料\" SET \"在馆状态\" = '在馆'"_qs);
            Db::exec(db,
                     u"INSERT INTO \"书籍借阅清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\", \"应还日期\") "
                     "VALUES ('R001', 1, '2024-03-01', '2024-03-31')"_qs);
            Db::exec(db, u"UPDATE \"书籍资料\" SET \"在馆状态\" = '借出' WHERE \"ID\" = 1"_qs);
            QStringList said;
            // Both desks name the same reader but different books, so the book's own state cannot
            // refuse either of them; only the reader's quota can.
            race({ base + QStringList { u"--race"_qs, u"R001"_qs, u"2"_qs },
                   base + QStringList { u"--race"_qs, u"R001"_qs, u"3"_qs } },
                 said);
            // A failed check inside race() returns from race() only, so the test has to stop
            // itself here.
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(said, (QStringList { u"lent"_qs, u"refused: 借阅数量已经到达可借数量！"_qs }));
            // The loan inserted above plus the winner's make 2. A count of 3 would mean that both
            // desks had passed the quota check.
            QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍借阅清单\""_qs).toInt(), 2);
        }
    }

    // Two desks lend the last copy of one periodical or audio-visual item
    // (each with its own commit) to two readers at the same moment: exactly
    // one loan, and the stock never goes below nothing.
    void lastCopyGoesToOneDesk_data()
    {
        QTest::addColumn<bool>("audioVisual");
        QTest::addColumn<bool>("copies");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("periodical, one copy") << false << false << u"此期刊不在馆内！"_qs;
        QTest::newRow("periodical, copies") << false << true << u"此期刊馆内剩余不足！"_qs;
        QTest::newRow("audio-visual, one copy") << true << false << u"不在馆内！"_qs;
        QTest::newRow("audio-visual, copies") << true << true << u"剩余数量不足！"_qs;
    }
    void lastCopyGoesToOneDesk()
    {
        // The items differ in table, column and refusal text, so the names are chosen once here
        // and the rest of the test is shared.
        QFETCH(bool, audioVisual);
        QFETCH(bool, copies);
        QFETCH(QString, refusal);
        const QString items = audioVisual ? u"\"音像制品\""_qs : u"\"期刊资料\""_qs;
        const QString loans = audioVisual ? u"\"音像借阅清单\""_qs : u"\"期刊借阅清单\""_qs;
        const QString remaining = audioVisual ? u"\"剩余数量\""_qs : u"\"馆内剩余\""_qs;
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        deskload::seed(db, { 2, 1, 3, 2 });
        // With room for 5 periodicals, the reader's quota does not interfere and the single copy
        // decides.
        Db::exec(db, u"UPDATE \"读者类型\" SET \"杂志借出册数\" = 5"_qs);
        Db::exec(db,
                 audioVisual
                     ? u"INSERT INTO \"音像制品\" (\"编号\", \"名称\", \"剩余数量\") "
                       "VALUES ('V001', '碟片', 1)"_qs
                     : u"INSERT INTO \"期刊资料\" (\"期刊编号\", \"期刊名称\", \"馆藏总量\", \"馆内剩余\") "
                       "VALUES ('Q001', '读者', 3, 1)"_qs);
        // The database assigns the ID, so it is read back for the driver's arguments.
        const QString id = Db::scalar(db, u"SELECT \"ID\" FROM "_qs + items).toString();
        QStringList base = deskload::databaseArguments(db);
        base << (audioVisual ? u"--audiovisual"_qs : u"--periodical"_qs);
        if (copies)
            base << u"--copies"_qs;
        for (int run = 0; run < 20; ++run) {
            Db::exec(db, u"DELETE FROM "_qs + loans);
            // Resets both the state and the remaining number, so the same statement serves the
            // runs by state and the runs by copies.
            Db::exec(db, QStringLiteral("UPDATE %1 SET \"在馆状态\" = '在馆', %2 = 1").arg(items, remaining));
            QStringList said;
            // Here the item is shared and the readers differ, the reverse of
            // lastPlaceGoesToOneDesk.
            race({ base + QStringList { u"--race"_qs, u"R001"_qs, id },
                   base + QStringList { u"--race"_qs, u"R002"_qs, id } },
                 said);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(said, (QStringList { u"lent"_qs, u"refused: "_qs + refusal }));
            QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM "_qs + loans).toInt(), 1);
            // By copies the winner takes the number from 1 to 0, and -1 would show a second loan.
            // By state the number is not touched and stays 1.
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT %1 FROM %2").arg(remaining, items)).toInt(),
                     copies ? 0 : 1);
        }
    }

    // A loan and a card refund (or the batch delete of the marked readers)
    // for one reader at two workstations at the same moment: exactly one of
    // them succeeds, and no loan is ever left without its reader. On
    // PostgreSQL the loan's insert is slowed, so that in every other run the
    // removal arrives while the lending commit holds the reader.
    void removalAgainstLoan_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<int>("runs");
        // What the removal answers when the loan came first. A refund is refused with a reason,
        // while the batch delete reports how many readers it deleted and kept.
        QTest::addColumn<QString>("loanKept");
        // An empty kind means books, which need no extra switch for the driver.
        QTest::newRow("book, refund")
            << QString() << false << 40 << u"refused: 此读者有书籍未归还，不能退卡！"_qs;
        QTest::newRow("periodical, refund")
            << u"--periodical"_qs << false << 10 << u"refused: 此读者有期刊未归还，不能退卡！"_qs;
        QTest::newRow("audio-visual, refund")
            << u"--audiovisual"_qs << false << 10 << u"refused: 此读者有音像制品未归还，不能退卡！"_qs;
        QTest::newRow("book, batch delete") << QString() << true << 10 << u"deleted 0 kept 1"_qs;
    }
    void removalAgainstLoan()
    {
        QFETCH(QString, kind);
        QFETCH(bool, marked);
        QFETCH(int, runs);
        QFETCH(QString, loanKept);
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        deskload::seed(db, { 2, 1, 1, 1 });
        Db::exec(db, u"UPDATE \"读者类型\" SET \"杂志借出册数\" = 5"_qs);
        Db::exec(db, u"INSERT INTO \"期刊资料\" (\"期刊编号\", \"期刊名称\") VALUES ('Q001', '读者')"_qs);
        Db::exec(db, u"INSERT INTO \"音像制品\" (\"编号\", \"名称\") VALUES ('V001', '碟片')"_qs);
        const QString items = kind.isEmpty() ? u"\"书籍资料\""_qs
            : kind == u"--periodical"_qs     ? u"\"期刊资料\""_qs
                                             : u"\"音像制品\""_qs;
        // Books and periodicals name this column alike; only the audio-visual table differs.
        const QString remaining = kind == u"--audiovisual"_qs ? u"\"剩余数量\""_qs : u"\"馆内剩余\""_qs;
        const QStringList loanTables { u"\"书籍借阅清单\""_qs, u"\"期刊借阅清单\""_qs,
                                       u"\"音像借阅清单\""_qs };
        // The trigger holds each loan insert for 0.2 seconds inside the lending transaction, which
        // widens the time in which a removal can meet an unfinished loan.
        if (Dialect::of(db).isPostgres()) {
            Db::exec(db,
                     u"CREATE FUNCTION slow_insert() RETURNS trigger LANGUAGE plpgsql AS "
                     "'BEGIN PERFORM pg_sleep(0.2); RETURN NEW; END'"_qs);
            for (const QString &loans : loanTables)
                Db::exec(db,
                         u"CREATE TRIGGER slow_insert BEFORE INSERT ON "_qs + loans
                             + u" FOR EACH ROW EXECUTE FUNCTION slow_insert()"_qs);
        }
        const QString id = Db::scalar(db, u"SELECT \"ID\" FROM "_qs + items).toString();
        const QStringList base = deskload::databaseArguments(db);
        QStringList lend = base + QStringList { u"--race"_qs, u"R001"_qs, id };
        if (!kind.isEmpty())
            lend << kind;
        // Counts the runs in which the loan came first; it is only reported at the end.
        int kept = 0;
        for (int run = 0; run < runs; ++run) {
            for (const QString &loans : loanTables)
                Db::exec(db, u"DELETE FROM "_qs + loans);
            Db::exec(db, QStringLiteral("UPDATE %1 SET \"在馆状态\" = '在馆', %2 = 1").arg(items, remaining));
            // If the removal won the previous run, the reader is gone and has to be added again.
            // The unlimited flag is on, so an end date plays no part.
            if (!Readers::exists(db, u"R001"_qs))
                Db::exec(db,
                         u"INSERT INTO \"读者资料\" (\"读者编号\", \"读者姓名\", \"读者类型\", "
                         "\"读者状态\", \"无限制\") VALUES ('R001', '读者1', '学生', '正常', '是')"_qs);
            // Set on every run, since a reader who was just added again does not carry the mark
            // from before.
            Readers::setMarked(db, u"R001"_qs, marked);
            QStringList remove = base + QStringList { u"--refund"_qs, u"R001"_qs };
            if (marked)
                remove << u"--marked"_qs;
            // Every other run the removal starts once the loan is being written.
            if (run % 2 == 0)
                remove << u"--during-loan"_qs;
            QStringList said;
            race({ lend, remove }, said);
            if (QTest::currentTestFailed())
                return;
            // An orphan is a loan whose reader number has no row in the reader table. All three
            // loan tables are searched, whichever kind is being raced.
            int orphans = 0;
            int open = 0;
            for (const QString &loans : loanTables) {
                orphans
                    += Db::scalar(db,
                                  QStringLiteral("SELECT count(*) FROM %1 l WHERE NOT EXISTS (SELECT 1 "
                                                 "FROM \"读者资料\" r WHERE r.\"读者编号\" = l.\"读者索引\")")
                                      .arg(loans))
                           .toInt();
                open += Db::scalar(db, u"SELECT count(*) FROM "_qs + loans).toInt();
            }
            QCOMPARE(orphans, 0);
            const bool readerKept = Readers::exists(db, u"R001"_qs);
            // The reader's presence tells who won: a kept reader must have exactly one open loan,
            // a removed one none.
            QCOMPARE(open, readerKept ? 1 : 0);
            // Two outcomes are allowed. If the loan came first, the removal reports loanKept; if
            // the removal came first, the lending desk no longer finds the reader. Two successes
            // or two refusals match neither.
            QStringList expected = readerKept
                ? QStringList { u"lent"_qs, loanKept }
                : QStringList { marked ? u"deleted 1 kept 0"_qs : u"refunded"_qs,
                                u"refused: 没有找到该读者编号！"_qs };
            // The order depends on the texts: "deleted 0 kept 1" sorts before "lent", but
            // "refused: ..." after it. Both lists therefore have to be sorted the same way.
            expected.sort();
            QCOMPARE(said, expected);
            kept += readerKept ? 1 : 0;
        }
        // Who wins depends on timing, so the split is printed and not checked.
        qInfo("%d of %d runs lent first", kept, runs);
    }

    // Eight desks lending and returning over shared books and readers:
    // nothing fails but the desks' own refusals, and every book, loan and
    // count agrees afterwards. bench_deskload runs the full size.
    void manyDesksKeepTheDataInAgreement()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        deskload::Size size;
        // An unset or non-numeric variable reads as 0, so it falls back to 40 cycles, as a
        // negative value does.
        size.cycles = qEnvironmentVariableIntValue("TSG_DESKLOAD_CYCLES");
        if (size.cycles <= 0)
            size.cycles = 40;
        deskload::seed(db, size);
        const deskload::Outcome o = deskload::run(db, size);
        QVERIFY2(o.errors.isEmpty(), qPrintable(o.errors.mid(0, 10).join(u'\n')));
        // A load without any lending, return or refusal would agree trivially, so each kind must
        // have happened at least once.
        QVERIFY(o.lendings > 0 && o.returns > 0 && o.refusals > 0);
        const QStringList wrong = deskload::inconsistencies(db, o);
        // As with the errors above, at most ten findings are printed, which keeps a badly failing
        // run readable.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(u'\n')));
    }
};

// No widgets are used in this process, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestDeskLoad)
#include "tst_deskload.moc"
