/*
 * Tests the rules behind the desks without any window: rent and fines, the reader check, book
 * look-ups, availability, and the commits for lending and returning. Each test fills an empty
 * database with the rows it needs, calls one service and reads the tables back. The commits share
 * one rule that several tests pursue: either everything is written or nothing is, and a refusal
 * arrives as a DeskRefusal exception. Availability is judged in two modes, by the status of the
 * single book or by the number of copies remaining.
 */
#include <QtTest>

#include "DeskFixture.h"
#include "TestDb.h"
#include "circulation/desks/ReaderCheck.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/loans/Lending.h"
#include "circulation/loans/Returns.h"
#include "circulation/money/Deposits.h"
#include "circulation/money/RentFine.h"

using namespace circulation;

namespace {

// The parse result is dereferenced without a test, so this is meant for literals that are valid
// amounts.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Handed to each service as a parameter, so no result here depends on the system clock.
const QDate kToday(2024, 3, 15);

} // namespace

// Unlike the window tests, there is no common set of readers and books; each test adds its own,
// often with the same numbers.
class TestDeskServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // A handle to the connection owned by the TestDb above. It has to be given up before that
    // object goes, see cleanup().
    QSqlDatabase db;

    // Builds a commit as a desk would send it: due in 30 days, a quota of five and two renewals.
    // The tests change single fields of the result where they need another case.
    LendingCommit lendingOf(const QString &reader, const QList<qint64> &books, bool oneToOne = true)
    {
        LendingCommit c;
        c.readerNo = reader;
        c.operatorName = u"王老师"_qs;
        c.today = kToday;
        c.oneToOne = oneToOne;
        c.quota = 5;
        c.renewals = 2;
        for (qint64 id : books)
            c.loans.append({ id, kToday.addDays(30) });
        return c;
    }

private slots:
    // Each test function, and each of its data rows, runs once for every engine added here.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
    }
    void cleanup()
    {
        // Qt requires that no handle to a connection is left when the connection is removed. The
        // member is therefore emptied before the database is destroyed.
        db = QSqlDatabase();
        t.reset();
    }

    // Rent counts the days from the loan to today or to the due date, whichever is earlier, and at
    // least one. Days after the due date are charged as a fine instead, at 1 a day.
    void rentAndFine_data()
    {
        QTest::addColumn<QDate>("lent");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("overdue");
        QTest::addColumn<QString>("fine");
        // Forty days have passed since the loan, but rent stops at the due date: 30 x 0.5 = 15,
        // and the ten days beyond it cost 10 x 1.
        QTest::newRow("ten days overdue")
            << QDate(2024, 2, 4) << QDate(2024, 3, 5) << u"0.5"_qs << 30 << u"15"_qs << u"10"_qs << u"10"_qs;
        // No day has passed yet, and still one is charged.
        QTest::newRow("lent today: one day")
            << kToday << kToday.addDays(30) << u"0.5"_qs << 1 << u"0.5"_qs << u"未超期"_qs << u"0"_qs;
        QTest::newRow("due in 20 days") << kToday.addDays(-10) << kToday.addDays(20) << u"0.5"_qs << 10
                                        << u"5"_qs << u"未超期"_qs << u"0"_qs;
        // The due date itself is the last day without a fine; one day later would count as overdue
        // by 1.
        QTest::newRow("due today is not overdue")
            << kToday.addDays(-30) << kToday << u"0.5"_qs << 30 << u"15"_qs << u"未超期"_qs << u"0"_qs;
        // In binary floating point three times 0.1 is not exactly 0.3, so this row fails if
        // amounts are ever computed as doubles.
        QTest::newRow("0.1 over three days is exact") << kToday.addDays(-3) << kToday.addDays(27) << u"0.1"_qs
                                                      << 3 << u"0.3"_qs << u"未超期"_qs << u"0"_qs;
        QTest::newRow("0.1 on the day of the loan")
            << kToday << kToday.addDays(27) << u"0.1"_qs << 1 << u"0.1"_qs << u"未超期"_qs << u"0"_qs;
    }
    void rentAndFine()
    {
        QFETCH(QDate, lent);
        QFETCH(QDate, due);
        QFETCH(QString, rate);
        QFETCH(int, days);
        QFETCH(QString, rent);
        QFETCH(QString, overdue);
        QFETCH(QString, fine);
        // The rent rate varies by row, while the fine rate is 1 throughout, so the fine equals the
        // number of days overdue.
        const RentFine r = RentFine::of(lent, due, kToday, *Money::parse(rate), m("1"));
        QCOMPARE(r.loanDays, days);
        QCOMPARE(r.rent.toString(), rent);
        // The overdue column is a text: a number of days, or 未超期 when the loan is not overdue.
        QCOMPARE(r.overdueText(), overdue);
        QCOMPARE(r.fine.toString(), fine);
    }

    // A refusal has a text and a separate flag that says whether the desk shows it. At the
    // hand-out desk an empty or unknown number is refused silently, while an expired reader is
    // reported there too.
    void readerCheckVariations_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("desk");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("shown");
        // The desk passes through the table as an int and is cast back to the enum in the test.
        const int lend = int(Desk::BookLending);
        const int ret = int(Desk::Return);
        const int hand = int(Desk::HandOut);
        QTest::newRow("expired yesterday, lending") << u"OLD"_qs << lend << u"该读者已经过期！"_qs << true;
        // Both return desks serve an expired reader, so that books already lent can still come
        // back. Lending and hand-out refuse.
        QTest::newRow("expired yesterday, return") << u"OLD"_qs << ret << QString() << true;
        QTest::newRow("expired yesterday, audio-visual return")
            << u"OLD"_qs << int(Desk::AudioVisualReturn) << QString() << true;
        QTest::newRow("expired yesterday, hand-out") << u"OLD"_qs << hand << u"该读者已经过期！"_qs << true;
        QTest::newRow("lost, return") << u"LOST"_qs << ret << u"该读者已经挂失！"_qs << true;
        QTest::newRow("lost, renewal") << u"LOST"_qs << int(Desk::Renewal) << u"该读者已经挂失！"_qs << true;
        QTest::newRow("empty, hand-out: silent") << u" "_qs << hand << u"请输入读者编号！"_qs << false;
        QTest::newRow("unknown, hand-out: silent") << u"R9"_qs << hand << u"没有找到该读者编号！"_qs << false;
        QTest::newRow("unknown, lending") << u"R9"_qs << lend << u"没有找到该读者编号！"_qs << true;
        // Blanks and lower case are accepted. The return desk is used because the reader has
        // expired and would be refused elsewhere for that reason.
        QTest::newRow("trimmed, any case") << u" old "_qs << ret << QString() << true;
    }
    void readerCheckVariations()
    {
        QFETCH(QString, number);
        QFETCH(int, desk);
        QFETCH(QString, refusal);
        QFETCH(bool, shown);
        fixture::addReader(db, u"OLD"_qs, u"丙"_qs,
                           { { u"无限制"_qs, u"否"_qs }, { u"截止日期"_qs, kToday.addDays(-1) } });
        fixture::addReader(db, u"LOST"_qs, u"甲"_qs, { { u"读者状态"_qs, u"挂失"_qs } });
        const DeskReaderCheck c = checkDeskReader(db, number, kToday, Desk(desk));
        QCOMPARE(c.refusal, refusal);
        QCOMPARE(c.passed(), refusal.isEmpty());
        // The flag is compared for readers who pass as well; it is true for them although there is
        // no text to show.
        QCOMPARE(c.showRefusal, shown);
        if (c.passed())
            QCOMPARE(c.reader->number, u"OLD"_qs); // the stored number, not the typed one
    }

    void bookLookUps()
    {
        const qint64 a = fixture::addBook(db, u"B001"_qs, u"数据库原理"_qs);
        const qint64 b = fixture::addBook(db, u"B002"_qs, u"数据库 100%"_qs);
        fixture::setBook(db, b, u"标准ISBN"_qs, u"978-7-04-1"_qs);
        fixture::setBook(db, b, u"当前本数"_qs, u"2"_qs);
        // Gives the ids in the order in which the service returns them, so the comparisons below
        // also fix that order.
        auto ids = [&](ItemField f, const QString &text) {
            QList<qint64> out;
            for (const ItemRow &r : Lending::findItems(db, f, text))
                out << r.id;
            return out;
        };
        // The number is found after trimming and without regard to case.
        QCOMPARE(ids(ItemField::Number, u" b001 "_qs), QList<qint64> { a });
        QCOMPARE(ids(ItemField::Title, u"数据库"_qs), (QList<qint64> { a, b }));
        // The typed text is contained literally: % is no wildcard.
        QCOMPARE(ids(ItemField::Title, u"0%"_qs), QList<qint64> { b });
        // As a wildcard pattern this would match 数据库原理. Taken literally it matches nothing,
        // because no title has a percent sign after 原.
        QCOMPARE(ids(ItemField::Title, u"原%"_qs), QList<qint64> {});
        // A part of the ISBN is enough, and the hyphens are compared as they are stored.
        QCOMPARE(ids(ItemField::Isbn, u"7-04"_qs), QList<qint64> { b });
        // The copy number 2 follows the title after a blank. The first book was given none, so its
        // title stands alone.
        QCOMPARE(Lending::findItems(db, ItemField::Isbn, u"7-04"_qs).first().displayTitle(),
                 u"数据库 100% 2"_qs);
        QCOMPARE(Lending::findItems(db, ItemField::Number, u"B001"_qs).first().displayTitle(),
                 u"数据库原理"_qs);
    }

    // In one-to-one mode the status is looked at first and then the earliest reservation; in title
    // mode the number of copies remaining decides. The question is always asked for reader R001,
    // and an empty message means the book can be lent.
    void availability_data()
    {
        QTest::addColumn<bool>("oneToOne");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QStringList>("reservations");
        QTest::addColumn<QString>("message");
        QTest::newRow("in the library") << true << u"在馆"_qs << 1 << QStringList() << QString();
        // The status alone does not block the book: without a reservation row there is nobody to
        // hold it for.
        QTest::newRow("reserved, no reservation row")
            << true << u"已被预定"_qs << 1 << QStringList() << QString();
        // The reservation is stored in lower case and must still be recognised as that of R001.
        QTest::newRow("reserved by this reader first")
            << true << u"已被预定"_qs << 1 << QStringList { u"r001"_qs, u"R002"_qs } << QString();
        QTest::newRow("reserved by another reader first")
            << true << u"已被预定"_qs << 1 << QStringList { u"R002"_qs, u"R001"_qs }
            << u"此书已经被R002号读者预定！"_qs;
        // The rows count even when the status says the book is in the library, so a reservation
        // cannot be passed over because the status was not updated.
        QTest::newRow("in the library, reserved by another reader first")
            << true << u"在馆"_qs << 1 << QStringList { u"R002"_qs, u"R001"_qs }
            << u"此书已经被R002号读者预定！"_qs;
        QTest::newRow("in the library, reserved by this reader first")
            << true << u"在馆"_qs << 1 << QStringList { u"R001"_qs, u"R002"_qs } << QString();
        QTest::newRow("lent") << true << u"借出"_qs << 1 << QStringList()
                              << u"此书不在馆内或者不允许借出！"_qs;
        // A lent book gives the message about its status, not the one about the reservation, which
        // shows the order of the two checks.
        QTest::newRow("lent and reserved by another reader")
            << true << u"借出"_qs << 1 << QStringList { u"R002"_qs } << u"此书不在馆内或者不允许借出！"_qs;
        QTest::newRow("title mode ignores the status")
            << false << u"借出"_qs << 1 << QStringList() << QString();
        // The status says the book is in the library, but in title mode only the count matters,
        // and it is 0.
        QTest::newRow("title mode, no copy left")
            << false << u"在馆"_qs << 0 << QStringList() << u"此书馆内剩余不足！"_qs;
    }
    void availability()
    {
        QFETCH(bool, oneToOne);
        QFETCH(QString, state);
        QFETCH(int, remaining);
        QFETCH(QStringList, reservations);
        QFETCH(QString, message);
        const qint64 id = fixture::addBook(db, u"B001"_qs, u"书"_qs);
        fixture::setBook(db, id, u"在馆状态"_qs, state);
        fixture::setBook(db, id, u"馆内剩余"_qs, remaining);
        // Inserted in the order of the list; the first one is the reservation that decides.
        for (const QString &r : reservations)
            fixture::reserve(db, id, r);
        const Availability a = Lending::availability(db, *Lending::item(db, id), u"R001"_qs, oneToOne);
        QCOMPARE(a.message(), message);
        QCOMPARE(a.ok(), message.isEmpty());
    }

    void lendingCommitWritesEverythingOnce()
    {
        // The counter starts at 4 so that the test can tell an increment from a value simply set
        // to 1.
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, { { u"借阅次数"_qs, 4 } });
        const qint64 a = fixture::addBook(db, u"B001"_qs, u"一"_qs);
        const qint64 b = fixture::addBook(db, u"B002"_qs, u"二"_qs);
        const qint64 c = fixture::addBook(db, u"B003"_qs, u"三"_qs);
        fixture::setBook(db, b, u"借出次数"_qs, 7);
        // Reserved first by the borrower and then by someone else, so the loan is allowed and
        // exactly one of the two rows may go.
        fixture::setBook(db, c, u"在馆状态"_qs, u"已被预定"_qs);
        fixture::reserve(db, c, u"R001"_qs);
        fixture::reserve(db, c, u"R002"_qs);
        // This book is not part of the loan. Its reservation is there to show that the commit
        // leaves the rows of other books alone.
        const qint64 other = fixture::addBook(db, u"B004"_qs, u"四"_qs);
        fixture::reserve(db, other, u"R002"_qs);

        Lending::commit(db, lendingOf(u"R001"_qs, { a, b, c }));

        // Raised once for the whole commit, from 4 to 5, not once for each of the three books. The
        // counters of the books rise by one each.
        QCOMPARE(fixture::readerLendings(db, u"R001"_qs), 5);
        QCOMPARE(fixture::bookValue(db, a, u"借出次数"_qs).toInt(), 1);
        QCOMPARE(fixture::bookValue(db, b, u"借出次数"_qs).toInt(), 8);
        QCOMPARE(fixture::bookValue(db, c, u"借出次数"_qs).toInt(), 1);
        for (qint64 id : { a, b, c })
            QCOMPARE(fixture::bookValue(db, id, u"在馆状态"_qs).toString(), u"借出"_qs);
        // Only the borrower's own reservation goes; another reader's stays.
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"读者预定\" WHERE \"读者编号\" = 'R002'"_qs).toInt(),
                 2);
        // Three reservations were made and one was used up, so the two left are both those of
        // R002.
        QCOMPARE(fixture::rows(db, u"读者预定"_qs), 2);
        // Ordered by serial number, the rows show the order of writing, which must be that of the
        // books in the commit.
        QSqlQuery q = Db::exec(db,
                               u"SELECT \"读者索引\", \"书籍索引\", \"借阅日期\", \"应还日期\", \"操作员\", "
                               "\"允许续借\", \"已经续借\" FROM \"书籍借阅清单\" ORDER BY \"序号\""_qs);
        QList<qint64> lent;
        while (q.next()) {
            lent << q.value(1).toLongLong();
            QCOMPARE(q.value(0).toString(), u"R001"_qs);
            QCOMPARE(q.value(2).toDate(), kToday);
            QCOMPARE(q.value(3).toDate(), QDate(2024, 4, 14));
            QCOMPARE(q.value(4).toString(), u"王老师"_qs);
            // The renewals allowed are copied into the loan from the commit, and the number
            // already used starts at 0.
            QCOMPARE(q.value(5).toInt(), 2);
            QCOMPARE(q.value(6).toInt(), 0);
        }
        QCOMPARE(lent, (QList<qint64> { a, b, c }));
    }

    // Each row names one column of the second book and the value that makes it unavailable, as if
    // another desk had changed it after the book was added.
    void lendingFailureLeavesNothing_data()
    {
        QTest::addColumn<bool>("oneToOne");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("lent at another desk meanwhile")
            << true << u"在馆状态"_qs << QVariant(u"借出"_qs) << u"此书不在馆内或者不允许借出！"_qs;
        // The reservation of R002 is there in every row; it becomes the reason for the refusal
        // here, because the status does not already rule the book out.
        QTest::newRow("reserved for another reader meanwhile")
            << true << u"在馆状态"_qs << QVariant(u"已被预定"_qs) << u"此书已经被R002号读者预定！"_qs;
        QTest::newRow("last copy gone, title mode")
            << false << u"馆内剩余"_qs << QVariant(0) << u"此书馆内剩余不足！"_qs;
    }
    void lendingFailureLeavesNothing()
    {
        QFETCH(bool, oneToOne);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        fixture::addReader(db, u"R001"_qs, u"张三"_qs);
        const qint64 a = fixture::addBook(db, u"B001"_qs, u"一"_qs);
        const qint64 b = fixture::addBook(db, u"B002"_qs, u"二"_qs);
        // The first book must be free to lend in both modes, so that the refusal comes from the
        // second one after work on the first may have begun.
        fixture::setBook(db, a, u"馆内剩余"_qs, 2);
        // The commit would delete this reservation of the borrower. Finding both reservations
        // afterwards shows that the deletion did not survive either.
        fixture::reserve(db, a, u"R001"_qs);
        fixture::reserve(db, b, u"R002"_qs);
        fixture::setBook(db, b, column, value);
        try {
            Lending::commit(db, lendingOf(u"R001"_qs, { a, b }, oneToOne));
            // Without an exception the test must fail here, otherwise a commit that wrongly
            // succeeds would only show in the counts below.
            QFAIL("the commit went through");
        } catch (const DeskRefusal &r) {
            QCOMPARE(r.message(), message);
            // The exception carries the id of the refused book, which lets a desk mark the right
            // row in its list.
            QCOMPARE(r.itemId(), b);
        }
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 0);
        QCOMPARE(fixture::rows(db, u"读者预定"_qs), 2);
        QCOMPARE(fixture::bookValue(db, a, u"在馆状态"_qs).toString(), u"在馆"_qs);
        // In title mode a partial commit would have left 1 here.
        QCOMPARE(fixture::bookValue(db, a, u"馆内剩余"_qs).toInt(), 2);
        QCOMPARE(fixture::bookValue(db, a, u"借出次数"_qs).toInt(), 0);
        QCOMPARE(fixture::readerLendings(db, u"R001"_qs), 0);
    }

    void lendingTitleModeAndQuota()
    {
        fixture::addReader(db, u"R001"_qs, u"张三"_qs);
        const qint64 a = fixture::addBook(db, u"B001"_qs, u"一"_qs);
        fixture::setBook(db, a, u"馆内剩余"_qs, 3);
        // The status says lent on purpose: title mode neither refuses the book for it nor changes
        // it, and only the count falls from 3 to 2.
        fixture::setBook(db, a, u"在馆状态"_qs, u"借出"_qs);
        Lending::commit(db, lendingOf(u"R001"_qs, { a }, false));
        QCOMPARE(fixture::bookValue(db, a, u"馆内剩余"_qs).toInt(), 2);
        QCOMPARE(fixture::bookValue(db, a, u"在馆状态"_qs).toString(), u"借出"_qs);

        // Lent elsewhere since the books were added: the quota is judged again.
        const qint64 b = fixture::addBook(db, u"B002"_qs, u"二"_qs);
        LendingCommit c = lendingOf(u"R001"_qs, { b }, false);
        // The reader already has the loan from above, so one more would exceed a quota of 1. The
        // commit counts the loans in the database and does not rely on what the desk saw earlier.
        c.quota = 1;
        QVERIFY_THROWS_EXCEPTION(DeskRefusal, Lending::commit(db, c));
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 1);
        // Still 1 from the first commit; the refused one did not count.
        QCOMPARE(fixture::readerLendings(db, u"R001"_qs), 1);
    }

    // A desk commit on a connection the program closed reports a text the
    // window can show (a session the server ended is opened again: the
    // desks' own test).
    void lostConnectionGivesAText()
    {
        fixture::addReader(db, u"R001"_qs, u"张三"_qs);
        const qint64 a = fixture::addBook(db, u"B001"_qs, u"一"_qs);
        fixture::lendBook(db, u"R001"_qs, a, kToday, kToday.addDays(30));
        // Read while the connection is still open, because the return commit below needs real loan
        // rows to work on.
        const QList<LoanRow> loans = Returns::loansOf(db, u"R001"_qs, Rates(), kToday);
        db.close();
        // The common function type lets one loop run three different commits. Each must fail with
        // the same text, and as a DbError, not as a DeskRefusal.
        const std::function<void()> commits[] = {
            [&] { Lending::commit(db, lendingOf(u"R001"_qs, { a })); },
            [&] {
                ReturnCommit c;
                c.readerNo = u"R001"_qs;
                c.today = kToday;
                c.loans = loans;
                Returns::commit(db, c);
            },
            [&] {
                DepositRequest r;
                r.readerNo = u"R001"_qs;
                r.amount = m("5");
                r.date = kToday;
                Deposits::record(db, r);
            },
        };
        for (const auto &commit : commits) {
            try {
                commit();
                QFAIL("a commit on a lost connection went through");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), u"数据库连接错误！"_qs);
            }
        }
    }

    void returnListsPricesAndWritesOnce()
    {
        fixture::addType(db, u"学生"_qs, 3, 30, 1, u"0.5"_qs, u"1"_qs);
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, { { u"读者类型"_qs, u"学生"_qs } });
        const qint64 a = fixture::addBook(db, u"B001"_qs, u"一"_qs);
        const qint64 b = fixture::addBook(db, u"B002"_qs, u"二"_qs);
        fixture::setBook(db, a, u"在馆状态"_qs, u"借出"_qs);
        fixture::setBook(db, b, u"在馆状态"_qs, u"借出"_qs);
        fixture::lendBook(db, u"R001"_qs, a, QDate(2024, 2, 4), QDate(2024, 3, 5));
        fixture::lendBook(db, u"R001"_qs, b, kToday, kToday.addDays(30));
        // A second reader holds a loan of the same book, so a look-up that ignores the reader
        // would find two rows instead of one.
        fixture::lendBook(db, u"R002"_qs, b, kToday, kToday.addDays(30));

        const Rates rates = Rates::books(db, u"学生"_qs);
        const QList<LoanRow> loans = Returns::loansOf(db, u"R001"_qs, rates, kToday);
        QCOMPARE(loans.size(), 2);
        QCOMPARE(loans.at(0).item.id, a);
        QCOMPARE(loans.at(0).loanDate, QDate(2024, 2, 4));
        const Returns::Totals totals = Returns::totals(loans);
        // The fine comes from the first loan alone, 10 x 1. The rent is 15 for its 30 days plus
        // 0.5 for the book lent today.
        QCOMPARE(totals.fines.toString(), u"10"_qs);
        QCOMPARE(totals.rents.toString(), u"15.5"_qs);
        QCOMPARE(totals.total().toString(), u"25.5"_qs);
        QCOMPARE(Returns::loansOfItem(db, u"R001"_qs, u"b002"_qs, rates, kToday).size(), 1);
        // Two readers have a loan of this book; the one entered first is named.
        QCOMPARE(Returns::borrowerOf(db, b), u"R001"_qs);
        // A reader whose type is missing pays nothing.
        const LoanRow free
            = Returns::loansOf(db, u"R001"_qs, Rates::books(db, u"无此类型"_qs), kToday).first();
        // The first loan is ten days overdue, so the zero amounts come from the missing rates and
        // not from the dates.
        QVERIFY(free.charge.rent.isZero() && free.charge.fine.isZero());

        ReturnCommit c;
        c.readerNo = u"R001"_qs;
        c.operatorName = u"王老师"_qs;
        c.today = kToday;
        c.rates = rates;
        // One of the reader's two loans is returned, so the other one must remain untouched.
        c.loans = { loans.at(0) };
        Returns::commit(db, c);
        // Three loans were set up; the other loan of this reader and that of R002 are left.
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 2);
        QCOMPARE(fixture::bookValue(db, a, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QSqlQuery q
            = Db::exec(db,
                       u"SELECT \"读者索引\", \"书籍索引\", \"借阅日期\", \"归还日期\", \"借出天数\", "
                       "\"租金金额\", \"超期天数\", \"罚款金额\", \"操作员\" FROM \"书籍归还清单\""_qs);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"R001"_qs);
        QCOMPARE(q.value(1).toLongLong(), a);
        QCOMPARE(q.value(2).toDate(), QDate(2024, 2, 4));
        QCOMPARE(q.value(3).toDate(), kToday);
        QCOMPARE(q.value(4).toInt(), 30);
        QCOMPARE(Money::fromVariant(q.value(5)), m("15"));
        // Stored as text, like the overdue column of the desk, whereas the days of the loan are a
        // number.
        QCOMPARE(q.value(6).toString(), u"10"_qs);
        QCOMPARE(Money::fromVariant(q.value(7)), m("10"));
        QCOMPARE(q.value(8).toString(), u"王老师"_qs);
        QVERIFY(!q.next());

        // The same rows again (a retry, another desk): refused, nothing written twice.
        c.loans = loans;
        // The list holds the loan already returned and one that is still open. The first makes the
        // whole commit fail, so the open one is not returned either and its book stays lent.
        QVERIFY_THROWS_EXCEPTION(DeskRefusal, Returns::commit(db, c));
        QCOMPARE(fixture::rows(db, u"书籍归还清单"_qs), 1);
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 2);
        QCOMPARE(fixture::bookValue(db, b, u"在馆状态"_qs).toString(), u"借出"_qs);
    }

    void returnOfOneOfTwoCopiesInTitleMode()
    {
        fixture::addReader(db, u"R001"_qs, u"张三"_qs);
        const qint64 a = fixture::addBook(db, u"B001"_qs, u"一"_qs);
        // No copy is in the library, which matches the two loans below and makes the expected
        // count 1 after one return.
        fixture::setBook(db, a, u"馆内剩余"_qs, 0);
        fixture::lendBook(db, u"R001"_qs, a, kToday.addDays(-2), kToday.addDays(28));
        fixture::lendBook(db, u"R001"_qs, a, kToday.addDays(-1), kToday.addDays(29));
        const QList<LoanRow> loans = Returns::loansOf(db, u"R001"_qs, Rates(), kToday);
        ReturnCommit c;
        c.readerNo = u"R001"_qs;
        c.today = kToday;
        c.oneToOne = false;
        // The second of two loans that agree in reader and book. Deleting by those two values
        // would take both, and deleting the first match would take the wrong one; only the serial
        // number tells them apart.
        c.loans = { loans.at(1) };
        Returns::commit(db, c);
        // Only the loan the row stands for goes, and one copy comes back.
        QCOMPARE(Returns::loansOf(db, u"R001"_qs, Rates(), kToday).first().serial, loans.at(0).serial);
        // One copy per returned loan, so the count goes from 0 to 1 although the other loan of the
        // same title is still open.
        QCOMPARE(fixture::bookValue(db, a, u"馆内剩余"_qs).toInt(), 1);
        QCOMPARE(fixture::rows(db, u"书籍归还清单"_qs), 1);
    }
};

// Supplies main(). The generated moc code is included after it because the test class exists only
// in this source file.
QTEST_MAIN(TestDeskServices)
#include "tst_deskservices.moc"
