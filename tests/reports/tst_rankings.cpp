/*
 * Builds small libraries of books, readers, periodicals and return records, and checks the
 * rankings made from them. Some tests drive a ranking window as a user would, through the N field,
 * the period buttons and Button1, and read back its chart and grid; others run the SQL of
 * reports::rankingQuery and compare the rows with a fixed list or with a plain grouping by the
 * database. All-time rankings add up the counters stored on books and readers, while rankings by
 * period count rows of the return tables, so the test data keeps the two apart wherever they could
 * be confused. The clock is fixed before each test and reset after it, because the windows are
 * used with their own default dates in several places.
 */
#include <QtTest>
#include <algorithm>
#include <limits>

#include "MessagesRecorder.h"
#include "StatsFixture.h"
#include "TestDb.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/DBGridEh.h"
#include "core/reportengine/ReportEngine.h"
#include "reports/statistics/StatCharts.h"
#include "reports/statistics/sortDlg.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

using fixture::insertRow;

namespace {
// The day the tests run on. Return dates are given as offsets from it, so moving it is harmless to
// them, but the printout check in topNOfAllTimeCounters spells the same date out as text.
const QDate kToday(2026, 3, 10);

// Reads the rows the grid has loaded so far and fetches no more. A NULL comes out as an empty
// string, so a caller cannot tell the two apart here.
QStringList gridColumn(DBGridEh *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->loadedRows(); ++r)
        out << grid->value(r, field).toString();
    return out;
}

// Type and department are variants so that a test can pass a NULL one. The count goes into the
// reader's all-time counter and adds no return records, which leaves a test free to let the two
// disagree.
void reader(const QSqlDatabase &db, const QString &no, const QString &name, const QVariant &type,
            const QVariant &dep, int count)
{
    insertRow(db, u"读者资料"_qs,
              { { u"读者编号"_qs, no },
                { u"读者姓名"_qs, name },
                { u"读者类型"_qs, type },
                { u"单位部门"_qs, dep },
                { u"借阅次数"_qs, count } });
}

// A title of 9,000 bytes that does not compress: longer than a B-tree entry
// may be, so no index of titles could hold it.
QString longTitle(char16_t first)
{
    QString t;
    // The step 7919 has no common factor with 20000, so none of the 3,000 characters repeats: the
    // offsets run 0, 7919, 15838, then 23757 - 20000 = 3757. Starting from 一 (U+4E00) the
    // characters stay below U+9C20, where each takes three bytes in UTF-8, which gives the 9,000
    // bytes.
    for (int i = 0; i < 3000; ++i)
        t += QChar(char16_t(first + (i * 7919) % 20000));
    return t;
}

// Adds the return record alone: the counter of the book and that of the reader stay as they were.
// Several tests pass a reader number or a book ID that has no row of its own, so the insert must
// not depend on one.
void bookReturn(const QSqlDatabase &db, const QString &readerNo, int bookId, const QDate &day)
{
    insertRow(db, u"书籍归还清单"_qs,
              { { u"读者索引"_qs, readerNo }, { u"书籍索引"_qs, bookId }, { u"归还日期"_qs, day } });
}
} // namespace

// The five lending rankings: N, all time and by period, chart and grid.
class TestRankings : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data to Qt Test: each test function runs once per row, and
    // one with a _data function of its own runs for each pairing of the two.
    void initTestCase_data() { TestDb::addEngineRows(); }
    // Must come before a window is made or shown, since the tests that leave the date fields alone
    // expect a default period that holds kToday but not the day five days earlier.
    void init() { Clock::setNow(QDateTime(kToday, QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    void topNOfAllTimeCounters()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        // Three copies of one title add up to one bar.
        for (int n : { 2, 0, 5 })
            insertRow(db, u"书籍资料"_qs, { { u"书籍名称"_qs, u"甲"_qs }, { u"借出次数"_qs, n } });
        insertRow(db, u"书籍资料"_qs, { { u"书籍名称"_qs, u"乙"_qs }, { u"借出次数"_qs, 5 } });
        insertRow(db, u"书籍资料"_qs, { { u"书籍名称"_qs, u"丙"_qs }, { u"借出次数"_qs, 3 } });
        TfrmBookSort w(db);
        w.FormShow();
        w.Edit1->setText(u"2"_qs);
        // The handler is called directly and the chart and grid are read straight after it, with
        // no event loop in between, so the ranking has to be complete when the call returns.
        w.Button1Click();
        const QList<reports::ChartSeriesContent> chart = reports::chartContent(w.Chart1);
        QCOMPARE(chart.size(), 1);
        QCOMPARE(chart[0].labels, (QStringList { u"甲"_qs, u"乙"_qs }));
        QCOMPARE(chart[0].values, (QList<double> { 7, 5 }));
        QCOMPARE(gridColumn(w.DBGridEh1, u"借出次数"_qs), (QStringList { u"7"_qs, u"5"_qs }));
        // The footer adds up the ranked rows only: 7 + 5 = 12. With 丙, which N 2 cuts off, it
        // would be 15.
        QCOMPARE(w.DBGridEh1->footerText(1), u"12"_qs);

        // The chart printout: title, date and the chart view.
        const PreparedReport r = ReportEngine::prepare(ReportEngine::windowLayout(u"TfrmBookSort"_qs),
                                                       ReportData(), w.frReport1BeforePrint());
        QVERIFY(r.pageTexts(0).join(QLatin1Char('|')).contains(u"书籍借阅排行榜"_qs));
        QVERIFY(r.pageTexts(0).join(QLatin1Char('|')).contains(u"2026-03-10"_qs));
    }

    // The all-time top N over counters that make groups small and large
    // sums: many small counters adding up, a negative one, ties at the cut,
    // groups of no counter.
    void allTimeTopNOfEveryCounterShape()
    {
        struct Case
        {
            const char *name;
            QList<QPair<QString, QVariant>> books; // title, 借出次数
            int n;
            QStringList top; // "count title"
        };
        const QVariant none;
        const QString longOne = longTitle(u'一');
        // In the first case A wins with 5 x 2 = 10 although each of its counters is below those of
        // B and C, so a query that picked the largest single counters before grouping would lose
        // it. In the second, 9 - 9 = 0 puts A behind B. In the third, A (3 + 2), C and D all reach
        // 5 and the title decides, so N 2 drops D. In the fourth, the sums of A and B are NULL:
        // they rank after the 1 of C, and A comes before B by title.
        const QList<Case> cases = {
            { "small counters add up",
              { { u"A"_qs, 2 },
                { u"A"_qs, 2 },
                { u"A"_qs, 2 },
                { u"A"_qs, 2 },
                { u"A"_qs, 2 },
                { u"B"_qs, 9 },
                { u"C"_qs, 8 },
                { u"D"_qs, 1 } },
              2,
              { u"10 A"_qs, u"9 B"_qs } },
            { "a negative counter", { { u"A"_qs, 9 }, { u"A"_qs, -9 }, { u"B"_qs, 5 } }, 1, { u"5 B"_qs } },
            { "ties at the cut",
              { { u"D"_qs, 5 }, { u"C"_qs, 5 }, { u"A"_qs, 3 }, { u"A"_qs, 2 }, { u"B"_qs, 4 } },
              2,
              { u"5 A"_qs, u"5 C"_qs } },
            { "no counter",
              { { u"B"_qs, none }, { u"A"_qs, none }, { u"C"_qs, 1 } },
              2,
              { u"1 C"_qs, u"NULL A"_qs } },
            { "titles too long for an index entry",
              { { longOne, 3 }, { u"A"_qs, 5 }, { longOne, 4 }, { u"B"_qs, 6 } },
              3,
              { u"7 "_qs + longOne, u"6 B"_qs, u"5 A"_qs } },
        };
        for (const Case &c : cases) {
            TestDb t(TestDb::currentEngine());
            const QSqlDatabase db = t.db();
            for (const auto &[title, count] : c.books)
                insertRow(db, u"书籍资料"_qs, { { u"书籍名称"_qs, title }, { u"借出次数"_qs, count } });
            // Runs the ranking and writes each row as "figure title", the form of Case::top. No
            // period means all time. A NULL sum is spelled out because toString() would turn it
            // into an empty string.
            auto topOf = [&](const std::optional<reports::RankingPeriod> &period) {
                const catalogue::BoundSql s
                    = reports::rankingQuery(db, reports::RankingKind::Books, c.n, period);
                QSqlQuery r = Db::exec(db, s.sql, s.binds);
                QStringList top;
                while (r.next())
                    top << (r.value(0).isNull() ? u"NULL"_qs : r.value(0).toString()) + u' '
                            + r.value(1).toString();
                return top;
            };
            QStringList top = topOf(std::nullopt);
            QVERIFY2(top == c.top, qPrintable(QLatin1String(c.name) + u": "_qs + top.join(u", "_qs)));
            // A period whose returns are those counters ranks the same.
            if (std::any_of(c.books.cbegin(), c.books.cend(),
                            [](const auto &b) { return b.second.toInt() <= 0; }))
                continue;
            QList<QPair<int, int>> counters; // read first: a forward read ends with the next statement
            for (QSqlQuery ids = Db::exec(db, u"SELECT \"ID\", \"借出次数\" FROM \"书籍资料\""_qs);
                 ids.next();)
                counters.append({ ids.value(0).toInt(), ids.value(1).toInt() });
            // Turns each counter into that many return records, spread over kToday and the two
            // days before it: a counter of 5 gives the offsets 0, 1, 2, 0, 1. Records therefore
            // fall on both end days of the period asked for below, and leaving out either end
            // would lower the figures. Counters that are negative, zero or NULL cannot be rebuilt
            // this way, which is why cases holding one have been skipped by now.
            for (const auto &[id, count] : counters)
                for (int i = 0; i < count; ++i)
                    bookReturn(db, u"R1"_qs, id, kToday.addDays(-(i % 3)));
            top = topOf(reports::RankingPeriod { kToday.addDays(-2), kToday });
            QVERIFY2(top == c.top,
                     qPrintable(QLatin1String(c.name) + u", a period: "_qs + top.join(u", "_qs)));
        }
    }

    // The book ranking, all time and by period, against the database's own
    // GROUP BY ... ORDER BY ... LIMIT over the whole catalogue, for every N
    // up to past the number of groups: the same rows, figures and order.
    void bookRankingIsThePlainGroupingsTopN()
    {
        // The order matters: it is the order in which the ranking returns these columns after its
        // figure, and the order in which it breaks ties. The rows in the cases below are read by
        // the same positions, with the counter at index 6.
        const QStringList columns = { u"书籍名称"_qs, u"标准ISBN"_qs, u"作者信息"_qs,
                                      u"中图分类"_qs, u"分类名称"_qs, u"出版社名"_qs };
        const QVariant N; // NULL
        struct Case
        {
            const char *name;
            QList<QVariantList> books; // the six columns in the ranking's order, then 借出次数
        };
        const QString longOne = longTitle(u'一');
        const QString longTwo = longTitle(u'丁');
        // In the second case three groups of T stand at 4, since the row counting 0 joins the
        // group a, x, b. The right order is a x b, then a y a, then b x a; comparing 出版社名 first
        // would bring b x a ahead of a x b. In the fourth case the sums rank E 1, C 0, D -1, A 5 -
        // 7 = -2 and B NULL last, but by period A leads with 5 returns, E follows with 1, and B, C
        // and D have no row at all.
        const QList<Case> cases = {
            { "NULLs and empty texts",
              { { N, N, N, N, N, N, 3 },
                { u""_qs, N, N, N, N, N, 3 },
                { u"A"_qs, N, N, N, N, N, 3 },
                { u"A"_qs, u""_qs, N, N, N, N, 3 },
                { u"A"_qs, u""_qs, N, N, N, N, N },
                { u"A"_qs, u""_qs, u""_qs, N, N, N, 1 } } },
            // The ranking breaks ties by 中图分类 before 分类名称 and 出版社名.
            { "ties broken in the ranking's column order",
              { { u"T"_qs, u"1"_qs, u"W"_qs, u"b"_qs, u"x"_qs, u"a"_qs, 4 },
                { u"T"_qs, u"1"_qs, u"W"_qs, u"a"_qs, u"y"_qs, u"a"_qs, 4 },
                { u"T"_qs, u"1"_qs, u"W"_qs, u"a"_qs, u"x"_qs, u"b"_qs, 4 },
                { u"T"_qs, u"1"_qs, u"W"_qs, u"a"_qs, u"x"_qs, u"b"_qs, 0 },
                { u"S"_qs, u"1"_qs, u"W"_qs, u"a"_qs, u"x"_qs, u"b"_qs, 1 } } },
            { "texts by their bytes, a prefix first",
              { { u"ab"_qs, N, N, N, N, N, 2 },
                { u"abc"_qs, N, N, N, N, N, 2 },
                { u"abc"_qs, N, N, N, N, N, 2 }, // a blob on SQLite: a group of its own
                { u"ab "_qs, N, N, N, N, N, 2 },
                { u"é"_qs, N, N, N, N, N, 2 },
                { u"中"_qs, N, N, N, N, N, 2 },
                { u"z"_qs, N, N, N, N, N, 1 },
                { u"z"_qs, N, N, N, N, N, 1 } } },
            { "negative, zero and NULL sums",
              { { u"A"_qs, N, N, N, N, N, 5 },
                { u"A"_qs, N, N, N, N, N, -7 },
                { u"B"_qs, N, N, N, N, N, N },
                { u"C"_qs, N, N, N, N, N, 0 },
                { u"D"_qs, N, N, N, N, N, -1 },
                { u"E"_qs, N, N, N, N, N, 1 } } },
            { "titles too long for an index entry beside short ones",
              { { longOne, N, N, N, N, N, 2 },
                { u"A"_qs, N, N, N, N, N, 5 },
                { longOne, N, N, N, N, N, 3 },
                { longTwo, N, N, N, N, N, 5 },
                { longTwo, u"1"_qs, N, N, N, N, 4 } } },
        };
        // The quotes keep a NULL apart from a text that reads NULL, and make a trailing blank
        // count in the comparison, as in "ab" and "ab ".
        const auto text
            = [](const QVariant &v) { return v.isNull() ? u"NULL"_qs : u'"' + v.toString() + u'"'; };
        const auto rowsOf = [&](const QSqlDatabase &db, const QString &sql, const QVariantList &binds) {
            QStringList out;
            QSqlQuery r = Db::exec(db, sql, binds);
            while (r.next()) {
                QStringList row;
                for (int c = 0; c < 7; ++c)
                    row << text(r.value(c));
                out << row.join(u' ');
            }
            return out;
        };
        QStringList quoted;
        // The alias c is part of each name, so the statements these columns go into must call the
        // book table c.
        for (const QString &c : columns)
            quoted << u"c."_qs + Dialect::quote(c);
        const QString shown = quoted.join(u", "_qs);
        // Position 1 is the figure and 2 to 7 are the six columns, so a select put before this
        // text must list them in that order. NULLS LAST is needed because PostgreSQL otherwise
        // puts NULLs first in a descending order, where SQLite puts them last. The bound N is the
        // last parameter.
        const QString plain
            = u" GROUP BY 2, 3, 4, 5, 6, 7 ORDER BY 1 DESC NULLS LAST, 2, 3, 4, 5, 6, 7 LIMIT ?"_qs;
        for (const Case &c : cases) {
            TestDb t(TestDb::currentEngine());
            const QSqlDatabase db = t.db();
            const bool sqlite = Dialect::of(db).isSqlite();
            QList<int> returns; // per book, in ID order
            for (const QVariantList &b : c.books) {
                QVariantMap row { { u"借出次数"_qs, b[6] } };
                for (int i = 0; i < columns.size(); ++i)
                    row.insert(columns[i], b[i]);
                insertRow(db, u"书籍资料"_qs, row);
                // A book cannot be returned fewer than 0 times, so a counter of -7 gives 0
                // returns, and so does a NULL one, which toInt() reads as 0.
                returns << std::max(b[6].toInt(), 0);
            }
            // Of the two rows titled abc, the one with the higher ID becomes a blob, which SQLite
            // neither groups with nor treats as equal to the text. Both print alike in the
            // compared rows, but they must show as two rows of 2. On PostgreSQL both stay text and
            // make one row of 4.
            if (sqlite)
                Db::exec(db,
                         u"UPDATE \"书籍资料\" SET \"书籍名称\" = CAST(\"书籍名称\" AS BLOB) WHERE \"ID\" = "
                         "(SELECT max(\"ID\") FROM \"书籍资料\" WHERE \"书籍名称\" = 'abc')"_qs);
            QList<int> ids;
            for (QSqlQuery q = Db::exec(db, u"SELECT \"ID\" FROM \"书籍资料\" ORDER BY \"ID\""_qs); q.next();)
                ids << q.value(0).toInt();
            // Pairs the books with their return counts by position, which holds as long as IDs
            // rise in the order of insertion.
            for (int i = 0; i < ids.size(); ++i) {
                for (int k = 0; k < returns[i]; ++k)
                    bookReturn(db, u"R1"_qs, ids[i], kToday.addDays(-(k % 3)));
            }
            // Without the lower bound of the period this record would raise the figure of the
            // first book's group by one.
            bookReturn(db, u"R1"_qs, ids[0], kToday.addDays(-3)); // before the period
            const reports::RankingPeriod period { kToday.addDays(-2), kToday };
            const Dialect d = Dialect::of(db);
            // The database is asked for the number of groups because it differs by engine: the
            // case about bytes has six on PostgreSQL (ab, abc, "ab ", é, 中, z) and seven on
            // SQLite, where the blob stands alone.
            const int groups
                = int(Db::scalar(db,
                                 u"SELECT count(*) FROM (SELECT 1 FROM \"书籍资料\" c GROUP BY "_qs + shown
                                     + u") g"_qs)
                          .toInt());
            // The last round asks for one row more than there are groups, so it also checks that
            // the list simply ends. A cut at each smaller N has to fall at the same row as in the
            // plain grouping, ties included.
            for (int n = 1; n <= groups + 1; ++n) {
                const QString what = QLatin1String(c.name) + u", N "_qs + QString::number(n);
                const catalogue::BoundSql all
                    = reports::rankingQuery(db, reports::RankingKind::Books, n, std::nullopt);
                QStringList top = rowsOf(db, all.sql, all.binds);
                QVERIFY2(top
                             == rowsOf(db,
                                       u"SELECT sum(c.\"借出次数\"), "_qs + shown + u" FROM \"书籍资料\" c"_qs
                                           + plain,
                                       { n }),
                         qPrintable(what + u": "_qs + top.join(u"; "_qs)));
                // Both days of the period belong to it. The reference statement says so with a
                // half-open range, from 8 March up to but not including 11 March, which takes in a
                // return on the last day at whatever time it is stored.
                const catalogue::BoundSql byPeriod
                    = reports::rankingQuery(db, reports::RankingKind::Books, n, period);
                top = rowsOf(db, byPeriod.sql, byPeriod.binds);
                QVERIFY2(top
                             == rowsOf(db,
                                       u"SELECT count(*), "_qs + shown
                                           + u" FROM \"书籍资料\" c JOIN \"书籍归还清单\" r ON "
                                             u"r.\"书籍索引\" = c.\"ID\" "
                                             "WHERE r.\"归还日期\" >= ? AND r.\"归还日期\" < ?"_qs
                                           + plain,
                                       { d.dateValue(period.from), d.dateValue(period.to.addDays(1)), n }),
                         qPrintable(what + u", a period: "_qs + top.join(u"; "_qs)));
            }
        }
    }

    // A ranking the database cannot make is its error in a message, never
    // an empty ranking: a missing table, and on SQLite a sum past 64 bits.
    void aFailingRankingShowsTheDatabasesError()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        TfrmBookSort w(db);
        w.FormShow();
        // Only SQLite is tried, as its integer sum() stops with an error past 64 bits, while
        // PostgreSQL adds integers up in a wider type. The largest 64-bit value and 1 share the
        // title 甲, so their sum is one too many.
        if (Dialect::of(db).isSqlite()) {
            for (const qint64 n : { std::numeric_limits<qint64>::max(), qint64(1) })
                insertRow(db, u"书籍资料"_qs, { { u"书籍名称"_qs, u"甲"_qs }, { u"借出次数"_qs, n } });
            // Wrapped round, 甲 would rank below 乙 and leave the top one.
            insertRow(db, u"书籍资料"_qs, { { u"书籍名称"_qs, u"乙"_qs }, { u"借出次数"_qs, 5 } });
            w.Edit1->setText(u"1"_qs);
            MessagesRecorder::Scope rec;
            w.Button1Click();
            QCOMPARE(rec->texts().size(), 1);
            QVERIFY2(rec->texts()[0].contains(u"overflow"_qs), qPrintable(rec->texts()[0]));
            QVERIFY(!w.DBGridEh1->isOpen());
        }
        // The books and their counters are still there, so it is the choice of a period that makes
        // the ranking fail. The message has to name the missing table, and neither grid nor chart
        // may show a ranking.
        Db::exec(db, u"DROP TABLE \"书籍归还清单\""_qs);
        MessagesRecorder::Scope rec;
        w.RadioButton2->setChecked(true);
        w.Button1Click();
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts()[0].contains(u"书籍归还清单"_qs), qPrintable(rec->texts()[0]));
        QVERIFY(!w.DBGridEh1->isOpen());
        QVERIFY(reports::chartContent(w.Chart1).isEmpty());
    }

    // Ties at the cut are ordered by the database's collation, not by their
    // bytes: by pinyin 安 (an), 张 (zhang), 中 (zhong); by their bytes 中
    // comes first.
    void tiesFollowTheDatabaseCollation()
    {
        if (TestDb::currentEngine() != TestDb::Engine::PostgreSQL)
            QSKIP("SQLite orders by code point, as its index does");
        // The process ID keeps test runs on the same server from making, or dropping, each other's
        // database.
        const QString name = u"tsg_test_pinyin_"_qs + QString::number(QCoreApplication::applicationPid());
        const QString admin = u"tsg_pinyin_admin"_qs;
        bool made = false;
        {
            // The block ends the life of the connection object before removeDatabase() is called,
            // as Qt wants no copy of a connection in use by then. The new database is built from
            // template0 because PostgreSQL allows an encoding or locale unlike the template's only
            // with that one.
            QSqlDatabase a = TestDb::openPg(admin, u"postgres"_qs);
            made = Db::tryExec(a,
                               u"CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0 LOCALE_PROVIDER icu "
                               "ICU_LOCALE 'zh-u-co-pinyin' LOCALE 'C.UTF-8'"_qs.arg(Dialect::quote(name)));
        }
        QSqlDatabase::removeDatabase(admin);
        if (!made)
            QSKIP("the server has no ICU");
        // Drops the database whichever way the test is left from here on. The name serves both as
        // connection name and as database name, and the connection goes first because PostgreSQL
        // does not drop a database that still has sessions on it.
        struct Dropped
        {
            QString name;
            ~Dropped()
            {
                QSqlDatabase::removeDatabase(name);
                TestDb::dropPgDatabase(name);
            }
        } dropped { name };
        // Declared outside the block below so that the results outlive the connection: by the time
        // they are compared, db and the queries made on it are gone.
        QStringList top, byPeriod;
        {
            QSqlDatabase db = TestDb::openPg(name, name);
            Schema::create(db, Schema::Database::Main);
            // All three titles count 2, so the order among them rests on the collation alone. N 2
            // then cuts off 中, whereas an order by bytes would keep 中 and 安 and lose 张.
            for (const char16_t *title : { u"中", u"张", u"安" })
                insertRow(db, u"书籍资料"_qs,
                          { { u"书籍名称"_qs, QString::fromUtf16(title) }, { u"借出次数"_qs, 2 } });
            // Each book returned twice in the period as well.
            Db::exec(db,
                     u"INSERT INTO \"书籍归还清单\" (\"读者索引\", \"书籍索引\", \"归还日期\") "
                     "SELECT 'R1', \"ID\", ? FROM \"书籍资料\" CROSS JOIN (VALUES (1), (2)) v(i)"_qs,
                     { kToday });
            auto topOf = [&](const std::optional<reports::RankingPeriod> &period) {
                const catalogue::BoundSql s
                    = reports::rankingQuery(db, reports::RankingKind::Books, 2, period);
                QStringList out;
                for (QSqlQuery r = Db::exec(db, s.sql, s.binds); r.next();)
                    out << r.value(0).toString() + u' ' + r.value(1).toString();
                return out;
            };
            top = topOf(std::nullopt);
            byPeriod = topOf(reports::RankingPeriod { kToday, kToday });
        }
        QCOMPARE(top, (QStringList { u"2 安"_qs, u"2 张"_qs }));
        QCOMPARE(byPeriod, top);
    }

    void badNIsRefused_data()
    {
        QTest::addColumn<QString>("n");
        QTest::newRow("letters") << u"abc"_qs;
        QTest::newRow("zero") << u"0"_qs;
        QTest::newRow("negative") << u"-1"_qs;
        QTest::newRow("fraction") << u"2.5"_qs;
        QTest::newRow("empty") << QString();
        QTest::newRow("trailing letter") << u"3x"_qs;
        QTest::newRow("too large") << u"99999999999"_qs;
    }
    // A refused N gives one message and also clears what was shown before. That is why a good
    // ranking is made first: an empty chart and a closed grid would prove nothing in a fresh
    // window.
    void badNIsRefused()
    {
        TestDb t(TestDb::currentEngine());
        insertRow(t.db(), u"读者资料"_qs,
                  { { u"读者编号"_qs, u"R1"_qs }, { u"读者类型"_qs, u"学生"_qs }, { u"借阅次数"_qs, 4 } });
        TfrmReaderSortType w(t.db());
        w.Button1Click(); // N 5: a ranking to clear
        QCOMPARE(w.DBGridEh1->loadedRows(), 1);
        QFETCH(QString, n);
        MessagesRecorder::Scope rec;
        w.Edit1->setText(n);
        w.Button1Click();
        QCOMPARE(rec->entries.size(), 1);
        QVERIFY(reports::chartContent(w.Chart1).isEmpty());
        QVERIFY(!w.DBGridEh1->isOpen());
    }

    void periodCountsBookReturnsInRange()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        reader(db, u"R1"_qs, u"张三"_qs, u"学生"_qs, u"一系"_qs, 50);
        reader(db, u"R2"_qs, u"李四"_qs, u"教师"_qs, u"二系"_qs, 0);
        reader(db, u"R3"_qs, u"张三"_qs, u"学生"_qs, u"一系"_qs, 0); // same name, type, department
        // R1 and R3 agree in name, type and department and so make one row: 1 + 2 = 3 returns. R2
        // has 2, as its return of the day after falls outside. The periodical return of R1 must
        // not count either, or 张三 would show 4.
        bookReturn(db, u"R2"_qs, 1, kToday); // on the to-date
        bookReturn(db, u"R2"_qs, 1, kToday.addDays(-1));
        bookReturn(db, u"R2"_qs, 1, kToday.addDays(1)); // the day after
        bookReturn(db, u"R1"_qs, 1, kToday);
        bookReturn(db, u"R3"_qs, 1, kToday);
        bookReturn(db, u"R3"_qs, 1, kToday);
        insertRow(db, u"期刊归还清单"_qs,
                  { { u"读者索引"_qs, u"R1"_qs }, { u"期刊索引"_qs, 1 }, { u"归还日期"_qs, kToday } });

        TfrmReaderSort w(db);
        w.FormShow();
        w.RadioButton2->setChecked(true);
        // Only the from-date is moved. The to-date stays as the window set it and has to be kToday
        // for the figures below.
        w.DateTimePicker1->setDate(kToday.addDays(-1));
        w.Button1Click();
        QCOMPARE(gridColumn(w.DBGridEh1, u"读者姓名"_qs), (QStringList { u"张三"_qs, u"李四"_qs }));
        QCOMPARE(gridColumn(w.DBGridEh1, u"借阅次数"_qs), (QStringList { u"3"_qs, u"2"_qs }));

        // All time reads the readers' counters.
        w.RadioButton1->setChecked(true);
        w.Button1Click();
        QCOMPARE(gridColumn(w.DBGridEh1, u"借阅次数"_qs).first(), u"50"_qs);
    }

    void periodicalRankingJoinsItsReturns()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        // The counter of 1 differs from the three returns added below, so the value 3 in the chart
        // can only come from the return records.
        insertRow(db, u"期刊资料"_qs, { { u"期刊名称"_qs, u"读者文摘"_qs }, { u"借出次数"_qs, 1 } });
        const qint64 id = Db::scalar(db, u"SELECT max(\"ID\") FROM \"期刊资料\""_qs).toLongLong();
        for (int i = 0; i < 3; ++i)
            insertRow(db, u"期刊归还清单"_qs,
                      { { u"读者索引"_qs, u"R1"_qs }, { u"期刊索引"_qs, id }, { u"归还日期"_qs, kToday } });
        Tfrmqikansort w(db);
        w.FormShow();
        w.RadioButton2->setChecked(true);
        w.Button1Click();
        // QList::value(0) gives a default series when the chart has none, so an empty chart fails
        // the comparison instead of being read out of range.
        QCOMPARE(reports::chartContent(w.Chart1).value(0).values, (QList<double> { 3 }));
    }

    void periodCountsEachCopysReturns()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        // Two copies of one title and a title of its own; returns counted
        // per copy first must add up per title.
        for (const char16_t *title : { u"甲", u"甲", u"乙" })
            insertRow(db, u"书籍资料"_qs,
                      { { u"书籍名称"_qs, QString::fromUtf16(title) }, { u"借出次数"_qs, 9 } });
        const QList<int> ids = [&] {
            QList<int> out;
            QSqlQuery q = Db::exec(db, u"SELECT \"ID\" FROM \"书籍资料\" ORDER BY \"ID\""_qs);
            while (q.next())
                out << q.value(0).toInt();
            return out;
        }();
        // The numbers are positions in ids: the first copy of 甲 comes back twice and the second
        // once, which makes 3, and 乙 twice. The counters of 9 would give 18 and 9 instead, so
        // reading them by mistake would show at once.
        for (int copy : { 0, 0, 1, 2, 2 })
            bookReturn(db, u"R1"_qs, ids[copy], kToday);
        bookReturn(db, u"R1"_qs, ids[0], kToday.addDays(-5)); // before the period
        TfrmBookSort w(db);
        w.FormShow();
        w.RadioButton2->setChecked(true);
        w.Button1Click();
        const QList<reports::ChartSeriesContent> chart = reports::chartContent(w.Chart1);
        QCOMPARE(chart.size(), 1);
        QCOMPARE(chart[0].labels, (QStringList { u"甲"_qs, u"乙"_qs }));
        QCOMPARE(chart[0].values, (QList<double> { 3, 2 }));
        QCOMPARE(gridColumn(w.DBGridEh1, u"借出次数"_qs), (QStringList { u"3"_qs, u"2"_qs }));
        QCOMPARE(w.DBGridEh1->footerText(1), u"5"_qs);

        // The top one: copies counted 2 and 1 beat one copy counted 2, on
        // their sum.
        w.Edit1->setText(u"1"_qs);
        w.Button1Click();
        QCOMPARE(gridColumn(w.DBGridEh1, u"借出次数"_qs), (QStringList { u"3"_qs }));
    }

    // Any N the field takes gives at most N rows, up to the largest.
    void nRowsAtMost_data()
    {
        QTest::addColumn<QString>("n");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("total");
        // The test gives the three types the counters 10, 9 and 8, so the totals are 10 + 9 = 19
        // for two rows and 27 for three. The largest value is that of a 32-bit int; adding one to
        // it in that type would overflow.
        QTest::newRow("fewer than the groups") << u"2"_qs << 2 << u"19"_qs;
        QTest::newRow("as many") << u"3"_qs << 3 << u"27"_qs;
        QTest::newRow("more") << u"4"_qs << 3 << u"27"_qs;
        QTest::newRow("largest") << u"2147483647"_qs << 3 << u"27"_qs;
    }
    void nRowsAtMost()
    {
        TestDb t(TestDb::currentEngine());
        int count = 10;
        for (const QString &type : { u"学生"_qs, u"教师"_qs, u"职工"_qs })
            reader(t.db(), type, type, type, u"一系"_qs, count--);
        QFETCH(QString, n);
        QFETCH(int, rows);
        QFETCH(QString, total);
        MessagesRecorder::Scope rec;
        TfrmReaderSortType w(t.db());
        w.Edit1->setText(n);
        w.Button1Click();
        QCOMPARE(rec->entries.size(), 0);
        QCOMPARE(w.DBGridEh1->loadedRows(), rows);
        // With nothing left to fetch, the loaded rows checked above are the whole result and not
        // just its first part.
        QVERIFY(w.DBGridEh1->queryModel()->allFetched());
        QCOMPARE(reports::chartContent(w.Chart1).value(0).values.size(), rows);
        QCOMPARE(w.DBGridEh1->footerText(1), total);
    }

    void aThousandBarsAreOneSeriesOfAThousandValues()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        // 1,200 titles, two of the top ones by the same name: the top 1,000
        // make 1,000 bars, one value each, in one series; equal labels keep
        // their own bars.
        Db::exec(db,
                 u"INSERT INTO \"书籍资料\" (\"书籍名称\", \"标准ISBN\", \"借出次数\") "
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                 "SELECT CASE WHEN i = 1199 THEN '书1200' ELSE '书' || i END, '978' || i, i FROM n"_qs);
        TfrmBookSort w(db);
        w.FormShow();
        w.Edit1->setText(u"1000"_qs);
        w.Button1Click();
        const QList<reports::ChartSeriesContent> chart = reports::chartContent(w.Chart1);
        QCOMPARE(chart.size(), 1);
        QCOMPARE(chart[0].name, u"Series1"_qs);
        QCOMPARE(chart[0].values.size(), 1000);
        QCOMPARE(chart[0].labels.size(), 1000);
        QCOMPARE(chart[0].values.first(), 1200.0);
        // Counters run from 1 to 1200, so the 1,000th largest is 1200 - 1000 + 1 = 201.
        QCOMPARE(chart[0].values.last(), 201.0);
        // The book with counter 1199 bears the title 书1200 but has an ISBN of its own, so it stays
        // a separate group with an equal label.
        QCOMPARE(chart[0].labels.mid(0, 3), (QStringList { u"书1200"_qs, u"书1200"_qs, u"书1198"_qs }));
        // The chart draws (the view renders every bar) and the grid lists the
        // same rows.
        w.Chart1->resize(900, 300);
        QVERIFY(!w.Chart1->grab().isNull());
        QCOMPARE(w.DBGridEh1->totalRows(), qint64(1000));
    }

    void emptyGroupsSkippedOrStopped()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        reader(db, u"R1"_qs, u"王五"_qs, u"学生"_qs, QVariant(), 9); // no department
        reader(db, u"R2"_qs, u"赵六"_qs, u"学生"_qs, u"二系"_qs, 4);
        MessagesRecorder::Scope rec;
        TfrmReaderSortDep deps(db);
        deps.Button1Click();
        QVERIFY(rec->entries.isEmpty());
        // The group without a department has the larger figure, 9 against 4, and would come first;
        // the chart passes over it without a message and goes on to 二系.
        QCOMPARE(reports::chartContent(deps.Chart1).value(0).labels, (QStringList { u"二系"_qs }));

        // The reader ranking stops at a reader without a name.
        reader(db, u"R3"_qs, QString(), u"学生"_qs, u"二系"_qs, 7);
        // Makes the name a real NULL, whatever the insert stored for the null string.
        Db::exec(db, u"UPDATE \"读者资料\" SET \"读者姓名\" = NULL WHERE \"读者编号\" = 'R3'"_qs);
        TfrmReaderSort readers(db);
        readers.Button1Click();
        QCOMPARE(rec->entries.size(), 1);
        // The bars before it stay.
        QCOMPARE(reports::chartContent(readers.Chart1).value(0).labels, (QStringList { u"王五"_qs }));
        // The figures are 王五 9, the nameless reader 7 and 赵六 4. The chart ends before the second,
        // so 赵六 gets no bar, yet the grid still lists all three.
        QCOMPARE(readers.DBGridEh1->loadedRows(), 3);
    }
};

QTEST_MAIN(TestRankings)
#include "tst_rankings.moc"
