/*
 * Runs the item numbering and the shelf numbering against a database, once for every engine row.
 * The numbering tests seed the settings row, store through BookNumbering or the getNum and incNum
 * pair, then compare both the number and the counter left behind, since an item and its advance
 * must go in together or not at all. The shelf tests add books and check that the next number is
 * one more than the titles counted in the class.
 */
#include <QtTest>

#include "CatalogueFixture.h"
#include "TestDb.h"
#include "Waits.h"
#include "catalogue/numbering/BookNumbering.h"
#include "catalogue/numbering/ShelfNumber.h"
#include "catalogue/numbering/TitleGrouping.h"
#include "core/Db.h"
#include "support/UnreadableTable.h"

#include <QThread>

using namespace catalogue;

namespace {

// Order matters here: db is initialised from test, so test has to stay declared first. Members are
// destroyed in reverse order, so the handle is given up before the TestDb it came from.
struct Fixture
{
    TestDb test;
    QSqlDatabase db;
    Fixture() : test(TestDb::currentEngine()), db(test.db()) { }
};

// Prefix, suffix and value are variants so that a test can leave a column NULL by passing
// QVariant().
void setBookNumbering(const QSqlDatabase &db, int width, const QVariant &prefix, const QVariant &suffix,
                      const QVariant &value)
{
    fixture::setSystemInfo(db, { u"编号宽度"_qs, u"前置字符"_qs, u"后置字符"_qs, u"编号值"_qs },
                           { width, prefix, suffix, value });
}

qint64 storedValue(const QSqlDatabase &db, const QString &column = u"编号值"_qs)
{
    return Db::scalar(db, u"SELECT %1 FROM %2"_qs.arg(fixture::q(column), fixture::q(u"系统信息"_qs)))
        .toLongLong();
}

void insertBook(const QSqlDatabase &db, const QString &number)
{
    fixture::addBook(db, number, u"书"_qs + number);
}

} // namespace

class TestNumbering : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void formatNumber_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("number");
        // The width covers the whole number, prefix and suffix included: 6 less one for A and one
        // for Z leaves four digits, so 1 becomes 0001.
        QTest::newRow("prefix and suffix") << 6 << u"A"_qs << u"Z"_qs << qint64(1) << u"A0001Z"_qs;
        QTest::newRow("two-letter prefix") << 8 << u"TS"_qs << QString() << qint64(37) << u"TS000037"_qs;
        // AB and C already use up the width of 3, so the 5 is written without padding.
        QTest::newRow("no room for zeros") << 3 << u"AB"_qs << u"C"_qs << qint64(5) << u"AB5C"_qs;
        QTest::newRow("longer value not cut") << 4 << QString() << QString() << qint64(12345) << u"12345"_qs;
        // One Chinese character counts two bytes of the six.
        QTest::newRow("Chinese prefix") << 6 << u"图"_qs << QString() << qint64(1) << u"图0001"_qs;
        QTest::newRow("Chinese suffix") << 7 << u"T"_qs << u"书"_qs << qint64(42) << u"T0042书"_qs;
        QTest::newRow("width 0") << 0 << QString() << QString() << qint64(7) << u"7"_qs;
    }
    void formatNumber()
    {
        QFETCH(int, width);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(qint64, value);
        QFETCH(QString, number);
        QCOMPARE(BookNumbering::formatNumber(width, prefix, suffix, value), number);
    }

    void getNumReadsEachKindsColumnsAndDoesNotAdvance()
    {
        Fixture t;
        // One settings row carries all three kinds, so a read from another kind's columns would
        // show. The reader's six digits exceed the width of 5 and must come back whole.
        fixture::setSystemInfo(
            t.db,
            { u"编号宽度"_qs, u"前置字符"_qs, u"后置字符"_qs, u"编号值"_qs, u"期刊编号宽度"_qs,
              u"期刊前置字符"_qs, u"期刊后置字符"_qs, u"期刊编号值"_qs, u"读者编号宽度"_qs,
              u"读者前置字符"_qs, u"读者后置字符"_qs, u"读者编号值"_qs },
            { 6, u"A"_qs, u"Z"_qs, 1, 6, u"图"_qs, QVariant(), 1, 5, QVariant(), QVariant(), 123456 });
        QCOMPARE(getNumLength(t.db, NumberKind::Book), 6);
        QCOMPARE(getNum(t.db, NumberKind::Book), u"A0001Z"_qs);
        QCOMPARE(getNum(t.db, NumberKind::Periodical), u"图0001"_qs);
        QCOMPARE(getNum(t.db, NumberKind::Reader), u"123456"_qs);
        // The repeated read gives the same number and the counter is still 1: getNum looks without
        // taking, and the advance is left to incNum or to a store.
        QCOMPARE(getNum(t.db, NumberKind::Book), u"A0001Z"_qs);
        QCOMPARE(storedValue(t.db), 1);
    }

    void nullValueIsAnError()
    {
        Fixture t;
        setBookNumbering(t.db, 6, QVariant(), QVariant(), QVariant());
        QVERIFY_THROWS_EXCEPTION(DbError, getNum(t.db));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 BookNumbering::storeWithNumber(t.db, NumberKind::Book, [&](const QString &) {
                                     QFAIL("nothing may be stored without a number");
                                 }));
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 0);
    }

    void valueAdvancesOnlyWithAStoredItem()
    {
        Fixture t;
        setBookNumbering(t.db, 6, u"A"_qs, u"Z"_qs, 1);
        // The insert fails: the value stays, so the number is offered again.
        QVERIFY_THROWS_EXCEPTION(
            DbError, BookNumbering::storeWithNumber(t.db, NumberKind::Book, [&](const QString &n) {
                // The row goes in before the throw, so the count of 0 below shows that an insert
                // already made was rolled back along with the counter.
                insertBook(t.db, n);
                throw DbError(u"refused"_qs);
            }));
        QCOMPARE(storedValue(t.db), 1);
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 0);

        QCOMPARE(BookNumbering::storeWithNumber(t.db, NumberKind::Book,
                                                [&](const QString &n) { insertBook(t.db, n); }),
                 u"A0001Z"_qs);
        QCOMPARE(storedValue(t.db), 2);
        QCOMPARE(getNum(t.db), u"A0002Z"_qs);
    }

    void generatedNumberPassesOverTakenOnes()
    {
        Fixture t;
        setBookNumbering(t.db, 4, QVariant(), QVariant(), 1);
        insertBook(t.db, u"0001"_qs);
        insertBook(t.db, u"0002"_qs);
        QCOMPARE(BookNumbering::storeWithNumber(t.db, NumberKind::Book,
                                                [&](const QString &n) { insertBook(t.db, n); }),
                 u"0003"_qs);
        // The counter ends one past the number really used: from 1, with 0001 and 0002 taken, 0003
        // is stored and 4 is left. A plain step of one would leave 2.
        QCOMPARE(storedValue(t.db), 4);
    }

    void typedNumberIsCheckedAndAdvancesTheValue()
    {
        Fixture t;
        setBookNumbering(t.db, 6, u"A"_qs, u"Z"_qs, 1);
        insertBook(t.db, u"A0001Z"_qs);
        // Latin letters compare without regard to case, as the look-ups do.
        try {
            BookNumbering::storeWithTypedNumber(t.db, NumberKind::Book, u"a0001z"_qs, [&](const QString &) {
                QFAIL("a duplicate must be refused before the insert");
            });
            QFAIL("no error");
        } catch (const DuplicateNumberError &e) {
            QCOMPARE(e.message(), u"书籍编号已经存在！请重新输入！"_qs);
        }
        QCOMPARE(storedValue(t.db), 1);

        // X9 does not follow the prefix and suffix in force, yet the counter still moves by one,
        // from 1 to 2, as for a generated number.
        BookNumbering::storeWithTypedNumber(t.db, NumberKind::Book, u"X9"_qs,
                                            [&](const QString &n) { insertBook(t.db, n); });
        QCOMPARE(storedValue(t.db), 2);
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 2);
    }

    void incNumInsideTheCallersTransaction()
    {
        Fixture t;
        setBookNumbering(t.db, 6, u"A"_qs, u"Z"_qs, 5);
        {
            // getNum and incNum are two separate steps, so the caller has to hold one transaction
            // around them and the insert. Leaving the block without commit() rolls everything
            // back, which returns the counter to 5.
            Db::Transaction tr(t.db);
            insertBook(t.db, getNum(t.db));
            incNum(t.db);
            // no commit: the item and the advance go together
        }
        QCOMPARE(storedValue(t.db), 5);
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 0);
    }

    void twoWorkstationsNeverStoreTheSameNumber()
    {
        Fixture t;
        setBookNumbering(t.db, 6, u"A"_qs, u"Z"_qs, 1);
        const TestDb::Engine engine = TestDb::currentEngine();
        const QString database = t.test.databaseName();

        // The first workstation takes a number and holds its transaction open;
        // the second stores meanwhile and must wait, then take the next number.
        Db::Transaction first(t.db);
        // takeNumber works inside the open transaction, so until the commit below the second
        // workstation has to wait instead of reading the old value 1 and forming A0001Z as well.
        const QString firstNumber = BookNumbering::takeNumber(t.db, NumberKind::Book);

        QString secondNumber;
        QString secondError;
        std::atomic<bool> secondWaited { false };
        QThread *other = QThread::create([&] {
            const QString name = u"second_workstation"_qs;
            {
                // A Qt SQL connection may be used only in the thread that made it, so the second
                // one is opened here. The inner block lets the handle go before removeDatabase(),
                // which must not run while one is alive.
                QSqlDatabase db2 = TestDb::openAnother(engine, database, name);
                Waits::SqliteWaits noted(db2, secondWaited);
                try {
                    secondNumber = BookNumbering::storeWithNumber(
                        db2, NumberKind::Book, [&](const QString &n) { insertBook(db2, n); });
                } catch (const DbError &e) {
                    // An exception must not leave the thread function, so the text is carried out
                    // and compared after the join.
                    secondError = e.message();
                }
                db2.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        other->start();
        // The result is kept and checked after the thread has been joined: a failed QVERIFY
        // returns at once, while the worker still uses locals of this function by reference.
        const bool waited = Waits::untilBlocked(t.db, &secondWaited);
        insertBook(t.db, firstNumber);
        first.commit();
        QVERIFY(other->wait(Waits::kLimitMs));
        delete other;
        QVERIFY(waited);

        QCOMPARE(secondError, QString());
        QCOMPARE(firstNumber, u"A0001Z"_qs);
        QCOMPARE(secondNumber, u"A0002Z"_qs);
        QCOMPARE(storedValue(t.db), 3);
    }

    void shelfNumberCountsTitles()
    {
        Fixture t;
        QCOMPARE(getSsh(t.db, u"I247"_qs, defaultKindCondition()), u"1"_qs);
        // Five copies, three titles under the default grouping; another class apart.
        fixture::addBook(t.db, u"1"_qs, u"红楼梦"_qs, u"I247"_qs, u"9787020002207"_qs, u"曹雪芹"_qs,
                         u"人民文学"_qs);
        fixture::addBook(t.db, u"2"_qs, u"红楼梦"_qs, u"I247"_qs, u"9787020002207"_qs, u"曹雪芹"_qs,
                         u"人民文学"_qs);
        fixture::addBook(t.db, u"3"_qs, u"红楼梦"_qs, u"I247"_qs, u"9787020002207"_qs, u"曹雪芹"_qs,
                         u"岳麓书社"_qs);
        fixture::addBook(t.db, u"4"_qs, u"水浒传"_qs, u"I247"_qs, u"9787020008735"_qs, u"施耐庵"_qs,
                         u"人民文学"_qs);
        fixture::addBook(t.db, u"5"_qs, u"水浒传"_qs, u"I247"_qs, u"9787020008735"_qs, u"施耐庵"_qs,
                         u"人民文学"_qs);
        fixture::addBook(t.db, u"6"_qs, u"史记"_qs, u"K204"_qs);
        // The result is the count of distinct titles plus one. Copies 1 and 2 are one title, copy
        // 3 differs by its publisher, 4 and 5 are one more: three groups, so 4. Grouped by 书籍名称
        // alone, copy 3 joins the first two and the answer drops to 3.
        QCOMPARE(getSsh(t.db, u"I247"_qs, defaultKindCondition()), u"4"_qs);
        QCOMPARE(getSsh(t.db, u"I247"_qs, u"书籍名称"_qs), u"3"_qs);
        QCOMPARE(getSsh(t.db, u"K204"_qs, defaultKindCondition()), u"2"_qs);
        QCOMPARE(getSsh(t.db, u"TP3"_qs, defaultKindCondition()), u"1"_qs);

        // The grouping of the settings row, the default when it is empty.
        QCOMPARE(getSsh(t.db, u"I247"_qs), u"4"_qs);
        Db::exec(t.db, u"UPDATE \"参数设置\" SET \"种类条件\" = ?"_qs, { u"[书籍名称]"_qs });
        QCOMPARE(getSsh(t.db, u"I247"_qs), u"3"_qs);
        Db::exec(t.db, u"UPDATE \"参数设置\" SET \"种类条件\" = NULL"_qs);
        QCOMPARE(getSsh(t.db, u"I247"_qs), u"4"_qs);
    }

    // A counter that goes on over several batches (an import) counts again
    // what another workstation stored between two of them.
    void shelfCounterSeesOtherWorkstationsBetweenBatches()
    {
        Fixture t;
        fixture::addBook(t.db, u"1"_qs, u"红楼梦"_qs, u"I247"_qs);
        ShelfCounter counter(t.db, kindColumns(t.db, defaultKindCondition()));
        // Every call is a batch of its own, with beginBatch() after the transaction has opened, so
        // the count is made afresh under that transaction. The lower-case i247 has to find the
        // books filed under I247.
        auto nextInBatch = [&] {
            Db::Transaction batch(t.db);
            counter.beginBatch();
            const QString n = counter.next(u"i247"_qs);
            batch.commit();
            return n;
        };
        QCOMPARE(nextInBatch(), u"2"_qs);
        {
            QSqlDatabase other = TestDb::openAnother(TestDb::currentEngine(), t.test.databaseName(), u"other"_qs);
            fixture::addBook(other, u"2"_qs, u"水浒传"_qs, u"I247"_qs);
            other.close();
        }
        QSqlDatabase::removeDatabase(u"other"_qs);
        QCOMPARE(nextInBatch(), u"3"_qs);
        // Still 3: the number given out just before was not used for a book, and the new batch
        // counts the two stored titles again.
        QCOMPARE(nextInBatch(), u"3"_qs);
    }

    // A grouping that cannot be read is no answer about the grouping: the
    // check and the settings row's read fail with the database's words,
    // and the dialog's single look-up falls back to "1".
    void anUnreadableGroupingIsNoAnswer()
    {
        Fixture t;
        fixture::addBook(t.db, u"1"_qs, u"红楼梦"_qs, u"I247"_qs);
        // Readable, the answer is 2, so the 1 expected from getSsh in the blocks below can only be
        // the fallback and not a real count.
        QCOMPARE(getSsh(t.db, u"I247"_qs), u"2"_qs);
        {
            const testsupport::UnreadableTable unreadable(t.test, u"书籍资料"_qs);
            QVERIFY_THROWS_EXCEPTION(DbError, kindColumns(t.db, defaultKindCondition()));
            QCOMPARE(getSsh(t.db, u"I247"_qs, defaultKindCondition()), u"1"_qs);
        }
        {
            const testsupport::UnreadableTable unreadable(t.test, u"参数设置"_qs);
            QVERIFY_THROWS_EXCEPTION(DbError, readKindCondition(t.db));
            QCOMPARE(getSsh(t.db, u"I247"_qs), u"1"_qs);
        }
        // An older database without the column takes the default.
        Db::exec(t.db, uR"(ALTER TABLE "参数设置" DROP COLUMN "种类条件")"_qs);
        QCOMPARE(readKindCondition(t.db), defaultKindCondition());
    }

    void kindConditionIsCheckedBeforeSql_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("default") << defaultKindCondition() << true;
        QTest::newRow("unbracketed, spaced") << u" 书籍名称 , [作者信息]"_qs << true;
        QTest::newRow("missing column") << u"[书籍名称],[不存在的列]"_qs << false;
        QTest::newRow("empty") << u""_qs << false;
        QTest::newRow("empty chunk") << u"[书籍名称],,[作者信息]"_qs << false;
        QTest::newRow("injection") << u"[书籍名称]) t; DROP TABLE \"书籍资料\"; --"_qs << false;
    }
    void kindConditionIsCheckedBeforeSql()
    {
        QFETCH(QString, condition);
        QFETCH(bool, accepted);
        Fixture t;
        fixture::addBook(t.db, u"1"_qs, u"红楼梦"_qs, u"I247"_qs);
        // Column names cannot be bound as SQL parameters, so the condition is checked first. A
        // refused one leaves groupBy empty and getSsh answers 1; an accepted one counts the single
        // title and answers 2.
        const KindColumns k = kindColumns(t.db, condition);
        QCOMPARE(k.ok(), accepted);
        if (!accepted) {
            QVERIFY(k.groupBy.isEmpty());
            QCOMPARE(getSsh(t.db, u"I247"_qs, condition), u"1"_qs);
        } else {
            QCOMPARE(getSsh(t.db, u"I247"_qs, condition), u"2"_qs);
        }
        QVERIFY(Db::tableExists(t.db, u"书籍资料"_qs));
    }
};

QTEST_GUILESS_MAIN(TestNumbering)
#include "tst_numbering.moc"
