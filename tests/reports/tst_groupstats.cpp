/*
 * Checks the statistics windows and reports::classStatistics against small sets of rows whose
 * results can be worked out by hand. Each test opens its own TestDb, inserts rows, sets the
 * switches where the code under test depends on them, runs a window or the function, and reads
 * grid cells, chart series, labels or the table 书籍分类统计. The switches have to be set before
 * FormShow or the button click that uses them. One test lets a second connection on another thread
 * write the same table at the same time, and another compares every class with plain SQL grouping.
 */
#include <QtTest>

#include <future>
#include <thread>

#include "MessagesRecorder.h"
#include "StatsFixture.h"
#include "TestDb.h"
#include "Waits.h"
#include "core/Db.h"
#include "core/grid/DBGridEh.h"
#include "reports/statistics/ClassStatistics.h"
#include "reports/statistics/GroupedStatistics.h"
#include "reports/statistics/StatCharts.h"
#include "reports/statistics/booktjDlg.h"
#include "reports/statistics/bookzlDlg.h"
#include "reports/statistics/fenleiDlg.h"

#include <QLabel>
#include <QRadioButton>

using fixture::insertRow;

namespace {
// The title is made from the class code, so books of one code share a title and count as one kind:
// "TP31" gives "TP31书". Without a price the column is left out of the insert instead of being
// written as 0.
QVariantMap book(const QString &cls, const QString &status, int total = 1, int left = 1,
                 const QVariant &price = {})
{
    QVariantMap m { { u"中图分类"_qs, cls },
                    { u"在馆状态"_qs, status },
                    { u"藏书总量"_qs, total },
                    { u"馆内剩余"_qs, left },
                    { u"书籍名称"_qs, cls + u"书"_qs } };
    if (price.isValid())
        m.insert(u"书籍价格"_qs, price);
    return m;
}

// The schema seeds the classification's top classes: the tests use their own.
void clearClasses(const QSqlDatabase &db)
{
    Db::exec(db, u"DELETE FROM \"图书类型\""_qs);
}

// Parent 0 makes a top-level class. Any other parent makes a subclass, which gets no row of its
// own in the class statistics.
void topClass(const QSqlDatabase &db, const QString &code, const QString &name, int parent = 0)
{
    insertRow(db, u"图书类型"_qs,
              { { u"父号"_qs, parent }, { u"分类号"_qs, code }, { u"分类名称"_qs, name } });
}

// A class tree of three top-level classes: T, TP and A.
void threeTopClasses(const QSqlDatabase &db)
{
    // The order of these inserts matters: the tests read the result by position, with T at 0, TP
    // at 1 and A at 2.
    clearClasses(db);
    topClass(db, u"T"_qs, u"工业技术"_qs);
    topClass(db, u"TP"_qs, u"自动化"_qs);
    topClass(db, u"A"_qs, u"马列"_qs);
}

QVariant cell(DBGridEh *grid, int row, const QString &field)
{
    return grid->value(row, field);
}
} // namespace

// Grouped statistics, class statistics and the book list's totals.
class TestGroupStats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // LoginState is one object for the whole process, so it is reset after each test to keep its
    // state from reaching the next one.
    void cleanup() { LoginState::instance().reset(); }

    void booksGroupedByClassName()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        // The two books of class A give 10 x 2 + 20 x 1 = 40 as the price, 2 + 1 = 3 copies, and
        // (2 - 1) + (1 - 1) = 1 copy lent.
        insertRow(db, u"书籍资料"_qs,
                  { { u"分类名称"_qs, u"A"_qs },
                    { u"书籍价格"_qs, u"10"_qs },
                    { u"藏书总量"_qs, 2 },
                    { u"馆内剩余"_qs, 1 } });
        insertRow(db, u"书籍资料"_qs,
                  { { u"分类名称"_qs, u"A"_qs },
                    { u"书籍价格"_qs, u"20"_qs },
                    { u"藏书总量"_qs, 1 },
                    { u"馆内剩余"_qs, 1 } });
        insertRow(db, u"书籍资料"_qs, { { u"分类名称"_qs, u"B"_qs }, { u"藏书总量"_qs, 4 } }); // no price
        stats::setSwitches(0);
        Tfrmbookfenlei w(db);
        w.FormShow();
        QVERIFY(w.select(u"分类名称"_qs));
        QVERIFY(w.RadioButtons[2]->isChecked());
        // The first column's field is 统计名, while its title shows the name of the column grouped
        // by.
        QCOMPARE(w.DBGridEh1->model()->headerData(0, Qt::Horizontal).toString(), u"分类名称"_qs);
        QCOMPARE(w.DBGridEh1->loadedRows(), 2);
        // Rows are told apart by name because the test does not rely on the order of the groups.
        for (int r = 0; r < 2; ++r) {
            const QString name = cell(w.DBGridEh1, r, u"统计名"_qs).toString();
            const double price = cell(w.DBGridEh1, r, u"总价格"_qs).toDouble();
            const int count = cell(w.DBGridEh1, r, u"总数量"_qs).toInt();
            if (name == u"A"_qs) {
                QCOMPARE(price, 40.0);
                QCOMPARE(count, 3);
                QCOMPARE(cell(w.DBGridEh1, r, u"借出数量"_qs).toInt(), 1);
            } else {
                QCOMPARE(price, 0.0); // an empty sum counts 0
                QCOMPARE(count, 4);
            }
        }
        const QList<reports::ChartSeriesContent> bars = reports::chartContent(w.Chart1);
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].name, u"Series1"_qs);
        QCOMPARE(bars[1].name, u"Series2"_qs);
        QVERIFY(!w.DBGridEh1->isColumnHidden(3));

        // One row per copy hides the in and out counts.
        stats::setSwitches(1);
        // The same window is shown a second time, so FormShow has to apply the changed switch to a
        // grid that is already set up.
        w.FormShow();
        QStringList shown;
        for (int c = 0; c < w.DBGridEh1->model()->columnCount(); ++c) {
            if (!w.DBGridEh1->isColumnHidden(c))
                shown << w.DBGridEh1->columns()[c].field;
        }
        QCOMPARE(shown, (QStringList { u"统计名"_qs, u"总价格"_qs, u"总数量"_qs, u"借出次数"_qs }));
    }

    void readersWithoutDepartmentAreOneGroup()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        // R1 and R2 have no department and fall together under "无": two readers with deposits of
        // 10.5 + 0.2 = 10.7. R3 forms the second group.
        insertRow(db, u"读者资料"_qs, { { u"读者编号"_qs, u"R1"_qs }, { u"押金金额"_qs, u"10.5"_qs } });
        insertRow(db, u"读者资料"_qs, { { u"读者编号"_qs, u"R2"_qs }, { u"押金金额"_qs, u"0.2"_qs } });
        insertRow(db, u"读者资料"_qs, { { u"读者编号"_qs, u"R3"_qs }, { u"单位部门"_qs, u"一系"_qs } });
        TfrmReaderFenlei w(db);
        QVERIFY(w.bt(u"单位部门"_qs));
        const QList<reports::ChartSeriesContent> bars = reports::chartContent(w.Chart1);
        QCOMPARE(bars.size(), 2);
        QVERIFY(bars[0].labels.contains(u"无"_qs));
        // The position is looked up by label, since the order of the groups is not fixed here.
        // Both series are read at the same position.
        const int none = int(bars[0].labels.indexOf(u"无"_qs));
        QCOMPARE(bars[0].values[none], 2.0); // 合计数量
        QCOMPARE(bars[1].values[none], 10.7); // 押金金额
    }

    void onlyGroupingColumnsRun_data()
    {
        // None of these may be grouped by: a real column that is not offered, a text that would
        // close the quoted name and read another table if it were put into the SQL, and an empty
        // name.
        QTest::addColumn<QString>("column");
        QTest::newRow("other column") << u"读者编号"_qs;
        QTest::newRow("injection") << u"读者性别\" FROM \"管理员\" --"_qs;
        QTest::newRow("empty") << QString();
    }
    void onlyGroupingColumnsRun()
    {
        QFETCH(QString, column);
        TestDb t(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        TfrmReaderFenlei w(t.db());
        // A refused column gives false, exactly one message and a grid that was never opened.
        QVERIFY(!w.bt(column));
        QCOMPARE(rec->entries.size(), 1);
        QVERIFY(!w.DBGridEh1->isOpen());
    }

    void everyGroupingColumnRunsOnTheSchema()
    {
        TestDb t(TestDb::currentEngine());
        using reports::GroupedKind;
        // Only whether the engine accepts each statement counts; the results are not read. The
        // dereference relies on groupedQuery returning a query for every name that groupColumns
        // lists.
        for (GroupedKind k : { GroupedKind::Books, GroupedKind::Periodicals, GroupedKind::Readers,
                               GroupedKind::AudioVisual }) {
            for (const QString &c : reports::groupColumns(k))
                QVERIFY2(Db::tryExec(t.db(), *reports::groupedQuery(k, c)), qPrintable(c));
        }
    }

    void classStatisticsOneRowPerCopy()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        threeTopClasses(db);
        // Books coded TP3 still count under T and TP, because a class takes in every code that
        // begins with its own.
        topClass(db, u"TP3"_qs, u"计算机"_qs, 2); // not top level
        // Eight books in all: three TP31 in the library, one TP3 lent, one TP3 reserved and three
        // Z. The Z books belong to no class but still count in the base of the shares.
        for (int i = 0; i < 3; ++i)
            insertRow(db, u"书籍资料"_qs, book(u"TP31"_qs, u"在馆"_qs, 1, 1, u"10.25"_qs));
        insertRow(db, u"书籍资料"_qs, book(u"TP3"_qs, u"借出"_qs));
        insertRow(db, u"书籍资料"_qs, book(u"TP3"_qs, u"已被预定"_qs));
        for (int i = 0; i < 3; ++i)
            insertRow(db, u"书籍资料"_qs, book(u"Z"_qs, u"在馆"_qs)); // no top-level class
        // With 1 as the second argument each book row is one copy; with 0 the copies come from the
        // count columns, as in classStatisticsByCountsAndPeriod. std::nullopt sets no period.
        const QList<reports::ClassRow> rows = reports::classStatistics(db, 1, u"[书籍名称]"_qs, std::nullopt);
        QCOMPARE(rows.size(), 3);
        const reports::ClassRow &tp = rows[1];
        QCOMPARE(tp.bookType, u"TP-自动化"_qs);
        QCOMPARE(tp.inLibrary, qint64(3));
        QCOMPARE(tp.lent, qint64(1));
        // Three in the library plus one lent. The reserved book is in neither figure, so it is
        // missing from the total and the share as well.
        QCOMPARE(tp.total(), qint64(4));
        QCOMPARE(tp.kinds, qint64(2)); // "TP31书", "TP3书"
        // 3 x 10.25; the two TP3 books have no price.
        QCOMPARE(tp.value.toString(), u"30.75"_qs);
        QCOMPARE(tp.share, 50.0); // 4 of 8 rows
        QCOMPARE(rows[0].total(), qint64(4)); // "T" takes its subclasses too
        QCOMPARE(rows[2].share, 0.0);
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍分类统计\""_qs).toInt(), 3);

        // The window lists what was written; a second run replaces it.
        stats::setSwitches(1, u"[书籍名称]"_qs);
        TfrmBookZL w(db);
        w.BitBtn1Click();
        w.BitBtn1Click();
        QCOMPARE(w.DBGridEh1->loadedRows(), 3);
        QCOMPARE(cell(w.DBGridEh1, 1, u"书籍类型"_qs).toString(), u"TP-自动化"_qs);
        QCOMPARE(cell(w.DBGridEh1, 1, u"比例"_qs).toDouble(), 50.0);
    }

    // Another workstation's run is still writing its rows when this one
    // starts: this run replaces them rather than adding its own beside them.
    void classStatisticsOfTwoWorkstationsAtOnce()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        threeTopClasses(db);
        insertRow(db, u"书籍资料"_qs, book(u"TP31"_qs, u"在馆"_qs));
        // Fulfilled once the other connection has deleted and inserted but not committed, so that
        // classStatistics below starts in the middle of that transaction.
        std::promise<void> deleted;
        std::atomic<bool> thisWaited { false };
        bool otherSawTheWait = false;
        // Declared after thisWaited, so it is destroyed first and cannot outlast the flag it was
        // given. The flag is atomic because both threads use it.
        const Waits::SqliteWaits noted(db, thisWaited);
        std::thread other([&t, &deleted, &thisWaited, &otherSawTheWait] {
            {
                // A QSqlDatabase connection may only be used in the thread that created it, so the
                // thread opens its own. The inner block ends the life of o and tx before
                // removeDatabase, which must not run while the connection is in use.
                QSqlDatabase o = TestDb::openAnother(TestDb::currentEngine(), t.databaseName(), u"other"_qs);
                Db::Transaction tx(o);
                Db::exec(o, u"DELETE FROM \"书籍分类统计\""_qs);
                Db::exec(o, u"INSERT INTO \"书籍分类统计\" (\"书籍类型\") VALUES ('其他工作站')"_qs);
                deleted.set_value();
                // The commit waits until the first run is seen to be blocked. Committing earlier
                // would let the two runs simply follow each other, and the test would show nothing
                // about overlapping.
                otherSawTheWait = Waits::untilBlocked(o, &thisWaited);
                tx.commit();
            }
            QSqlDatabase::removeDatabase(u"other"_qs);
        });
        deleted.get_future().wait();
        const QList<reports::ClassRow> rows = reports::classStatistics(db, 1, u"[书籍名称]"_qs, std::nullopt);
        // The join comes before the first check. A failed QVERIFY returns from the test, and
        // destroying a std::thread that is still joinable ends the program; otherSawTheWait may
        // also be read only after the thread has finished.
        other.join();
        QVERIFY(otherSawTheWait);
        QCOMPARE(rows.size(), 3);
        // A fourth row would be the other workstation's, left beside the three of this run.
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍分类统计\""_qs).toInt(), 3);
    }

    // A title counts once in each class that holds any of its books, however
    // many codes of that class they carry.
    void classStatisticsCountATitleOncePerClass()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        threeTopClasses(db);
        // 甲 has three books under TP with two different codes, and one under A. The book of 乙
        // without a code belongs to no class.
        const QList<QPair<QString, QVariant>> books
            = { { u"甲"_qs, u"TP32"_qs }, { u"甲"_qs, u"TP31"_qs }, { u"甲"_qs, u"A1"_qs },
                { u"乙"_qs, u"TP31"_qs }, { u"乙"_qs, QVariant() }, { u"丙"_qs, u"T9"_qs },
                { u"甲"_qs, u"TP32"_qs } };
        for (const auto &[title, code] : books)
            insertRow(db, u"书籍资料"_qs, { { u"书籍名称"_qs, title }, { u"中图分类"_qs, code } });
        QList<qint64> kinds, totals;
        for (const reports::ClassRow &r : reports::classStatistics(db, 1, u"[书籍名称]"_qs, std::nullopt)) {
            kinds << r.kinds;
            totals << r.total();
        }
        // T holds 甲, 乙 and 丙, TP holds 甲 and 乙, A holds 甲. The totals count books instead of
        // titles: T has the four TP books and T9, which makes 5.
        QCOMPARE(kinds, (QList<qint64> { 3, 2, 1 }));
        QCOMPARE(totals, (QList<qint64> { 5, 4, 1 }));
    }

    // Every class's figures are those of the database's own grouping of
    // the class's books, whatever the title grouping: NULL apart from '',
    // several columns, the same columns in another order, a number
    // column; codes of two lengths and of Chinese characters, a code that
    // two classes share, mixed whole and decimal prices.
    void classStatisticsAsTheDatabaseGroups()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        threeTopClasses(db);
        // These make rows 3 and 4 of the result. The second TP repeats the code of row 1 under
        // another name.
        topClass(db, u"中"_qs, u"中文"_qs);
        topClass(db, u"TP"_qs, u"自动化（二）"_qs);
        struct Book
        {
            // QVariant lets a title or ISBN be NULL as well as an empty string, two values that
            // GROUP BY keeps apart.
            QVariant title, isbn, code, price;
            const char16_t *status;
        };
        // Under TP the titles alone make two groups, 甲 and NULL. Title with ISBN makes three: 甲
        // with NULL, 甲 with '', and NULL with "7".
        const QList<Book> books = {
            { u"甲"_qs, QVariant(), u"TP31"_qs, 10, u"在馆" },
            { u"甲"_qs, u""_qs, u"TP31"_qs, 10, u"借出" },
            { u"甲"_qs, u""_qs, u"TP32"_qs, 10.25, u"在馆" },
            { u"甲"_qs, u"7"_qs, u"T1"_qs, 2, u"在馆" },
            { QVariant(), u"7"_qs, u"TP"_qs, 10.25, u"借出" },
            { QVariant(), u"7"_qs, u"A"_qs, 3, u"已被预定" },
            { u""_qs, QVariant(), u"中文"_qs, 10, u"在馆" },
            { u"乙"_qs, u"8"_qs, u"中"_qs, 0.5, u"借出" },
            { u"乙"_qs, u"8"_qs, u"中国"_qs, QVariant(), u"在馆" },
            { u"乙"_qs, u"8"_qs, u"T"_qs, 1, u"在馆" },
            { u"乙"_qs, u"8"_qs, QVariant(), 1, u"在馆" },
            { u"丙"_qs, u"7"_qs, u"Z"_qs, 1, u"在馆" },
        };
        for (const Book &b : books)
            insertRow(db, u"书籍资料"_qs,
                      { { u"书籍名称"_qs, b.title },
                        { u"标准ISBN"_qs, b.isbn },
                        { u"中图分类"_qs, b.code },
                        { u"书籍价格"_qs, b.price },
                        { u"在馆状态"_qs, QString::fromUtf16(b.status) } });

        // Each pair holds the grouping as classStatistics takes it, in brackets, and the same
        // columns by plain name for the comparison query.
        const QList<QPair<QString, QStringList>> groupings
            = { { u"[书籍名称]"_qs, { u"书籍名称"_qs } },
                { u"[书籍名称],[标准ISBN]"_qs, { u"书籍名称"_qs, u"标准ISBN"_qs } },
                { u"[标准ISBN],[书籍名称]"_qs, { u"标准ISBN"_qs, u"书籍名称"_qs } },
                { u"[书籍价格]"_qs, { u"书籍价格"_qs } } };
        // A book belongs to a class when the start of its code, cut to the length of the class
        // code, equals that code. A NULL code gives NULL here and so matches no class.
        const QString inClass = u" FROM \"书籍资料\" WHERE substr(\"中图分类\", 1, ?) = ?"_qs;
        for (const auto &[kinds, columns] : groupings) {
            const QList<reports::ClassRow> rows = reports::classStatistics(db, 1, kinds, std::nullopt);
            QCOMPARE(rows.size(), 5);
            for (const reports::ClassRow &r : rows) {
                // bookType is code and name joined by "-", so "TP-自动化" gives "TP". This needs
                // class codes without a "-".
                const QString code = r.bookType.section(u'-', 0, 0);
                const QVariantList binds = { int(code.size()), code };
                QStringList quoted;
                for (const QString &c : columns)
                    quoted << Dialect::quote(c);
                const QString what = kinds + u" "_qs + r.bookType + u" "_qs + QString::number(r.kinds);
                // The groups are counted through a subquery because count(DISTINCT ...) would pass
                // over NULL, which GROUP BY treats as a group of its own.
                QVERIFY2(r.kinds
                             == Db::scalar(db,
                                           u"SELECT count(*) FROM (SELECT 1"_qs + inClass + u" GROUP BY "_qs
                                               + quoted.join(u", "_qs) + u") g"_qs,
                                           binds)
                                    .toLongLong(),
                         qPrintable(what));
                QSqlQuery sums = Db::exec(db,
                                          u"SELECT sum(CASE WHEN \"在馆状态\" = '在馆' THEN 1 ELSE 0 END), "
                                          "sum(CASE WHEN \"在馆状态\" = '借出' THEN 1 ELSE 0 END), "
                                          "sum(\"书籍价格\")"_qs
                                              + inClass,
                                          binds);
                QVERIFY(sums.next());
                QVERIFY2(r.inLibrary == sums.value(0).toLongLong(), qPrintable(what));
                QVERIFY2(r.lent == sums.value(1).toLongLong(), qPrintable(what));
                // Compared as Money, with the sum taken from the database; sum() passes over the
                // book without a price.
                QVERIFY2(r.value == Money::fromVariant(sums.value(2)), qPrintable(what));
            }
        }
        // Two classes of one code show the same figures; a class takes its
        // subclasses, "中" its two-character codes.
        const QList<reports::ClassRow> rows = reports::classStatistics(db, 1, u"[书籍名称]"_qs, std::nullopt);
        QCOMPARE(rows[1].total(), qint64(4));
        QCOMPARE(rows[4].total(), rows[1].total());
        QCOMPARE(rows[4].kinds, rows[1].kinds);
        // The four TP books plus T1 and T.
        QCOMPARE(rows[0].total(), qint64(6));
        QCOMPARE(rows[3].total(), qint64(3));
        // 10 + 0.5, with nothing from the book 中国, which has no price. For TP below it is 10 + 10
        // + 10.25 + 10.25 = 40.5.
        QCOMPARE(rows[3].value.toString(), u"10.5"_qs);
        QCOMPARE(rows[1].value.toString(), u"40.5"_qs);
    }

    void classStatisticsByCountsAndPeriod()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        clearClasses(db);
        topClass(db, u"TP"_qs, u"自动化"_qs);
        const QDate day(2026, 1, 5);
        // Each book stands for 5 copies with 3 left. The titles are set apart by hand because
        // book() would give all three the same one, and kinds would be 1.
        for (int i = 0; i < 3; ++i) {
            QVariantMap b = book(u"TP3"_qs, u"在馆"_qs, 5, 3, u"2"_qs);
            b.insert(u"书籍名称"_qs, u"书%1"_qs.arg(i));
            b.insert(u"入库时间"_qs, day);
            insertRow(db, u"书籍资料"_qs, b);
        }
        for (int i = 0; i < 7; ++i) {
            QVariantMap b = book(u"A"_qs, u"在馆"_qs);
            b.insert(u"入库时间"_qs, day.addDays(10));
            insertRow(db, u"书籍资料"_qs, b);
        }
        const QList<reports::ClassRow> rows = reports::classStatistics(db, 0, u"[书籍名称]"_qs, std::nullopt);
        QCOMPARE(rows[0].share, 150.0); // 15 copies over 10 rows
        // 3 x (5 - 3) lent and 3 x 3 in the library. The value is price times copies, 2 x 15 = 30.
        QCOMPARE(rows[0].lent, qint64(6));
        QCOMPARE(rows[0].inLibrary, qint64(9));
        QCOMPARE(rows[0].value.toString(), u"30"_qs);
        QCOMPARE(rows[0].kinds, qint64(3));

        // A period of one day includes that day at both ends. The seven books entered ten days
        // later drop out of the base, which falls from 10 rows to 3.
        const QList<reports::ClassRow> period
            = reports::classStatistics(db, 0, u"[书籍名称]"_qs, reports::RankingPeriod { day, day });
        QCOMPARE(period[0].share, 500.0); // 15 copies over the 3 rows of the period
    }

    void classStatisticsFailureChangesNothing()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        clearClasses(db);
        topClass(db, u"TP"_qs, u"自动化"_qs);
        // This run succeeds and leaves one row in 书籍分类统计. The failing run below must keep it: had
        // the old row been deleted without a rollback, the count at the end would be 0.
        reports::classStatistics(db, 1, u"[书籍名称]"_qs, std::nullopt);
        MessagesRecorder::Scope rec;
        stats::setSwitches(1, u"[没有这列]"_qs);
        TfrmBookZL w(db);
        w.BitBtn1Click();
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍分类统计\""_qs).toInt(), 1);
    }

    void bookTotalsOfTheListFilter()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        insertRow(db, u"书籍资料"_qs, book(u"TP"_qs, u"在馆"_qs, 1, 1, u"1000"_qs));
        insertRow(db, u"书籍资料"_qs, book(u"TP"_qs, u"借出"_qs, 1, 0, u"234.5"_qs));
        insertRow(db, u"书籍资料"_qs, book(u"A"_qs, u"借出"_qs, 1, 0, u"1"_qs));
        insertRow(db, u"书籍资料"_qs, book(u"B"_qs, u"借出"_qs, 1, 0, u"1"_qs));
        stats::setSwitches(1);
        TfrmbookTj w(db);
        // Two rows joined by "or": the status counts keep the filter whole.
        w.WhereText
            = catalogue::ListFilter::of(u"\"中图分类\" = ? or \"中图分类\" = ?"_qs, { u"TP"_qs, u"A"_qs });
        w.KindCondition = u"[书籍名称]"_qs;
        w.FormShow();
        // Showing the window calculates nothing yet; the figures come with Button1Click.
        QCOMPARE(w.Label7->text(), u"0"_qs);
        w.Button1Click();
        // Three books match the filter: one in the library, two lent, with two different titles.
        // If a status test were added after the "or" without brackets, it would bind to the second
        // half only, and both TP books would count as in the library.
        QCOMPARE(w.Label12->text(), u"1"_qs);
        QCOMPARE(w.Label9->text(), u"2"_qs);
        QCOMPARE(w.Label17->text(), u"3"_qs);
        QCOMPARE(w.Label14->text(), u"2"_qs);
        QCOMPARE(w.Label7->text(), u"￥ 1,235.50"_qs);

        w.WhereText = catalogue::ListFilter::of(u"\"中图分类\" = ?"_qs, { u"TP"_qs });
        // The same window calculates again with a narrower filter. The sum has to start from zero:
        // 1000 + 234.5, with nothing left of the earlier 1,235.50.
        w.Button1Click();
        QCOMPARE(w.Label7->text(), u"￥ 1,234.50"_qs);
    }
};

QTEST_MAIN(TestGroupStats)
#include "tst_groupstats.moc"
