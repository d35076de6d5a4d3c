// The reader services on a 100,000-reader table: the batch pinyin job, the
// list's fuzzy name search, a run of deposits and the delete check. SQLite
// always, PostgreSQL too when TUSHUGUAN_TEST_PG names a server.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "TestDb.h"
#include "circulation/money/Deposits.h"
#include "circulation/readers/ReaderQueries.h"
#include "circulation/readers/Readers.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/DBGridEh.h"

using namespace circulation;

namespace {

const int kReaders = 100000;

// Returns the milliseconds since the last reading and starts the next interval, so run can time
// its steps one after another with a single timer.
double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

// The database generates the rows itself from a recursive series, in one statement. Names end in i
// % 1000, so each of the 1,000 names belongs to 100 readers. The pinyin column is not filled here;
// that is left to the batch job.
void addReaders(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    // Both forms give R000001 for 1. They agree up to six digits only: beyond that printf widens
    // the number while lpad cuts it to six.
    const QString number = d.isSqlite() ? QStringLiteral("printf('R%06d', i)")
                                        : QStringLiteral("'R' || lpad(i::text, 6, '0')");
    Db::exec(
        db,
        QStringLiteral("INSERT INTO \"读者资料\" (\"读者编号\", \"读者姓名\", \"读者类型\", \"读者状态\", "
                       "\"无限制\", \"押金金额\") "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "SELECT %2, '张三丰' || (i % 1000), '普通读者', '正常', '是', 30 FROM n")
            .arg(kReaders)
            .arg(number));
}

void run(TestDb::Engine engine)
{
    TestDb t(engine);
    const QSqlDatabase db = t.db();
    QElapsedTimer timer;
    timer.start();
    addReaders(db);
    std::printf("\n[%s] %d readers generated in %.0f ms\n", qPrintable(TestDb::engineName(engine)), kReaders,
                ms(timer));

    // The median of a few runs: the machine is shared.
    std::vector<double> runs;
    // Overwritten by each run, so the line printed below gives the count of the last one.
    int changed = 0;
    for (int i = 0; i < 5; ++i) {
        changed = Readers::fillPinyin(db);
        runs.push_back(ms(timer));
    }
    std::printf("batch pinyin runs (ms):");
    for (double r : runs)
        std::printf(" %.0f", r);
    std::printf("\n");
    // Sorted only after the runs are printed, so that line keeps the order they ran in; the median
    // is then element 5 / 2 = 2, the third smallest.
    std::sort(runs.begin(), runs.end());
    const double pinyin = runs[runs.size() / 2];
    std::printf("batch pinyin over %d readers: %.0f ms, median of %d (target <= 1000 ms)%s\n", changed, pinyin,
                int(runs.size()), pinyin <= 1000 ? "" : "  BELOW TARGET");

    DBGridEh grid;
    // As a match anywhere in the name, 三丰99 fits the endings 99 and 990 to 999: 11 names of 100
    // readers each, 1,100 rows.
    const ListQuery q
        = ReaderQueries::quickSearch(ReaderQueries::QuickField::Name, QStringLiteral("三丰99"), true);
    grid.open(db, q.sql, q.binds);
    std::printf("fuzzy name search, first page: %.1f ms, %lld rows found\n", ms(timer),
                static_cast<long long>(grid.totalRows()));

    DepositRequest r;
    r.kind = DepositKind::Charge;
    r.amount = Money::yuan(1);
    r.date = QDate(2024, 5, 10);
    for (int i = 1; i <= 1000; ++i) {
        // Steps through the readers 97 apart, from R000098 to R097001. 1000 * 97 stays below
        // kReaders, so the remainder never wraps and each deposit goes to a different reader.
        r.readerNo = QStringLiteral("R%1").arg(i * 97 % kReaders + 1, 6, 10, QLatin1Char('0'));
        Deposits::record(db, r);
    }
    std::printf("1000 deposits (ledger row and balance each): %.0f ms\n", ms(timer));

    // Checks R000001 to R001000 and drops the answers, as only the time matters. Ten of these
    // readers, R000098 to R000971, were given a deposit by the loop above.
    for (int i = 1; i <= 1000; ++i)
        Readers::deleteRefusal(db, QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')));
    std::printf("1000 delete checks: %.0f ms\n", ms(timer));
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt reads this while constructing the QApplication, so it has to be set first; the grid in
    // run is a widget and needs that application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    run(TestDb::Engine::SQLite);
    if (TestDb::postgresAvailable())
        run(TestDb::Engine::PostgreSQL);
    return 0;
}
