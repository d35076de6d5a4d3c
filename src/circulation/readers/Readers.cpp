/*
 * Looks up, deletes, marks and completes rows of the reader table. Deletion goes lock, then loan
 * count, then DELETE, within one transaction, so that the answer about open loans still holds when
 * the row goes. remove and removeMarked share removeLocked for the last two steps, and each wraps
 * its whole transaction in Db::retryOnce. The two column lists also feed the SQL of ReaderQueries
 * and of add and update, so a change to them reaches those statements. find, exists and
 * numberForIdCard ignore letter case; locking, marking and deleting match the stored number
 * exactly.
 */
#include "circulation/readers/Readers.h"

#include "circulation/readers/ReaderRow.h"
#include "core/BulkInsert.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/TextFunctions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace circulation {

namespace {

QString selectList(const QStringList &columns)
{
    QStringList cols;
    for (const QString &c : columns)
        cols << Dialect::quote(c);
    return QStringLiteral(R"(SELECT %1 FROM "读者资料")").arg(cols.join(QLatin1String(", ")));
}

} // namespace

// The photo comes last and is the only difference from listColumns(), which keeps blobs out of
// list queries.
QStringList Readers::columns()
{
    return listColumns() << QStringLiteral("Image");
}

QStringList Readers::listColumns()
{
    return { QStringLiteral("选中"),     QStringLiteral("读者状态"), QStringLiteral("读者编号"),
             QStringLiteral("读者姓名"), QStringLiteral("读者性别"), QStringLiteral("读者类型"),
             QStringLiteral("单位部门"), QStringLiteral("押金金额"), QStringLiteral("身份证号"),
             QStringLiteral("出生日期"), QStringLiteral("办证日期"), QStringLiteral("截止日期"),
             QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址"),
             QStringLiteral("借阅次数"), QStringLiteral("无限制"),   QStringLiteral("拼音"),
             QStringLiteral("备注信息"), QStringLiteral("照片") };
}

// The expiry date stays unset, which fits 无限制 = 是: ReaderQueries::expired looks only at readers
// with 否.
Reader Readers::preset(const QDate &today)
{
    Reader r;
    r.issueDate = today;
    r.state = QStringLiteral("正常");
    r.deposit = Money();
    r.unlimited = QStringLiteral("是");
    return r;
}

// A year counts as 365 days, so leap days shorten the term: one year from 2024-01-01 ends on
// 2024-12-31. The cast to qint64 keeps the product from overflowing int.
QDate Readers::expiryAfter(const QDate &from, int validYears)
{
    return from.addDays(qint64(validYears) * 365);
}

std::optional<Reader> Readers::find(const QSqlDatabase &db, const QString &number)
{
    const Dialect d = Dialect::of(db);
    QSqlQuery q = Db::exec(db,
                           selectList(columns()) + QStringLiteral(" WHERE ")
                               + d.equalsIgnoreCase(QStringLiteral(R"("读者编号")")),
                           { number });
    if (!q.next())
        return std::nullopt;
    return readerFromQuery(q);
}

QString Readers::numberForIdCard(const QSqlDatabase &db, const QString &idNumber)
{
    const QString id = idNumber.trimmed();
    // Without this, a blank card number would be compared with the stored ones and could pick a
    // reader who has none recorded.
    if (id.isEmpty())
        return {};
    const Dialect d = Dialect::of(db);
    // When several readers share the card number, the one whose reader number sorts first wins.
    return Db::scalar(
               db,
               QStringLiteral(R"(SELECT "读者编号" FROM "读者资料" WHERE %1 ORDER BY "读者编号" LIMIT 1)")
                   .arg(d.equalsIgnoreCase(QStringLiteral(R"("身份证号")"))),
               { id })
        .toString();
}

bool Readers::exists(const QSqlDatabase &db, const QString &number)
{
    const Dialect d = Dialect::of(db);
    return Db::scalar(db,
                      QStringLiteral(R"(SELECT count(*) FROM "读者资料" WHERE %1)")
                          .arg(d.equalsIgnoreCase(QStringLiteral(R"("读者编号")"))),
                      { number })
               .toLongLong()
        > 0;
}

// Counts the open loans of all three kinds in one statement and reports the first kind found:
// counts of 0, 2 and 1 give OpenPeriodicalLoans. It neither locks nor checks that the reader
// exists, so a caller about to delete or renumber must lock the row first.
DeleteRefusal Readers::deleteRefusal(const QSqlDatabase &db, const QString &number)
{
    // The loan tables a reader's removal must find empty, in the order of the refusals.
    const QString ofReader = Dialect::of(db).equalsIgnoreCase(QStringLiteral(R"("读者索引")"));
    QSqlQuery q = Db::exec(db,
                           QStringLiteral(R"(SELECT (SELECT count(*) FROM "书籍借阅清单" WHERE %1), )"
                                          R"((SELECT count(*) FROM "期刊借阅清单" WHERE %1), )"
                                          R"((SELECT count(*) FROM "音像借阅清单" WHERE %1))")
                               .arg(ofReader),
                           { number, number, number });
    // A SELECT of bare subqueries returns exactly one row, so the result needs no test.
    q.next();
    const DeleteRefusal refusals[] = { DeleteRefusal::OpenBookLoans, DeleteRefusal::OpenPeriodicalLoans,
                                       DeleteRefusal::OpenAudioVisualLoans };
    for (int i = 0; i < 3; ++i) {
        if (q.value(i).toLongLong() > 0)
            return refusals[i];
    }
    return DeleteRefusal::None;
}

QString Readers::refusalText(DeleteRefusal refusal)
{
    switch (refusal) {
    case DeleteRefusal::OpenBookLoans:
        return QStringLiteral("此读者有书籍未归还，不能删除！");
    case DeleteRefusal::OpenPeriodicalLoans:
        return QStringLiteral("此读者有期刊未归还，不能删除！");
    case DeleteRefusal::OpenAudioVisualLoans:
        return QStringLiteral("此读者有音像制品未归还，不能删除！");
    case DeleteRefusal::Gone:
        return QStringLiteral("没有找到该读者编号！");
    case DeleteRefusal::None:
        break;
    }
    return {};
}

// The lock lasts only as long as the caller's transaction, so call it inside one; false means no
// row has exactly this number.
bool Readers::lock(const QSqlDatabase &db, const QString &number)
{
    return Db::exec(db,
                    QStringLiteral(R"(SELECT "读者编号" FROM "读者资料" WHERE "读者编号" = ?)")
                        + Dialect::of(db).forUpdate(),
                    { number })
        .next();
}

namespace {

// Inside a transaction that holds the reader's row: on PostgreSQL the
// loans are counted by a statement of their own, begun after the lock, so
// it sees a loan that the desk holding the lock before us committed.
DeleteRefusal removeLocked(const QSqlDatabase &db, const QString &number)
{
    const DeleteRefusal refusal = Readers::deleteRefusal(db, number);
    if (refusal != DeleteRefusal::None)
        return refusal;
    if (Db::execCount(db, QStringLiteral(R"(DELETE FROM "读者资料" WHERE "读者编号" = ?)"), { number }) != 1)
        return DeleteRefusal::Gone;
    return DeleteRefusal::None;
}

} // namespace

DeleteRefusal Readers::remove(const QSqlDatabase &db, const QString &number)
{
    return Db::retryOnce([&] {
        Db::Transaction tx(db);
        if (!lock(db, number))
            return DeleteRefusal::Gone;
        const DeleteRefusal refusal = removeLocked(db, number);
        if (refusal == DeleteRefusal::None)
            tx.commit();
        return refusal;
    });
}

BatchDeleteResult Readers::removeMarked(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    return Db::retryOnce([&] {
        Db::Transaction tx(db);
        // Every marked reader's row first, in number order, then each judged.
        QStringList marked;
        {
            // Number order makes two concurrent runs take the row locks in the same sequence,
            // which keeps them from waiting on each other in a circle. The inner scope ends the
            // query before the deletes start.
            QSqlQuery q = Db::exec(db,
                                   QStringLiteral(R"(SELECT "读者编号" FROM "读者资料" WHERE "选中" = %1 )"
                                                  R"(ORDER BY "读者编号")")
                                           .arg(d.boolLiteral(true))
                                       + d.forUpdate());
            while (q.next())
                marked << q.value(0).toString();
        }
        // Created inside the retried function, so a second attempt counts from zero.
        BatchDeleteResult result;
        for (const QString &number : marked) {
            const DeleteRefusal refusal = removeLocked(db, number);
            // Gone is counted in neither total; with five marked, three free and two with loans,
            // the result is deleted 3 and keptWithLoans 2.
            if (refusal == DeleteRefusal::None)
                ++result.deleted;
            else if (refusal != DeleteRefusal::Gone)
                ++result.keptWithLoans;
        }
        // Commits even when some readers were kept: their refusals do not undo the other
        // deletions.
        tx.commit();
        return result;
    });
}

void Readers::markAll(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    Db::exec(db, QStringLiteral(R"(UPDATE "读者资料" SET "选中" = %1)").arg(d.boolLiteral(true)));
}

void Readers::unmarkAll(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    Db::exec(db,
             QStringLiteral(R"(UPDATE "读者资料" SET "选中" = %1 WHERE "选中" = %2)")
                 .arg(d.boolLiteral(false), d.boolLiteral(true)));
}

void Readers::setMarked(const QSqlDatabase &db, const QString &number, bool marked)
{
    const Dialect d = Dialect::of(db);
    Db::exec(db,
             QStringLiteral(R"(UPDATE "读者资料" SET "选中" = %1 WHERE "读者编号" = ?)")
                 .arg(d.boolLiteral(marked)),
             { number });
}

int Readers::fillPinyin(const QSqlDatabase &db, const std::function<void(int, int)> &progress)
{
    Db::Transaction tx(db);
    // All rows are read before the first update, so the reading query is closed when BulkUpdate
    // begins.
    QList<QPair<QString, QString>> rows;
    {
        QSqlQuery q = Db::exec(
            db, QStringLiteral(R"(SELECT "读者编号", "读者姓名" FROM "读者资料" ORDER BY "读者编号")"));
        while (q.next())
            rows.append({ q.value(0).toString(), q.value(1).toString() });
    }
    Db::BulkUpdate update(db, QStringLiteral("读者资料"), QStringLiteral("读者编号"), { QStringLiteral("拼音") });
    const int total = int(rows.size());
    const int chunk = update.rowsPerCall();
    QVariantList values;
    int changed = 0;
    for (int from = 0; from < total; from += chunk) {
        const int to = std::min(total, from + chunk);
        values.clear();
        for (int i = from; i < to; ++i) {
            // Readers with a blank name are skipped and keep the 拼音 they have.
            const QString name = rows[i].second.trimmed();
            if (!name.isEmpty())
                values << rows[i].first << PinyinInitials(name);
        }
        update.update(values);
        // Each reader adds two values, key and initials, so 6 values mean 3 readers.
        changed += int(values.size() / 2);
        // Skipped readers are reported too, so the progress ends at total although changed may be
        // smaller. It runs before the commit.
        if (progress) {
            for (int i = from; i < to; ++i)
                progress(i + 1, total);
        }
    }
    tx.commit();
    return changed;
}

QByteArray Readers::photo(const QSqlDatabase &db, const QString &number)
{
    return Db::scalar(db, QStringLiteral(R"(SELECT "Image" FROM "读者资料" WHERE "读者编号" = ?)"),
                      { number })
        .toByteArray();
}

} // namespace circulation
