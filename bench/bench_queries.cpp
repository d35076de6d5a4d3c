// First pages of the browse windows and the loan and return queries on
// 100,000 books, 20,000 readers, 30,000 open loans and 500,000 returns (times
// TSG_BENCH_SCALE): the window's query with its footers, as "显示全部", a quick
// search, a class node and a reader number open them, and a title click sorts
// them. SQLite always, PostgreSQL too when TUSHUGUAN_TEST_PG names a server.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchScale.h"
#include "TestDb.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridQueryModel.h"
#include "reports/queries/BrowseWindow.h"
#include "reports/queries/LoanQueryWindow.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QThread>

using namespace reports;

namespace {

const int kBooks = 100000 * benchScale();
const int kReaders = 20000 * benchScale();
const int kOpenLoans = 30000 * benchScale();
const int kReturns = 500000 * benchScale();

double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

QString padded(const Dialect &d, const char *prefix, const QString &value = QStringLiteral("i"))
{
    return d.isSqlite()
        ? QStringLiteral("printf('%1%06d', %2)").arg(QLatin1String(prefix), value)
        : QStringLiteral("'%1' || lpad((%2)::text, greatest(6, length((%2)::text)), '0')")
              .arg(QLatin1String(prefix), value);
}

void fill(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    const QString series
        = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    Db::exec(
        db,
        QStringLiteral("INSERT INTO \"读者资料\" (\"读者编号\", \"读者姓名\", \"读者类型\", \"读者状态\", "
                       "\"无限制\", \"押金金额\", \"拼音\") ")
            + series.arg(kReaders)
            + QStringLiteral("SELECT %1, '读者' || i, '学生', '正常', '是', 30, 'DZ' || i FROM n")
                  .arg(padded(d, "R")));
    Db::exec(db,
             QStringLiteral("INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"拼音\", \"中图分类\", "
                            "\"分类名称\", \"出版社名\", \"书籍价格\", \"在馆状态\") ")
                 + series.arg(kBooks)
                 + QStringLiteral("SELECT %1, '书名' || i, 'SM' || i, 'TP3' || (i % 10), '计算机', '出版社', "
                                  "25.5, CASE WHEN i <= %2 THEN '借出' ELSE '在馆' END FROM n")
                       .arg(padded(d, "B"))
                       .arg(kOpenLoans));
    Db::exec(db,
             QStringLiteral("INSERT INTO \"书籍借阅清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\", "
                            "\"应还日期\", \"操作员\") ")
                 + series.arg(kOpenLoans)
                 + QStringLiteral("SELECT %1, i, ?, ?, 'admin' FROM n")
                       .arg(padded(d, "R", QStringLiteral("(i % %1) + 1").arg(kReaders))),
             { d.dateValue(QDate(2024, 2, 1)), d.dateValue(QDate(2024, 3, 1)) });
    Db::exec(
        db,
        QStringLiteral("INSERT INTO \"书籍归还清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\", "
                       "\"归还日期\", \"借出天数\", \"租金金额\", \"超期天数\", \"罚款金额\", \"操作员\") ")
            + series.arg(kReturns)
            + QStringLiteral("SELECT %1, (i % %2) + 1, ?, ?, 10, 0.1, '0', 0.5, 'admin' FROM n")
                  .arg(padded(d, "R", QStringLiteral("(i % %1) + 1").arg(kReaders)))
                  .arg(kBooks),
        { d.dateValue(QDate(2023, 1, 1)), d.dateValue(QDate(2023, 1, 11)) });
    if (d.isPostgres())
        Db::exec(db, QStringLiteral("ANALYZE"));
}

// The best of three: the window's first page shown (its query run and its
// first rows painted), then how long its footers took to follow.
// Returns the footers' figure.
template <class W>
double time(const char *what, W &w, const std::function<void(W &)> &action, const char *target = nullptr)
{
    QElapsedTimer t;
    double best = 1e9;
    double footers = 1e9;
    qint64 rows = 0;
    w.resize(1200, 700);
    w.show();
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        t.restart();
        action(w);
        w.DBGridEh1->viewport()->repaint();
        const double shown = ms(t);
        best = std::min(best, shown);
        rows = w.DBGridEh1->totalRows();
        footers = std::min(footers, shown + ms(t));
    }
    std::printf("%-48s %8.1f ms to the first page%s, footers %.0f ms (%lld rows)\n", what, best,
                target ? target : "", footers, static_cast<long long>(rows));
    return footers;
}

// The count and sums of the return history's footers as one plain statement
// over the join, the best of three: what the footers are held to.
double plainReturnSums(const QSqlDatabase &db)
{
    const QString sql
        = QStringLiteral(R"(SELECT count(*), sum("书籍资料"."书籍价格"), sum("书籍归还清单"."租金金额"), )"
                         R"(sum("书籍归还清单"."罚款金额") FROM "书籍资料" )"
                         R"(JOIN "书籍归还清单" ON "书籍资料"."ID" = "书籍归还清单"."书籍索引" )"
                         R"(JOIN "读者资料" ON "读者资料"."读者编号" = "书籍归还清单"."读者索引")");
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = Db::exec(db, sql);
        q.next();
        best = std::min(best, ms(t));
    }
    return best;
}

// What the window's grid holds beside db's own connection: the clones, and
// on PostgreSQL the other sessions of the database, those running a
// statement and their locks.
struct Beside
{
    int clones = 0;
    int sessions = 0;
    int active = 0;
    int locks = 0;
    int all() const { return clones + sessions + locks; }
};

Beside heldBeside(const QSqlDatabase &db)
{
    Beside b;
    const QStringList names = QSqlDatabase::connectionNames();
    b.clones = int(std::count_if(names.cbegin(), names.cend(), [](const QString &n) {
        return n.startsWith(QLatin1String("tsg_sorted_")) || n.startsWith(QLatin1String("tsg_footers_"));
    }));
    if (Dialect::of(db).isSqlite())
        return b;
    Db::exec(db, QStringLiteral("SELECT pg_stat_clear_snapshot()"));
    QSqlQuery q = Db::exec(db, QStringLiteral(R"(WITH s AS (SELECT pid, state FROM pg_stat_activity
            WHERE datname = current_database() AND pid <> pg_backend_pid())
        SELECT (SELECT count(*) FROM s), (SELECT count(*) FROM s WHERE state = 'active'),
            (SELECT count(*) FROM pg_locks WHERE pid IN (SELECT pid FROM s)))"));
    q.next();
    b.sessions = q.value(0).toInt();
    b.active = q.value(1).toInt();
    b.locks = q.value(2).toInt();
    return b;
}

int columnOf(const DBGridEh &grid, const QString &field)
{
    const GridColumns columns = grid.columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).field == field)
            return c;
    }
    return -1;
}

void sortedScroll(Tfrmbookreturnfind &w, const QString &field)
{
    GridQueryModel *m = w.DBGridEh1->queryModel();
    const QByteArray label = QStringLiteral("book returns: sort by %1").arg(field).toUtf8();
    QElapsedTimer t;
    t.start();
    w.DBGridEh1->DBGridEh1TitleClick(columnOf(*w.DBGridEh1, field));
    w.DBGridEh1->viewport()->repaint();
    std::printf("%-48s %8.1f ms to the first page (target < 1000 ms at 10x)\n", label.constData(), ms(t));
    // Held where no index gives the order; read from the offset otherwise.
    const char *how = m->holdingRows() ? "the sorted rows held" : "from the index";
    double blocked = 0;
    auto nextChunk = [&] {
        QElapsedTimer c;
        c.start();
        const int before = m->loadedRows();
        m->fetchMore({});
        blocked = std::max(blocked, double(c.nsecsElapsed()) / 1e6);
        while (m->loadedRows() == before && m->canFetchMore({}))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return double(c.nsecsElapsed()) / 1e6;
    };
    const double first = nextChunk();
    std::vector<double> later;
    for (int i = 0; i < 15; ++i)
        later.push_back(nextChunk());
    std::sort(later.begin(), later.end());
    std::printf(
        "%-48s %8.1f ms to the next chunk (%s), then median %.1f ms, slowest %.1f ms, %d rows loaded; "
        "longest wait in fetchMore %.1f ms\n",
        "", first, how, later.at(later.size() / 2), later.back(), m->loadedRows(), blocked);
}

// A window closed while its title click's rows are still being sorted: how
// long until nothing of it is left beside the main connection.
void closedWhileSorting(Tfrmbookreturnfind &w, const QString &field)
{
    const QSqlDatabase db = w.DBGridEh1->queryModel()->database();
    const bool sqlite = Dialect::of(db).isSqlite();
    w.close();
    while (heldBeside(db).all() > 0)
        QThread::msleep(5);
    w.show();
    w.DBGridEh1->DBGridEh1TitleClick(columnOf(*w.DBGridEh1, field));
    // Under way: a clone, and on PostgreSQL its statement running.
    Beside b;
    do
        b = heldBeside(db);
    while (sqlite ? b.clones == 0 : b.active == 0);
    QElapsedTimer t;
    t.start();
    w.close();
    while (heldBeside(db).all() > 0)
        QThread::msleep(5);
    const QByteArray label = QStringLiteral("book returns: closed while sorting by %1").arg(field).toUtf8();
    std::printf("%-48s %8.1f ms until nothing of it is left (before: %d clones, %d sessions, %d locks; "
                "target < 1000 ms)\n",
                label.constData(), ms(t), b.clones, b.sessions, b.locks);
    w.show();
}

void run(TestDb::Engine engine)
{
    TestDb t(engine);
    const QSqlDatabase db = t.db();
    QElapsedTimer timer;
    timer.start();
    fill(db);
    std::printf("\n[%s] %d books, %d readers, %d loans, %d returns generated in %.0f ms\n",
                qPrintable(TestDb::engineName(engine)), kBooks, kReaders, kOpenLoans, kReturns, ms(timer));

    Tfrmbookfind books;
    books.setDatabase(db);
    time<Tfrmbookfind>("books: 显示全部", books, [](Tfrmbookfind &w) { w.SpeedButton20Click(); });
    time<Tfrmbookfind>("books: quick search 书名12 (contains)", books, [](Tfrmbookfind &w) {
        w.RadioButton3->setChecked(true);
        w.Edit1->setText(QStringLiteral("书名12"));
        w.SpeedButton1Click();
    });
    time<Tfrmbookfind>("books: class TP31", books, [](Tfrmbookfind &w) {
        w.openQuery(BrowseQueries::where(w.profile(), QStringLiteral("substr(\"中图分类\", 1, 4) = ?"),
                                         { QStringLiteral("TP31") }));
    });
    Tfrmreaderfind readers;
    readers.setDatabase(db);
    time<Tfrmreaderfind>("readers: 显示全部", readers, [](Tfrmreaderfind &w) { w.SpeedButton20Click(); });
    TfrmbooklendFind loans;
    loans.setDatabase(db);
    time<TfrmbooklendFind>("book loans: 显示全部", loans,
                           [](TfrmbooklendFind &w) { w.SpeedButton20Click(); });
    time<TfrmbooklendFind>("book loans: 显示超期", loans, [](TfrmbooklendFind &w) { w.SpeedButton3Click(); });
    Tfrmbookreturnfind returns;
    returns.setDatabase(db);
    const double footers = time<Tfrmbookreturnfind>(
        "book returns: 显示全部", returns, [](Tfrmbookreturnfind &w) { w.SpeedButton20Click(); },
        " (target <= 200 ms)");
    const double plain = plainReturnSums(db);
    std::printf("%-48s %8.1f ms, the footers %.2fx that (target <= 1.5x at 10x)\n",
                "book returns: a plain count/sum over the join", plain, footers / plain);
    {
        // Scrolling on through the rows: each chunk follows from where the
        // last one ended.
        QElapsedTimer t;
        t.start();
        GridQueryModel *m = returns.DBGridEh1->queryModel();
        while (m->loadedRows() < 20000 && m->canFetchMore({}))
            m->fetchMore({});
        std::printf("%-48s %8.1f ms\n", "book returns: scroll on to row 20,000", ms(t));
    }
    // A title click: the first page of the sorted rows, then the later
    // chunks as the view asks for them. The first of those may wait for the
    // sorted rows to be held; the window answers meanwhile (fetchMore
    // returns at once and the rows follow).
    for (const char *field : { "书籍名称", "罚款金额", "操作员", "归还日期", "读者姓名" })
        sortedScroll(returns, QString::fromUtf8(field));
    {
        // Clicked again at once, while the rows of the first click are still
        // being sorted to be held: the second first page does not wait for them.
        const int fine = columnOf(*returns.DBGridEh1, QStringLiteral("罚款金额"));
        returns.DBGridEh1->DBGridEh1TitleClick(fine);
        returns.DBGridEh1->viewport()->repaint();
        QElapsedTimer t;
        t.start();
        returns.DBGridEh1->DBGridEh1TitleClick(fine);
        returns.DBGridEh1->viewport()->repaint();
        std::printf("%-48s %8.1f ms to the first page\n", "book returns: 罚款金额 again at once (descending)",
                    ms(t));
    }
    closedWhileSorting(returns, QStringLiteral("操作员"));
    time<Tfrmbookreturnfind>("book returns: reader R000123", returns, [](Tfrmbookreturnfind &w) {
        w.Edit2->setText(QStringLiteral("R000123"));
        w.SpeedButton2Click();
    });
    time<Tfrmbookreturnfind>("book returns: book B000123", returns, [](Tfrmbookreturnfind &w) {
        w.Edit1->setText(QStringLiteral("B000123"));
        w.SpeedButton1Click();
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    run(TestDb::Engine::SQLite);
    if (TestDb::postgresAvailable())
        run(TestDb::Engine::PostgreSQL);
    return 0;
}
