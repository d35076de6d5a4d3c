/*
 * Measures and checks circulation desks working at the same time on one database. seed() fills in
 * a reader type, readers and books; run() starts one driver process per desk and adds up the
 * figures they print; inconsistencies() compares those sums with the tables. The reported figures
 * cover one run alone, so the three belong together on a database that held no loans before.
 */
#include "DeskLoad.h"

#include "TestDb.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <memory>
#include <vector>

namespace deskload {

void seed(const QSqlDatabase &db, const Size &size)
{
    // As the program opens the file: the desks' processes share it in WAL mode.
    if (Dialect::of(db).isSqlite())
        Db::setUpSqliteConnection(db);
    // A single transaction for all rows: SQLite would otherwise commit after each insert, which is
    // slow for many books.
    Db::Transaction tx(db);
    Db::exec(
        db,
        QStringLiteral("INSERT INTO \"读者类型\" (\"类型名称\", \"书籍借出册数\", \"书籍借出天数\", "
                       "\"书籍续借次数\", \"书籍续借天数\", \"书籍每日租金\", \"书籍超期罚款\", \"无限制\") "
                       "VALUES (?, ?, 30, 1, 30, '0.1', '0.2', '否')"),
        { QStringLiteral("学生"), kQuota });
    // Numbers are padded to three digits, so reader 7 becomes R007; the drivers get just the count
    // and not the list.
    for (int r = 1; r <= size.readers; ++r)
        Db::exec(db,
                 QStringLiteral("INSERT INTO \"读者资料\" (\"读者编号\", \"读者姓名\", \"读者类型\", "
                                "\"读者状态\", \"无限制\") VALUES (?, ?, ?, '正常', '是')"),
                 { QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0')), QStringLiteral("读者%1").arg(r),
                   QStringLiteral("学生") });
    // Each book starts on the shelf with one copy and a lending count of 0, the baseline that
    // inconsistencies() measures from.
    for (int b = 1; b <= size.books; ++b)
        Db::exec(db,
                 QStringLiteral("INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"在馆状态\", "
                                "\"馆内剩余\", \"借出次数\") VALUES (?, ?, '在馆', 1, 0)"),
                 { QStringLiteral("B%1").arg(b, 4, 10, QLatin1Char('0')), QStringLiteral("书%1").arg(b) });
    tx.commit();
}

QString driverPath()
{
    return QStringLiteral(TSG_BINARY_DIR "/tests/circulation/tsg_deskload");
}

// Each driver opens the database for itself by this name, so an in-memory SQLite database would
// not do: a separate process would not see its rows.
QStringList databaseArguments(const QSqlDatabase &db)
{
    if (Dialect::of(db).isPostgres())
        return { QStringLiteral("--pg"), db.databaseName() };
    return { QStringLiteral("--sqlite"), db.databaseName() };
}

Outcome run(const QSqlDatabase &db, const Size &size)
{
    Outcome o;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> drivers;
    // Starts all drivers before waiting for the first; waiting inside this loop would run the
    // desks one after another.
    for (int i = 0; i < size.processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(driverPath());
        // The seed differs per driver but is the same in each run: three processes get 1000, 1001
        // and 1002.
        p->setArguments(databaseArguments(db)
                        + QStringList { QStringLiteral("--cycles"), QString::number(size.cycles),
                                        QStringLiteral("--seed"), QString::number(1000 + i),
                                        QStringLiteral("--books"), QString::number(size.books),
                                        QStringLiteral("--readers"), QString::number(size.readers) });
        p->start();
        drivers.push_back(std::move(p));
    }
    // Anchored at both ends, so a cut-off or altered report does not match and its driver counts
    // as not having reported.
    static const QRegularExpression done(
        QStringLiteral("^done lendings=(\\d+) loans=(\\d+) returns=(\\d+) refusals=(\\d+)$"));
    for (int i = 0; i < size.processes; ++i) {
        QProcess &p = *drivers[i];
        // Waits without a time limit. A driver that crashed or could not start becomes an error
        // and adds nothing to the sums.
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) {
            o.errors << QStringLiteral("driver %1 did not finish: %2").arg(i).arg(p.errorString());
            continue;
        }
        const QStringList lines
            = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        bool reported = false;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("error: "))) {
                // 7 is the length of the "error: " prefix.
                o.errors << QStringLiteral("driver %1: %2").arg(i).arg(line.mid(7));
                continue;
            }
            const QRegularExpressionMatch m = done.match(line);
            if (m.hasMatch()) {
                o.lendings += m.captured(1).toLongLong();
                o.loans += m.captured(2).toLongLong();
                o.returns += m.captured(3).toLongLong();
                o.refusals += m.captured(4).toLongLong();
                reported = true;
            }
        }
        // An exit code of 0 is not enough: without its report line a driver's loans would be
        // missing from the sums.
        if (!reported || p.exitCode() != 0)
            o.errors << QStringLiteral("driver %1 exit %2: %3")
                            .arg(i)
                            .arg(p.exitCode())
                            .arg(QString::fromUtf8(p.readAllStandardError()).trimmed());
    }
    // Includes the time the processes take to start.
    o.seconds = clock.elapsed() / 1000.0;
    return o;
}

// An empty list means that the tables agree with the reports.
QStringList inconsistencies(const QSqlDatabase &db, const Outcome &o)
{
    QStringList out;
    // Every book: lent exactly when it has an open loan, never twice; its
    // copy count untouched in this mode.
    QSqlQuery q
        = Db::exec(db,
                   QStringLiteral("SELECT b.\"书籍编号\", b.\"在馆状态\", b.\"馆内剩余\", "
                                  "(SELECT count(*) FROM \"书籍借阅清单\" l WHERE l.\"书籍索引\" = b.\"ID\") "
                                  "FROM \"书籍资料\" b ORDER BY b.\"ID\""));
    while (q.next()) {
        const QString state = q.value(1).toString();
        const int open = q.value(3).toInt();
        // Two states are allowed: no open loan and on the shelf, or one open loan and lent. Two
        // open loans fail whatever the status says, which catches two desks lending the same book.
        const bool ok = (open == 0 && state == u"在馆"_qs) || (open == 1 && state == u"借出"_qs);
        if (!ok || q.value(2).toInt() != 1)
            out << QStringLiteral("book %1: %2, 馆内剩余 %3, %4 open loans")
                       .arg(q.value(0).toString(), state, q.value(2).toString())
                       .arg(open);
    }
    q.finish();
    // Catches two desks that each saw a reader below the quota and together went over it.
    QSqlQuery over = Db::exec(
        db,
        QStringLiteral(
            "SELECT \"读者索引\", count(*) FROM \"书籍借阅清单\" GROUP BY \"读者索引\" HAVING count(*) > ?"),
        { kQuota });
    while (over.next())
        out << QStringLiteral("reader %1 holds %2 books")
                   .arg(over.value(0).toString(), over.value(1).toString());
    over.finish();
    // Nothing written twice or half: the ledgers add up to what the desks reported.
    const qint64 open = Db::scalar(db, QStringLiteral("SELECT count(*) FROM \"书籍借阅清单\"")).toLongLong();
    const qint64 returned
        = Db::scalar(db, QStringLiteral("SELECT count(*) FROM \"书籍归还清单\"")).toLongLong();
    const qint64 lentTimes
        = Db::scalar(db, QStringLiteral("SELECT COALESCE(sum(\"借出次数\"), 0) FROM \"书籍资料\""))
              .toLongLong();
    // seed() does not set this column, and a sum without values is NULL, so COALESCE turns it into
    // 0.
    const qint64 readerTimes
        = Db::scalar(db, QStringLiteral("SELECT COALESCE(sum(\"借阅次数\"), 0) FROM \"读者资料\""))
              .toLongLong();
    // A loan is either still open or returned: with 8 reported and 3 returned, 5 must be open and
    // the books' lending counts must add up to 8.
    if (open + returned != o.loans || lentTimes != o.loans)
        out << QStringLiteral("loans: %1 reported, %2 open + %3 returned, 借出次数 %4")
                   .arg(o.loans)
                   .arg(open)
                   .arg(returned)
                   .arg(lentTimes);
    if (returned != o.returns)
        out << QStringLiteral("returns: %1 reported, %2 written").arg(o.returns).arg(returned);
    // Readers are counted once per lending commit and not per book, so this is compared with
    // lendings and not with loans.
    if (readerTimes != o.lendings)
        out << QStringLiteral("借阅次数: %1 lending commits, %2 counted").arg(o.lendings).arg(readerTimes);
    return out;
}

} // namespace deskload
