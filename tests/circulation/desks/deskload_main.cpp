// One desk of the load test: lends and returns through the circulation
// services on a shared database, and reports what happened on stdout.
//
//   tsg_deskload (--sqlite FILE | --pg DATABASE) --cycles N --seed S --books B --readers R
//   tsg_deskload (--sqlite FILE | --pg DATABASE) --race READER BOOKID [--periodical|--audiovisual] [--copies]
//
//   tsg_deskload (--sqlite FILE | --pg DATABASE) --refund READER [--marked] [--during-loan]
//
// In the race form it prints "ready", waits for a line on stdin, then
// commits one loan and prints "lent", "refused: ..." or "error: ...".
// --periodical lends a periodical, --audiovisual an audio-visual item,
// instead of a book; --copies counts copies (一对一 off) instead of the one
// copy's state. The refund form does the same with the card refund of the
// reader ("refunded"), or with --marked the reader list's batch delete of
// the marked readers ("deleted N kept M"); with --during-loan it waits after
// the line until another desk's loan is being written (on PostgreSQL, while
// its insert sleeps in the test's trigger) or has been stored.

#include "DeskLoad.h"
#include "TestDb.h"
#include "Waits.h"
#include "circulation/cards/CardStatus.h"
#include "circulation/loans/AudioVisualLoans.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/loans/Lending.h"
#include "circulation/loans/Returns.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Tdm.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace circulation;

namespace {

const QDate kToday(2024, 3, 15);

QString argument(const QStringList &args, const QString &name, const QString &def = QString())
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : def;
}

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

LendingCommit lendingOf(const QString &reader, const QList<qint64> &books, int quota)
{
    LendingCommit c;
    c.readerNo = reader;
    c.operatorName = QStringLiteral("desk");
    c.today = kToday;
    c.oneToOne = true;
    c.quota = quota;
    c.renewals = 1;
    for (qint64 id : books)
        c.loans.append({ id, kToday.addDays(30) });
    return c;
}

int race(const QSqlDatabase &db, const QString &reader, qint64 bookId, const ItemKind *items, bool oneToOne)
{
    std::function<void()> lend;
    if (items) {
        LendingCommit c = lendingOf(reader, { bookId }, items->rules(db, QStringLiteral("学生")).quota);
        c.items = items;
        c.oneToOne = oneToOne;
        lend = [&db, c] { Lending::commit(db, c); };
    } else {
        AvLendCommit c;
        c.readerNo = reader;
        c.operatorName = QStringLiteral("desk");
        c.today = kToday;
        c.oneToOne = oneToOne;
        c.itemIds = { bookId };
        c.dueDates = { kToday.addDays(AudioVisualLoans::kLoanDays) };
        lend = [&db, c] { AudioVisualLoans::lend(db, c); };
    }
    say(QStringLiteral("ready"));
    QTextStream(stdin).readLine();
    try {
        lend();
        say(QStringLiteral("lent"));
    } catch (const DeskRefusal &r) {
        say(QStringLiteral("refused: ") + r.message());
    } catch (const DbError &e) {
        say(QStringLiteral("error: ") + e.message());
    }
    return 0;
}

// Another desk's loan is being written (on PostgreSQL its insert sleeps in
// the test's trigger) or has been stored.
bool loanUnderWay(const QSqlDatabase &db)
{
    const QString sleeping = QStringLiteral(R"(SELECT count(*) FROM pg_stat_activity
        WHERE datname = current_database() AND pid <> pg_backend_pid() AND wait_event = 'PgSleep')");
    const QString stored = QStringLiteral(R"(SELECT (SELECT count(*) FROM "书籍借阅清单")
        + (SELECT count(*) FROM "期刊借阅清单") + (SELECT count(*) FROM "音像借阅清单"))");
    return (Dialect::of(db).isPostgres() && Db::scalar(db, sleeping).toInt() > 0)
        || Db::scalar(db, stored).toInt() > 0;
}

int refund(const QSqlDatabase &db, const QString &reader, bool marked, bool duringLoan)
{
    say(QStringLiteral("ready"));
    QTextStream(stdin).readLine();
    if (duringLoan && !QTest::qWaitFor([&] { return loanUnderWay(db); }, Waits::kLimitMs)) {
        say(QStringLiteral("error: no loan under way"));
        return 0;
    }
    try {
        if (marked) {
            const BatchDeleteResult r = Readers::removeMarked(db);
            say(QStringLiteral("deleted %1 kept %2").arg(r.deleted).arg(r.keptWithLoans));
        } else {
            const DeleteRefusal refusal = CardStatus::refund(db, reader);
            say(refusal == DeleteRefusal::None
                    ? QStringLiteral("refunded")
                    : QStringLiteral("refused: ") + CardStatus::refundRefusalText(refusal));
        }
    } catch (const DbError &e) {
        say(QStringLiteral("error: ") + e.message());
    }
    return 0;
}

int load(const QSqlDatabase &db, const QStringList &args)
{
    const int cycles = argument(args, QStringLiteral("--cycles"), QStringLiteral("10")).toInt();
    const int books = argument(args, QStringLiteral("--books"), QStringLiteral("200")).toInt();
    const int readers = argument(args, QStringLiteral("--readers"), QStringLiteral("100")).toInt();
    QRandomGenerator random(argument(args, QStringLiteral("--seed"), QStringLiteral("1")).toUInt());
    const Rates rates = Rates::books(db, QStringLiteral("学生"));
    qint64 lendings = 0, loans = 0, returns = 0, refusals = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const QString reader
            = QStringLiteral("R%1").arg(random.bounded(1, readers + 1), 3, 10, QLatin1Char('0'));
        try {
            // The lending desk: the books it would accept, then the commit.
            QList<qint64> pending;
            const int wanted = random.bounded(1, 4);
            for (int i = 0; i < wanted; ++i) {
                const qint64 id = random.bounded(1, books + 1);
                const std::optional<ItemRow> b = Lending::item(db, id);
                if (pending.contains(id) || !b || !Lending::availability(db, *b, reader, true).ok()) {
                    ++refusals;
                    continue;
                }
                pending << id;
            }
            if (!pending.isEmpty() && Lending::currentLoans(db, reader) + pending.size() > deskload::kQuota) {
                ++refusals;
                pending.clear();
            }
            if (!pending.isEmpty()) {
                try {
                    Lending::commit(db, lendingOf(reader, pending, deskload::kQuota));
                    ++lendings;
                    loans += pending.size();
                } catch (const DeskRefusal &) {
                    ++refusals;
                }
            }
            // The return desk, for the same reader: some or all of the loans.
            QList<LoanRow> open = Returns::loansOf(db, reader, rates, kToday);
            QList<LoanRow> chosen;
            for (const LoanRow &r : open) {
                if (random.bounded(3) > 0)
                    chosen << r;
            }
            // Opposite orders at different desks must not deadlock.
            if (random.bounded(2) == 1)
                std::reverse(chosen.begin(), chosen.end());
            if (!chosen.isEmpty()) {
                ReturnCommit c;
                c.readerNo = reader;
                c.operatorName = QStringLiteral("desk");
                c.today = kToday;
                c.oneToOne = true;
                c.rates = rates;
                c.loans = chosen;
                try {
                    Returns::commit(db, c);
                    returns += chosen.size();
                } catch (const DeskRefusal &) {
                    ++refusals;
                }
            }
        } catch (const DbError &e) {
            say(QStringLiteral("error: ") + e.message());
        }
    }
    say(QStringLiteral("done lendings=%1 loans=%2 returns=%3 refusals=%4")
            .arg(lendings)
            .arg(loans)
            .arg(returns)
            .arg(refusals));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString connection = QStringLiteral("desk");
    bool open = false;
    if (args.contains(QStringLiteral("--sqlite"))) {
        open = Tdm::openSqlite(connection, argument(args, QStringLiteral("--sqlite")));
    } else {
        open = TestDb::openPg(connection, argument(args, QStringLiteral("--pg"))).isOpen();
    }
    if (!open) {
        say(QStringLiteral("error: ") + Db::connectionErrorText());
        return 2;
    }
    const QSqlDatabase db = QSqlDatabase::database(connection);
    if (args.contains(QStringLiteral("--refund")))
        return refund(db, argument(args, QStringLiteral("--refund")),
                      args.contains(QStringLiteral("--marked")),
                      args.contains(QStringLiteral("--during-loan")));
    if (args.contains(QStringLiteral("--race")))
        return race(db, argument(args, QStringLiteral("--race")),
                    args.value(args.indexOf(QStringLiteral("--race")) + 2).toLongLong(),
                    args.contains(QStringLiteral("--audiovisual"))      ? nullptr
                        : args.contains(QStringLiteral("--periodical")) ? &ItemKind::periodicals()
                                                                        : &ItemKind::books(),
                    !args.contains(QStringLiteral("--copies")));
    return load(db, args);
}
