// Every statistic on 100,000 books, 20,000 readers and 500,000 book returns
// times the size factor (bench/BenchScale.h): today's figures, the totals of
// a month, the five rankings (all time and by a month), the grouped
// statistics of each table by one column, the class statistics and their
// window, the book totals of the full list mode, and the book ranking window
// with 1,000 bars. The figures with a target are the median of several runs,
// printed beside it; the targets hold at the factor 1. SQLite always,
// PostgreSQL too when TUSHUGUAN_TEST_PG names a server.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "BenchScale.h"
#include "TestDb.h"
#include "catalogue/books/BookList.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/DBGridEh.h"
#include "reports/statistics/bookzlDlg.h"
#include "reports/statistics/ClassStatistics.h"
#include "reports/statistics/FineTotals.h"
#include "reports/statistics/GroupedStatistics.h"
#include "reports/statistics/Rankings.h"
#include "reports/statistics/TodayFigures.h"
#include "reports/statistics/sortDlg.h"

#include <QSqlQuery>

using namespace reports;

namespace {

const int kBooks = 100000 * benchScale();
const int kReaders = 20000 * benchScale();
const int kReturns = 500000 * benchScale();
const QDate kToday(2024, 3, 15);

double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

void fill(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    const QString series
        = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    const QString mod = QStringLiteral("(i % %1)");
    Db::exec(
        db,
        QStringLiteral("INSERT INTO \"读者资料\" (\"读者编号\", \"读者姓名\", \"读者类型\", \"单位部门\", "
                       "\"读者性别\", \"押金金额\", \"借阅次数\") ")
            + series.arg(kReaders)
            + QStringLiteral("SELECT 'R' || i, '读者' || %1, '类型' || %2, '部门' || %3, '男', 30, %4 FROM n")
                  .arg(mod.arg(5000 * benchScale()), mod.arg(5), mod.arg(40), mod.arg(97)));
    Db::exec(
        db,
        QStringLiteral("INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"标准ISBN\", \"作者信息\", "
                       "\"中图分类\", \"分类名称\", \"出版社名\", \"书籍价格\", \"在馆状态\", \"借出次数\", "
                       "\"入库时间\") ")
            + series.arg(kBooks)
            + QStringLiteral(
                  "SELECT 'B' || i, '书名' || %1, '978' || %1, '作者' || %2, "
                  "substr('ABCDEFGHIJKNOPQRSTUVXZ', 1 + %3, 1) || %4, '分类' || %3, '出版社' || %5, "
                  "25.5, CASE WHEN %6 = 0 THEN '借出' ELSE '在馆' END, %7, ? FROM n")
                  .arg(mod.arg(30000 * benchScale()), mod.arg(3000 * benchScale()), mod.arg(22), mod.arg(100),
                       mod.arg(300), mod.arg(7), mod.arg(50)),
        { d.dateValue(kToday.addDays(-400)) });
    Db::exec(db,
             QStringLiteral(
                 "INSERT INTO \"书籍归还清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\", \"归还日期\", "
                 "\"租金金额\", \"罚款金额\") ")
                 + series.arg(kReturns)
                 + (d.isSqlite() ? QStringLiteral(
                        "SELECT 'R' || (1 + i % %1), 1 + i % %2, date('2023-01-01', '+' || (i % 440) "
                        "|| ' days'), date('2023-01-10', '+' || (i % 440) || ' days'), 0.1, 0.25 FROM n")
                                 : QStringLiteral(
                                     "SELECT 'R' || (1 + i % %1), 1 + i % %2, date '2023-01-01' + (i % 440), "
                                     "date '2023-01-10' + (i % 440), 0.1, 0.25 FROM n"))
                       .arg(kReaders)
                       .arg(kBooks));
    const char *classes = "ABCDEFGHIJKNOPQRSTUVXZ";
    for (int i = 0; classes[i]; ++i)
        Db::exec(
            db,
            QStringLiteral("INSERT INTO \"图书类型\" (\"父号\", \"分类号\", \"分类名称\") VALUES (0, ?, ?)"),
            { QString(QLatin1Char(classes[i])), QStringLiteral("分类%1").arg(i) });
    // As autovacuum leaves the tables soon after a load: statistics, and a
    // current visibility map, without which no index is read alone.
    if (d.isPostgres())
        Db::exec(db, QStringLiteral("VACUUM ANALYZE"));
}

void rows(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = Db::exec(db, sql, binds);
    while (q.next()) { }
}

// The median of `runs` timings of `work`, in ms.
double median(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The targets are those of the factor 1; at a larger one the figure alone.
void withTarget(const char *what, double ms, double target)
{
    if (benchScale() != 1)
        std::printf("%-56s %7.0f ms\n", what, ms);
    else
        std::printf("%-56s %7.0f ms  (target <= %.0f ms)%s\n", what, ms, target, ms <= target ? "" : "  MISSED");
}

void run(TestDb::Engine engine)
{
    TestDb t(engine);
    const QSqlDatabase db = t.db();
    if (engine == TestDb::Engine::SQLite)
        Db::setUpSqliteConnection(db); // as the program opens its database file
    QElapsedTimer timer;
    timer.start();
    fill(db);
    std::printf("\n[%s] size factor %d: %d books, %d readers, %d returns generated in %.0f ms\n",
                qPrintable(TestDb::engineName(engine)), benchScale(), kBooks, kReaders, kReturns, ms(timer));

    const double today = median(3, [&] {
        for (TodayBox b : { TodayBox::Books, TodayBox::Periodicals, TodayBox::Readers, TodayBox::BookLoans,
                            TodayBox::BookReturns, TodayBox::PeriodicalLoans, TodayBox::PeriodicalReturns,
                            TodayBox::LostFines })
            todayValue(db, b, kToday);
    });
    std::printf("today's figures (eight queries, median of 3): %.0f ms\n", today);
    const double totals = median(3, [&] { fineTotals(db, kToday.addDays(-30), kToday); });
    std::printf("rent and fine totals of a month (median of 3): %.0f ms\n", totals);
    timer.restart();

    const char *names[] = { "books", "periodicals", "readers", "reader types", "departments" };
    int i = 0;
    const RankingPeriod month { kToday.addDays(-30), kToday };
    for (RankingKind k : { RankingKind::Books, RankingKind::Periodicals, RankingKind::Readers,
                           RankingKind::ReaderTypes, RankingKind::Departments }) {
        auto rank = [&](const std::optional<RankingPeriod> &period) {
            const catalogue::BoundSql s = rankingQuery(db, k, 10, period);
            rows(db, s.sql, s.binds);
        };
        if (k == RankingKind::Books) {
            withTarget("ranking of books, top 10, all time (median of 5)",
                       median(5, [&] { rank(std::nullopt); }), 300);
            withTarget("ranking of books, top 10, a month (median of 5)", median(5, [&] { rank(month); }),
                       300);
            timer.restart();
            i++;
            continue;
        }
        rank(std::nullopt);
        const double a = ms(timer);
        rank(month);
        std::printf("ranking of %s, top 10: all time %.0f ms, a month %.0f ms\n", names[i++], a, ms(timer));
    }

    // The window: "开始统计" with N = 1,000 until the chart has drawn its bars.
    {
        TfrmBookSort w(db);
        w.resize(1200, 800);
        w.show();
        QApplication::processEvents();
        w.Edit1->setText(QStringLiteral("1000"));
        const double shown = median(3, [&] {
            w.Button1Click();
            QApplication::processEvents();
            w.Chart1->grab();
        });
        withTarget("book ranking window, N = 1,000, to the chart drawn (median of 3)", shown, 1000);
        if (w.DBGridEh1->totalRows() != 1000)
            std::printf("  unexpected: the grid holds %lld rows\n", qlonglong(w.DBGridEh1->totalRows()));
    }
    timer.restart();

    const QList<QPair<GroupedKind, QString>> groups
        = { { GroupedKind::Books, QStringLiteral("出版社名") },
            { GroupedKind::Periodicals, QStringLiteral("出版社名") },
            { GroupedKind::Readers, QStringLiteral("单位部门") },
            { GroupedKind::AudioVisual, QStringLiteral("名称") } };
    for (const auto &[kind, column] : groups) {
        rows(db, *groupedQuery(kind, column));
        std::printf("grouped by %s: %.0f ms\n", qPrintable(column), ms(timer));
    }
    const QString kinds = QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]");
    // The book totals of the full list mode (the book list's totals line and
    // "统计汇总"): every figure and the titles of the default grouping.
    withTarget("book totals, full mode, all books (median of 3)",
               median(3, [&] { catalogue::bookTotals(db, {}, true, 1, kinds); }), 150);
    withTarget("class statistics, 22 classes, all books (median of 3)",
               median(3, [&] { classStatistics(db, 1, kinds, std::nullopt); }), 300);
    withTarget("class statistics, 22 classes, by a period (median of 3)",
               median(3, [&] { classStatistics(db, 1, kinds, RankingPeriod { kToday.addDays(-500), kToday }); }),
               300);
    // The window: "开始统计" until its grid has drawn the rows.
    {
        TfrmBookZL w(db);
        w.resize(1200, 800);
        w.show();
        QApplication::processEvents();
        const double shown = median(3, [&] {
            w.BitBtn1Click();
            QApplication::processEvents();
            w.DBGridEh1->grab();
        });
        withTarget("class statistics window, all books, to the grid drawn (median of 3)", shown, 300);
        if (w.DBGridEh1->totalRows() != 44)
            std::printf("  unexpected: the grid holds %lld rows\n", qlonglong(w.DBGridEh1->totalRows()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    run(TestDb::Engine::SQLite);
    if (TestDb::postgresAvailable())
        run(TestDb::Engine::PostgreSQL);
    return 0;
}
