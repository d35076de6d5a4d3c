/*
 * Lists a reader's open loans with what each would cost on a given day, and turns chosen loans
 * into return rows in one transaction. Both paths price through RentFine::of, but the commit reads
 * the loan dates again under a lock and never uses the listed charge. Table and column names come
 * from an ItemKind, so the same statements serve each kind of item; Dialect quotes the names and
 * supplies the number match and the row lock.
 */
#include "circulation/loans/Returns.h"

#include "circulation/loans/DeskRefusal.h"
#include "circulation/loans/Lending.h"
#include "circulation/readers/ReaderRow.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>

namespace circulation {

namespace {

// The loans with their items; a loan whose item row is gone keeps its row.
QString loanSelect(const ItemKind &k)
{
    // readLoans takes these columns by position: 0 is the loan's serial, 1 the item key held by
    // the loan, the item's columns start at 2 and the two dates are 13 and 14. itemColumns must
    // therefore yield exactly eleven columns. The statement ends in its WHERE so that callers can
    // append an AND or an ORDER BY; the reader number is the first value to bind.
    return QStringLiteral(R"(SELECT l."序号", l.%4, %1, l."借阅日期", l."应还日期" )"
                          R"(FROM %2 l LEFT JOIN %3 b ON b."ID" = l.%4 WHERE l."读者索引" = ?)")
        .arg(itemColumns(k, QStringLiteral("b.")), Dialect::quote(k.loans), Dialect::quote(k.items),
             Dialect::quote(k.itemKey));
}

QList<LoanRow> readLoans(QSqlQuery &q, const Rates &rates, const QDate &today)
{
    QList<LoanRow> rows;
    while (q.next()) {
        LoanRow r;
        r.serial = q.value(0).toLongLong();
        // A NULL in the first item column is taken to mean that the join found no item row. The ID
        // then comes from the loan's own column, which does not depend on the join.
        r.itemGone = q.value(2).isNull();
        if (r.itemGone) {
            r.item.id = q.value(1).toLongLong();
            r.item.title = goneItemTitle();
        } else {
            r.item = itemFrom(q, 2);
        }
        r.loanDate = dateOf(q.value(13));
        r.dueDate = dateOf(q.value(14));
        // Only the money drops out for a gone item: the days lent and overdue are still worked out
        // from the loan's dates.
        const Rates charged = r.itemGone ? Rates() : rates;
        r.charge = RentFine::of(r.loanDate, r.dueDate, today, charged.rent, charged.fine);
        rows.append(r);
    }
    return rows;
}

} // namespace

Rates Rates::books(const QSqlDatabase &db, const QString &typeName)
{
    return of(db, typeName, ItemKind::books());
}

Rates Rates::of(const QSqlDatabase &db, const QString &typeName, const ItemKind &items)
{
    const LoanRules rules = items.rules(db, typeName);
    return { rules.dailyRent, rules.dailyFine };
}

int Returns::loanCount(const QSqlDatabase &db, const QString &readerNo, const ItemKind &items)
{
    return Lending::currentLoans(db, readerNo, items);
}

QList<LoanRow> Returns::loansOf(const QSqlDatabase &db, const QString &readerNo, const Rates &rates,
                                const QDate &today, const ItemKind &items)
{
    QSqlQuery q = Db::exec(db, loanSelect(items) + QStringLiteral(R"( ORDER BY l."序号")"), { readerNo });
    return readLoans(q, rates, today);
}

QList<LoanRow> Returns::loansOfItem(const QSqlDatabase &db, const QString &readerNo, const QString &number,
                                    const Rates &rates, const QDate &today, const ItemKind &items)
{
    const Dialect d = Dialect::of(db);
    // The reader number is bound before the item number because its placeholder comes first. The
    // added condition tests a column of the joined item, so a loan whose item row is gone has no
    // number to match here.
    QSqlQuery q = Db::exec(db,
                           loanSelect(items) + QStringLiteral(" AND ")
                               + d.equalsIgnoreCase(QStringLiteral("b.") + Dialect::quote(items.number))
                               + QStringLiteral(R"( ORDER BY l."序号")"),
                           { readerNo, number.trimmed() });
    return readLoans(q, rates, today);
}

QString Returns::borrowerOf(const QSqlDatabase &db, qint64 itemId, const ItemKind &items)
{
    // An item kept as a count of copies can be out on several loans at once; the lowest serial
    // decides. No row gives an empty string.
    return Db::scalar(db,
                      QStringLiteral(R"(SELECT "读者索引" FROM %1 WHERE %2 = ? ORDER BY "序号" LIMIT 1)")
                          .arg(Dialect::quote(items.loans), Dialect::quote(items.itemKey)),
                      { itemId })
        .toString();
}

QString Returns::borrowerOfNumber(const QSqlDatabase &db, const QString &number, const ItemKind &items)
{
    const Dialect d = Dialect::of(db);
    // The inner join leaves out loans whose item row is gone. If several items share the number,
    // the lowest serial among all their loans decides.
    return Db::scalar(db,
                      QStringLiteral(R"(SELECT l."读者索引" FROM %1 l JOIN %2 b ON b."ID" = l.%3 WHERE %4 )"
                                     R"(ORDER BY l."序号" LIMIT 1)")
                          .arg(Dialect::quote(items.loans), Dialect::quote(items.items),
                               Dialect::quote(items.itemKey),
                               d.equalsIgnoreCase(QStringLiteral("b.") + Dialect::quote(items.number))),
                      { number.trimmed() })
        .toString();
}

std::optional<LoanDates> lockLoan(const QSqlDatabase &db, const QString &loans, const QString &itemKey,
                                  qint64 serial, const QString &readerNo, qint64 itemId)
{
    // Serial, reader and item must all match the same row. The lock lasts only as long as the
    // caller's transaction, so call this inside one, before the loan is deleted.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral(R"(SELECT "借阅日期", "应还日期" FROM %1 )"
                                          R"(WHERE "序号" = ? AND "读者索引" = ? AND %2 = ?)")
                                   .arg(Dialect::quote(loans), Dialect::quote(itemKey))
                               + Dialect::of(db).forUpdate(),
                           { serial, readerNo, itemId });
    if (!q.next())
        return std::nullopt;
    return LoanDates { dateOf(q.value(0)), dateOf(q.value(1)) };
}

QString loanGoneText(const QString &noun, const QString &number)
{
    return noun + QStringLiteral("编号为") + number
        + QStringLiteral("的借阅记录已经不存在，请重新查询该读者！");
}

QString goneItemTitle()
{
    return QStringLiteral("（已注销或删除）");
}

QString ReservedReturn::text() const
{
    // The name in brackets is left out when it is empty: "B001《红楼梦》已经被R002号读者预定！".
    QString who = first.readerNo + QStringLiteral("号读者");
    if (!first.readerName.isEmpty())
        who += QStringLiteral("（") + first.readerName + QStringLiteral("）");
    return book.number + QStringLiteral("《") + book.title + QStringLiteral("》已经被") + who
        + QStringLiteral("预定！");
}

Returns::Totals Returns::totals(const QList<LoanRow> &rows)
{
    // Adds up the charges as listed; the commit prices the loans anew, so its figures can differ
    // if a loan was renewed meanwhile.
    Totals t;
    for (const LoanRow &r : rows) {
        t.fines = t.fines + r.charge.fine;
        t.rents = t.rents + r.charge.rent;
    }
    return t;
}

QList<ReservedReturn> Returns::commit(const QSqlDatabase &db, const ReturnCommit &c)
{
    // A retry runs the whole body again, so commitOnce must build its ID list and its answer from
    // scratch and keep no state between runs.
    return Db::retryOnce([&] { return commitOnce(db, c); });
}

QList<ReservedReturn> Returns::commitOnce(const QSqlDatabase &db, const ReturnCommit &c)
{
    // The pointer is followed without a test, so a caller that sets it must give a valid kind; by
    // default it is books.
    const ItemKind &k = *c.items;
    const Dialect d = Dialect::of(db);
    Db::Transaction tx(db);
    QList<qint64> ids;
    for (const LoanRow &r : c.loans)
        ids << r.item.id;
    // The item locks are all taken before the first loan is touched. One fixed order keeps two
    // commits with items in common from each waiting for a row the other holds.
    lockItemsInOrder(db, ids, k);
    const QString items = Dialect::quote(k.items);
    QList<ReservedReturn> reserved;
    for (const LoanRow &r : c.loans) {
        // A loan returned at another desk meanwhile is not returned twice;
        // one renewed there is priced from its renewal.
        const std::optional<LoanDates> loan
            = lockLoan(db, k.loans, k.itemKey, r.serial, c.readerNo, r.item.id);
        // The dates had to be read first, as the delete removes them and the return row needs
        // them. A throw here leaves the transaction uncommitted, so loans handled earlier in this
        // loop are undone too.
        if (!loan
            || Db::execCount(
                   db,
                   QStringLiteral(R"(DELETE FROM %1 WHERE "序号" = ? AND "读者索引" = ? AND %2 = ?)")
                       .arg(Dialect::quote(k.loans), Dialect::quote(k.itemKey)),
                   { r.serial, c.readerNo, r.item.id })
                != 1)
            throw DeskRefusal(loanGoneText(k.noun, r.item.number), r.item.id);
        // Judged after the lock: a loan whose item is gone has nothing to
        // charge for and no copy to give back.
        const std::optional<ItemRow> item = Lending::item(db, r.item.id, k);
        const Rates charged = item ? c.rates : Rates();
        const RentFine charge = RentFine::of(loan->lent, loan->due, c.today, charged.rent, charged.fine);
        // Written before the test for a missing item, so that loan leaves a return row as well. A
        // missing loan date is stored as NULL, and the overdue column takes text: a day count or
        // "未超期".
        Db::exec(db,
                 QStringLiteral(R"(INSERT INTO %1 ("读者索引", %2, "借阅日期", "归还日期", )"
                                R"("借出天数", "租金金额", "超期天数", "罚款金额", "操作员") )"
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(Dialect::quote(k.returns), Dialect::quote(k.itemKey)),
                 { c.readerNo, r.item.id, loan->lent.isValid() ? d.dateValue(loan->lent) : QVariant(),
                   d.dateValue(c.today), charge.loanDays, charge.rent.toDb(), charge.overdueText(),
                   charge.fine.toDb(), c.operatorName });
        if (!item)
            continue;
        // Only one of the two stock columns is touched, as oneToOne says: the status is set, or
        // the count goes up by one. A NULL count is taken as 0 and becomes 1.
        const int restored = c.oneToOne
            ? Db::execCount(db,
                            QStringLiteral(R"(UPDATE %1 SET "在馆状态" = '在馆' WHERE "ID" = ?)").arg(items),
                            { r.item.id })
            : Db::execCount(db,
                            QStringLiteral(R"(UPDATE %1 SET "馆内剩余" = COALESCE("馆内剩余", 0) + 1 )"
                                           R"(WHERE "ID" = ?)")
                                .arg(items),
                            { r.item.id });
        if (restored != 1)
            throw DeskRefusal(k.numberNotFound, r.item.id);
        if (k.reservations) {
            if (const std::optional<Reservation> first = Lending::firstReservation(db, r.item.id))
                reserved.append({ *item, *first });
        }
    }
    // The reservations reach the caller only after this succeeds, so no reader is announced for a
    // return that was not kept.
    tx.commit();
    return reserved;
}

} // namespace circulation
