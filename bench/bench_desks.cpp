// The lending and return desks' commits on a catalogue of 100,000 books (and
// then 100,000 periodicals) and 20,000 readers with 30,000 open loans: 20
// readers each borrow 10 items (the reader check, ten look-ups and the
// commit), then return them (the listing and the commit). SQLite always,
// PostgreSQL too when TUSHUGUAN_TEST_PG names a server.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "TestDb.h"
#include "circulation/desks/ReaderCheck.h"
#include "circulation/desks/booklendDlg.h"
#include "circulation/loans/Lending.h"
#include "circulation/loans/Returns.h"
#include "core/Db.h"
#include "core/Dialect.h"

using namespace circulation;

namespace {

// Must stay at or above kOpenLoans + kRounds * kPerCommit, here 30,200, or the lending rounds run
// out of items that are in the library.
const int kBooks = 100000;
const int kReaders = 20000;
const int kOpenLoans = 30000;
const int kRounds = 20;
const int kPerCommit = 10;
// A fixed day, so due dates and overdue days come out the same whenever the bench is run.
const QDate kToday(2024, 3, 15);

// Restarts the clock at each reading; the loops below rely on this to divide their time between
// desk work and commits.
double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

// Gives an SQL expression, not a value: with prefix B, row i = 42 yields B000042. QString::arg()
// takes the %06 in the SQLite form for marker 6, and it survives because later arg() calls fill
// lower markers first.
QString padded(const Dialect &d, const char *prefix)
{
    return d.isSqlite() ? QStringLiteral("printf('%1%06d', i)").arg(QLatin1String(prefix))
                        : QStringLiteral("'%1' || lpad(i::text, 6, '0')").arg(QLatin1String(prefix));
}

// Generates the rows inside the database, with one INSERT ... SELECT for each large table. The
// reader type goes in with limits for both books and periodicals, so the same fill serves either
// kind.
void fill(const QSqlDatabase &db, const ItemKind &k)
{
    const Dialect d = Dialect::of(db);
    // Counts i from 1 up to the limit, both included. It stands between the INSERT's column list
    // and its SELECT, and ends in a space so that the pieces can be joined.
    const QString series
        = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    Db::exec(
        db,
        QStringLiteral("INSERT INTO \"读者类型\" (\"类型名称\", \"书籍借出册数\", \"书籍借出天数\", "
                       "\"书籍续借次数\", \"书籍每日租金\", \"书籍超期罚款\", \"杂志借出册数\", "
                       "\"杂志借出天数\", \"期刊续借次数\", \"期刊每日租金\", \"期刊超期罚款\", \"无限制\") "
                       "VALUES ('学生', 20, 30, 1, 0.1, 0.5, 20, 30, 1, 0.1, 0.5, '否')"));
    Db::exec(
        db,
        QStringLiteral("INSERT INTO \"读者资料\" (\"读者编号\", \"读者姓名\", \"读者类型\", \"读者状态\", "
                       "\"无限制\", \"押金金额\") ")
            + series.arg(kReaders)
            + QStringLiteral("SELECT %1, '读者' || i, '学生', '正常', '是', 30 FROM n").arg(padded(d, "R")));
    // The first kOpenLoans items are lent, one each to the readers in turn.
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (%2, %3, %4, \"分类名称\", \"出版社名\", %5, \"在馆状态\") ")
                     .arg(Dialect::quote(k.items), Dialect::quote(k.number), Dialect::quote(k.title),
                          Dialect::quote(k.isbn), Dialect::quote(k.price))
                 + series.arg(kBooks)
                 + QStringLiteral("SELECT %1, '书名' || i, '978' || i, '文学', '出版社', 25.5, "
                                  "CASE WHEN i <= %2 THEN '借出' ELSE '在馆' END FROM n")
                       .arg(padded(d, "B"))
                       .arg(kOpenLoans));
    // The item key is i itself, which relies on the new item table having numbered its rows from 1
    // in order. Loan 1 goes to R000002, loan 20,000 to R000001 and loan 20,001 to R000002 again,
    // so no reader has more than two. Lent on 4 February and due on 5 March, they are ten days
    // overdue on kToday.
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (\"读者索引\", %2, \"借阅日期\", \"应还日期\", \"操作员\") ")
                     .arg(Dialect::quote(k.loans), Dialect::quote(k.itemKey))
                 + series.arg(kOpenLoans)
                 + QStringLiteral("SELECT %1, i, ?, ?, 'admin' FROM n")
                       .arg(d.isSqlite()
                                ? QStringLiteral("printf('R%06d', (i % %1) + 1)").arg(kReaders)
                                : QStringLiteral("'R' || lpad(((i % %1) + 1)::text, 6, '0')").arg(kReaders)),
             { d.dateValue(kToday.addDays(-40)), d.dateValue(kToday.addDays(-10)) });
}

// Works on a database of its own. The lending rounds have to come first, as the return rounds pick
// the same readers and give back what was lent to them.
void run(TestDb::Engine engine, const ItemKind &k)
{
    TestDb t(engine);
    const QSqlDatabase db = t.db();
    QElapsedTimer timer;
    timer.start();
    fill(db, k);
    std::printf("\n[%s] %d %s, %d readers, %d open loans generated in %.0f ms\n",
                qPrintable(TestDb::engineName(engine)), kBooks, qPrintable(k.items), kReaders, kOpenLoans,
                ms(timer));

    // Compares addresses, so k must be the very object that ItemKind::books() returns, as it is
    // when main() passes it.
    if (&k == &ItemKind::books()) {
        TfrmbookLend w(db);
        timer.restart();
        w.FormShow();
        std::printf("lending desk shown (name list of %d readers in pinyin order): %.0f ms\n", kReaders,
                    ms(timer));
    }

    double desk = 0;
    double commits = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Round 3 gives 2,991 + 1, so R002992. The steps of 997 stay below kReaders for all 20
        // rounds, so each round has a different reader.
        const QString reader = QStringLiteral("R%1").arg(round * 997 % kReaders + 1, 6, 10, QLatin1Char('0'));
        const DeskReaderCheck check = checkDeskReader(db, reader, kToday, Desk::BookLending);
        const int loans = Lending::currentLoans(db, check.reader->number, k);
        const LoanRules rules = k.rules(db, check.reader->type);
        LendingCommit c;
        c.items = &k;
        c.readerNo = check.reader->number;
        c.today = kToday;
        c.quota = rules.quota;
        c.renewals = rules.renewals;
        for (int j = 0; j < kPerCommit; ++j) {
            // Starts just past the lent items and never repeats one: round 2, j = 5 gives 30,026.
            // The look-up text has a small b, while the stored numbers begin with B.
            const int n = kOpenLoans + 1 + round * kPerCommit + j;
            const QList<ItemRow> found = Lending::findItems(
                db, ItemField::Number, QStringLiteral("b%1").arg(n, 6, 10, QLatin1Char('0')), k);
            // The j items already gathered count towards the quota: with two old loans the tenth
            // item compares 11 with 20. A refusal is only printed and does not stop the run.
            if (found.size() != 1 || !Lending::availability(db, found.first(), c.readerNo, true, k).ok()
                || loans + j >= rules.quota)
                std::printf("unexpected refusal for book %d\n", n);
            c.loans.append({ found.first().id, Lending::dueDate(kToday, rules.days) });
        }
        // Covers the reader check, the rules and the ten look-ups; the restart inside ms() leaves
        // the next reading to the commit alone.
        desk += ms(timer);
        Lending::commit(db, c);
        commits += ms(timer);
    }
    std::printf("lending: reader check and %d look-ups %.1f ms, commit of %d loans %.1f ms (mean of %d)\n",
                kPerCommit, desk / kRounds, kPerCommit, commits / kRounds, kRounds);

    double listing = 0;
    double returns = 0;
    int returned = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString reader = QStringLiteral("R%1").arg(round * 997 % kReaders + 1, 6, 10, QLatin1Char('0'));
        const DeskReaderCheck check = checkDeskReader(db, reader, kToday, Desk::Return);
        const Rates rates = Rates::of(db, check.reader->type, k);
        QList<LoanRow> rows = Returns::loansOf(db, check.reader->number, rates, kToday, k);
        // The ten loans of this run, not the older ones.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const LoanRow &r) { return r.item.id <= kOpenLoans; }),
                   rows.end());
        ReturnCommit c;
        c.items = &k;
        c.readerNo = check.reader->number;
        c.today = kToday;
        // The same rates serve the listing and the commit.
        c.rates = rates;
        c.loans = rows;
        listing += ms(timer);
        Returns::commit(db, c);
        returns += ms(timer);
        // Should reach 200, 20 rounds of ten; a lower figure in the printout means that some of
        // the new loans were not listed.
        returned += rows.size();
    }
    std::printf(
        "return: reader check and listing %.1f ms, commit of %d returns %.1f ms (mean of %d; %d returned)\n",
        listing / kRounds, kPerCommit, returns / kRounds, kRounds, returned);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each kind and engine pair gets a new database from run(), so the periodicals do not share
    // tables with the books' loans.
    for (const ItemKind *k : { &ItemKind::books(), &ItemKind::periodicals() }) {
        run(TestDb::Engine::SQLite, *k);
        if (TestDb::postgresAvailable())
            run(TestDb::Engine::PostgreSQL, *k);
    }
    return 0;
}
