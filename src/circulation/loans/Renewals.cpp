/*
 * Lists a reader's loans for renewal and renews the chosen ones in a single transaction. The loan
 * kind picks the tables, and both kinds go through the same SQL. A commit locks the reader's row,
 * then updates loan by loan under a condition that holds the renewal limit; the first loan that
 * fails it causes a refusal that undoes the earlier ones. The list and the update must read
 * missing counts alike, or the desk would offer renewals that the commit refuses.
 */
#include "circulation/loans/Renewals.h"

#include "circulation/loans/DeskRefusal.h"
#include "circulation/loans/ItemKind.h"
#include "circulation/loans/ItemRowLocks.h"
#include "circulation/readers/ReaderRow.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Money.h"

#include <QSqlQuery>

namespace circulation {

namespace {

// Renewals read the same tables as the lending and return desks.
const ItemKind &tables(LoanKind kind)
{
    // Any kind but Book is served from the periodical tables.
    return kind == LoanKind::Book ? ItemKind::books() : ItemKind::periodicals();
}

} // namespace

int Renewals::loanCount(const QSqlDatabase &db, LoanKind kind, const QString &readerNo)
{
    const ItemKind &t = tables(kind);
    // Counts loan rows without joining the items, so it can exceed the number of rows from
    // loansOf, which leaves out a loan whose item row is gone.
    return Db::scalar(
               db,
               QStringLiteral(R"(SELECT count(*) FROM %1 WHERE "读者索引" = ?)").arg(Dialect::quote(t.loans)),
               { readerNo })
        .toInt();
}

QList<RenewalRow> Renewals::loansOf(const QSqlDatabase &db, LoanKind kind, const QString &readerNo)
{
    const ItemKind &t = tables(kind);
    // A kind without a copy number selects NULL in its place, which keeps the positions read below
    // the same for both kinds.
    const QString copyNo
        = t.copyNo.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("i.") + Dialect::quote(t.copyNo);
    QSqlQuery q = Db::exec(
        db,
        QStringLiteral(R"(SELECT l."序号", i."ID", i.%1, i.%2, %3, i."分类名称", i.%4, i."出版社名", )"
                       R"(l."借阅日期", l."应还日期", l."允许续借", l."已经续借" )"
                       R"(FROM %5 l JOIN %6 i ON i."ID" = l.%7 WHERE l."读者索引" = ? ORDER BY l."序号")")
            .arg(Dialect::quote(t.number), Dialect::quote(t.title), copyNo, Dialect::quote(t.price),
                 Dialect::quote(t.loans), Dialect::quote(t.items), Dialect::quote(t.itemKey)),
        { readerNo });
    QList<RenewalRow> rows;
    while (q.next()) {
        RenewalRow r;
        r.serial = q.value(0).toLongLong();
        r.itemId = q.value(1).toLongLong();
        r.number = q.value(2).toString();
        r.title = q.value(3).toString();
        const QString copy = q.value(4).toString();
        // Joined as in ItemRow::displayTitle: the title, a blank and the copy number, or the title
        // alone.
        if (!copy.isEmpty())
            r.title += QLatin1Char(' ') + copy;
        r.className = q.value(5).toString();
        r.price = q.value(6).isNull() ? QString() : Money::fromVariant(q.value(6)).toString();
        r.publisher = q.value(7).toString();
        r.loanDate = dateOf(q.value(8));
        r.dueDate = dateOf(q.value(9));
        // A NULL allowance counts as 1 and a NULL used count as 0, the same defaults as COALESCE
        // in the update of commitOnce. Change them together.
        r.allowed = q.value(10).isNull() ? 1 : q.value(10).toInt();
        r.used = q.value(11).isNull() ? 0 : q.value(11).toInt();
        rows.append(r);
    }
    return rows;
}

void Renewals::commit(const QSqlDatabase &db, const RenewalCommit &commit)
{
    // A repeat starts from the beginning with a new transaction, so a renewal from the failed
    // attempt is not counted twice.
    Db::retryOnce([&] { commitOnce(db, commit); });
}

void Renewals::commitOnce(const QSqlDatabase &db, const RenewalCommit &c)
{
    const ItemKind &t = tables(c.kind);
    const Dialect d = Dialect::of(db);
    const QVariant today = d.dateValue(c.today);
    // Counted from today, not from the old due date: 30 days renewed on 1 March give 31 March,
    // however much time was left. The loan date is also set to today, so days lent are later
    // counted from the renewal.
    const QVariant due = d.dateValue(c.today.addDays(c.renewDays));
    const QString loans = Dialect::quote(t.loans);
    Db::Transaction tx(db);
    // As every commit that keeps loans for a reader: the reader's row first.
    lockReader(db, c.readerNo);
    for (const qint64 serial : c.serials) {
        // The count allowed is checked by the update itself: a second desk
        // that renewed the same loan meanwhile leaves no row to change.
        const int changed
            = Db::execCount(db,
                            QStringLiteral(R"(UPDATE %1 SET "借阅日期" = ?, "应还日期" = ?, )"
                                           R"("已经续借" = COALESCE("已经续借", 0) + 1 )"
                                           R"(WHERE "序号" = ? AND "读者索引" = ? )"
                                           R"(AND COALESCE("已经续借", 0) < COALESCE("允许续借", 1))")
                                .arg(loans),
                            { today, due, serial, c.readerNo });
        if (changed == 1)
            continue;
        // Asked only after a failed update, to choose the message: a row still there has used up
        // its renewals, and none means the loan is no longer this reader's.
        const bool stillLent
            = Db::scalar(
                  db,
                  QStringLiteral(R"(SELECT count(*) FROM %1 WHERE "序号" = ? AND "读者索引" = ?)").arg(loans),
                  { serial, c.readerNo })
                  .toInt()
            > 0;
        // The number passed along is the loan's 序号, so itemId() of a renewal refusal holds a loan
        // serial and not an item ID.
        throw DeskRefusal(stillLent
                              ? usedUpText(c.kind)
                              : (c.kind == LoanKind::Book ? QStringLiteral("该书籍已经归还，不能续借！")
                                                          : QStringLiteral("该期刊已经归还，不能续借！")),
                          serial);
    }
    // Reached only when each serial changed its row. The reader's 借阅次数 is left alone: a renewal
    // does not count as a new loan.
    tx.commit();
}

QString Renewals::usedUpText(LoanKind kind)
{
    // Also the text of the refusal commitOnce throws when a loan has reached its limit.
    return kind == LoanKind::Book ? QStringLiteral("请选中要续借的书籍！达到续借次数的书籍将不能续借！")
                                  : QStringLiteral("请选中要续借的期刊！达到续借次数的期刊将不能续借！");
}

QString Renewals::noLoansText(LoanKind kind)
{
    return kind == LoanKind::Book ? QStringLiteral("该读者没有续借图书信息！")
                                  : QStringLiteral("该读者没有续借期刊信息！");
}

QString Renewals::doneText(LoanKind kind)
{
    return kind == LoanKind::Book ? QStringLiteral("书籍续借成功！") : QStringLiteral("期刊续借成功！");
}

} // namespace circulation
