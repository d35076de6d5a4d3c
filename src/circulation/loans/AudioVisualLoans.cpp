/*
 * Lends audio-visual items to readers, takes them back and answers questions about open loans. An
 * open loan is a row of "音像借阅清单"; a return deletes it and writes a row to "音像归还清单". Stock is kept
 * in one of two ways, chosen by the oneToOne flag: a state text per item, or a count of remaining
 * copies. lend and giveBack run their work in one transaction, and a DeskRefusal thrown on the way
 * leaves before the commit.
 */
#include "circulation/loans/AudioVisualLoans.h"

#include "circulation/loans/DeskRefusal.h"
#include "circulation/loans/ItemRowLocks.h"
#include "circulation/loans/Returns.h"
#include "circulation/money/RentFine.h"
#include "circulation/readers/ReaderRow.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/ItemKinds.h"

#include <QSqlQuery>

namespace circulation::AudioVisualLoans {

namespace {

// itemAt reads these columns by position, so both must change together. The names carry their
// table because loansOf uses them in a join.
const QString kItemColumns = QStringLiteral(
    R"("音像制品"."ID", "音像制品"."编号", "音像制品"."名称", "音像制品"."分类名称", )"
    R"("音像制品"."价格", "音像制品"."出版社名", "音像制品"."在馆状态", "音像制品"."剩余数量")");

// first is the position of the item's ID: 0 in findItem, 4 in loansOf, where four loan columns
// come before it and the remaining count is therefore at 11. A null count reads as 0.
AvItem itemAt(const QSqlQuery &q, int first)
{
    AvItem i;
    i.id = q.value(first).toLongLong();
    i.number = Db::textOf(q.value(first + 1));
    i.title = Db::textOf(q.value(first + 2));
    i.className = Db::textOf(q.value(first + 3));
    i.price = Db::textOf(q.value(first + 4));
    i.publisher = Db::textOf(q.value(first + 5));
    i.state = Db::textOf(q.value(first + 6));
    i.remaining = q.value(first + 7).toInt();
    return i;
}

// Records all items of one lending or none. The reader is locked first and then the items, before
// anything is counted or written.
void lendOnce(const QSqlDatabase &db, const AvLendCommit &c)
{
    const Dialect d = Dialect::of(db);
    Db::Transaction tx(db);
    lockReader(db, c.readerNo);
    lockRowsInOrder(db, ItemKinds::audioVisual().items, c.itemIds);
    // The count is taken under the reader's lock, so that another desk cannot add loans between it
    // and the inserts. With 2 loans open and 3 items here, 5 is compared with kQuota; reaching the
    // quota exactly is allowed.
    if (currentLoans(db, c.readerNo) + c.itemIds.size() > kQuota)
        throw DeskRefusal(QStringLiteral("借阅数量已经到达可借数量！"));
    // dueDates runs parallel to itemIds. value(i) gives a default-constructed entry if that list
    // is shorter, where at(i) would be out of range.
    for (int i = 0; i < c.itemIds.size(); ++i) {
        const qint64 id = c.itemIds.at(i);
        Db::exec(
            db,
            QStringLiteral(R"(INSERT INTO "音像借阅清单" ("读者索引", "音像索引", "借阅日期", "应还日期", )"
                           R"("操作员") VALUES (?, ?, ?, ?, ?))"),
            { c.readerNo, id, d.dateValue(c.today), d.dateValue(c.dueDates.value(i)), c.operatorName });
        // The stock changes only where the item can still be lent.
        const int changed = c.oneToOne
            ? Db::execCount(db,
                            QStringLiteral(R"(UPDATE "音像制品" SET "在馆状态" = '借出', )"
                                           R"("借出次数" = COALESCE("借出次数", 0) + 1 )"
                                           R"(WHERE "ID" = ? AND "在馆状态" = '在馆')"),
                            { id })
            : Db::execCount(db,
                            QStringLiteral(R"(UPDATE "音像制品" SET "剩余数量" = "剩余数量" - 1, )"
                                           R"("借出次数" = COALESCE("借出次数", 0) + 1 )"
                                           R"(WHERE "ID" = ? AND "剩余数量" >= 1)"),
                            { id });
        // No changed row means the item is gone, already lent or out of stock. An item listed
        // twice with one copy left is caught too: the first pass lowers the count to 0 and the
        // second finds nothing to update.
        if (changed != 1)
            throw DeskRefusal(c.oneToOne ? QStringLiteral("不在馆内！") : QStringLiteral("剩余数量不足！"),
                              id);
    }
    // Called once for the whole lending, not once for each item.
    countReaderLoan(db, c.readerNo);
    tx.commit();
}

// Takes back all listed loans or none: a single loan that is no longer there abandons the whole
// return. A null remaining count is treated as 0, so the returned copy makes it 1.
void giveBackOnce(const QSqlDatabase &db, const AvReturnCommit &c)
{
    const ItemKinds::Kind &kind = ItemKinds::audioVisual();
    const Dialect d = Dialect::of(db);
    Db::Transaction tx(db);
    QList<qint64> ids;
    for (const AvLoan &l : c.loans)
        ids << l.item.id;
    lockRowsInOrder(db, kind.items, ids);
    for (const AvLoan &l : c.loans) {
        // Its days are counted from the loan as it stands now, not as listed.
        const std::optional<LoanDates> loan
            = lockLoan(db, kind.loans, kind.itemKey, l.serial, c.readerNo, l.item.id);
        // The delete must match serial, reader and item together and remove exactly one row, which
        // keeps a loan from being given back twice.
        if (!loan
            || Db::execCount(
                   db,
                   QStringLiteral(R"(DELETE FROM "音像借阅清单" WHERE "序号" = ? AND "读者索引" = ? )"
                                  R"(AND "音像索引" = ?)"),
                   { l.serial, c.readerNo, l.item.id })
                != 1)
            throw DeskRefusal(loanGoneText(QString(), l.item.number), l.item.id);
        // The history row takes its dates from the locked loan. An invalid loan date is stored as
        // null.
        Db::exec(
            db,
            QStringLiteral(R"(INSERT INTO "音像归还清单" ("读者索引", "音像索引", "借阅日期", "归还日期", )"
                           R"("借出天数", "操作员") VALUES (?, ?, ?, ?, ?, ?))"),
            { c.readerNo, l.item.id, loan->lent.isValid() ? d.dateValue(loan->lent) : QVariant(),
              d.dateValue(c.today), RentFine::daysLent(loan->lent, loan->due, c.today), c.operatorName });
        // An item deleted from the catalogue meanwhile has no stock to give back.
        if (c.oneToOne)
            Db::exec(db, QStringLiteral(R"(UPDATE "音像制品" SET "在馆状态" = '在馆' WHERE "ID" = ?)"),
                     { l.item.id });
        else
            Db::exec(db,
                     QStringLiteral(R"(UPDATE "音像制品" SET "剩余数量" = COALESCE("剩余数量", 0) + 1 )"
                                    R"(WHERE "ID" = ?)"),
                     { l.item.id });
    }
    tx.commit();
}

} // namespace

// Every row in this table is a loan still open, since a return deletes its row, so no further
// condition is needed.
int currentLoans(const QSqlDatabase &db, const QString &readerNo)
{
    return Db::scalar(db, QStringLiteral(R"(SELECT count(*) FROM "音像借阅清单" WHERE "读者索引" = ?)"),
                      { readerNo })
        .toInt();
}

// Compares the trimmed number without regard to case. If several items share it, the one with the
// lowest ID is returned.
std::optional<AvItem> findItem(const QSqlDatabase &db, const QString &number)
{
    QSqlQuery q
        = Db::exec(db,
                   QStringLiteral(R"(SELECT %1 FROM "音像制品" WHERE %2 ORDER BY "音像制品"."ID" LIMIT 1)")
                       .arg(kItemColumns, Dialect::of(db).equalsIgnoreCase(QStringLiteral(R"("编号")"))),
                   { number.trimmed() });
    if (!q.next())
        return std::nullopt;
    return itemAt(q, 0);
}

// Returns an empty text if the item can be lent. It judges the copy already loaded, which may be
// out of date, so lendOnce tests the same condition again in its UPDATE.
QString refusal(const AvItem &item, bool oneToOne)
{
    if (oneToOne)
        return item.state == QStringLiteral("在馆") ? QString() : QStringLiteral("不在馆内！");
    return item.remaining >= 1 ? QString() : QStringLiteral("剩余数量不足！");
}

// Lists the reader's open loans in serial order. The LEFT JOIN keeps loans whose item has been
// deleted from the catalogue, so they can still be returned.
QList<AvLoan> loansOf(const QSqlDatabase &db, const QString &readerNo, const QDate &today,
                      const QString &itemNumber)
{
    QString sql = QStringLiteral(R"(SELECT "音像借阅清单"."序号", "音像借阅清单"."借阅日期", )"
                                 R"("音像借阅清单"."应还日期", "音像借阅清单"."音像索引", %1 )"
                                 R"(FROM "音像借阅清单" LEFT JOIN "音像制品" )"
                                 R"(ON "音像制品"."ID" = "音像借阅清单"."音像索引" )"
                                 R"(WHERE "音像借阅清单"."读者索引" = ?)")
                      .arg(kItemColumns);
    QVariantList binds { readerNo };
    // Only a null itemNumber means no filter; an empty one that is not null searches for an empty
    // number. With a filter, loans of deleted items drop out, as their number is null.
    if (!itemNumber.isNull()) {
        sql += QStringLiteral(" AND ")
            + Dialect::of(db).equalsIgnoreCase(QStringLiteral(R"("音像制品"."编号")"));
        binds << itemNumber.trimmed();
    }
    sql += QStringLiteral(R"( ORDER BY "音像借阅清单"."序号")");
    QSqlQuery q = Db::exec(db, sql, binds);
    QList<AvLoan> out;
    while (q.next()) {
        AvLoan l;
        l.serial = q.value(0).toLongLong();
        l.loanDate = dateOf(q.value(1));
        l.dueDate = dateOf(q.value(2));
        // Column 4 is the item's own ID, which is null when the join found no item. The ID is then
        // taken from the loan row, as giveBackOnce needs it.
        l.itemGone = q.value(4).isNull();
        if (l.itemGone) {
            l.item.id = q.value(3).toLongLong();
            l.item.title = goneItemTitle();
        } else {
            l.item = itemAt(q, 4);
        }
        l.days = RentFine::daysLent(l.loanDate, l.dueDate, today);
        out.append(l);
    }
    return out;
}

// Several copies of an item can be out at once; the reader of the loan with the lowest serial is
// returned. The inner join leaves out loans of deleted items.
std::optional<QString> borrowerOf(const QSqlDatabase &db, const QString &itemNumber)
{
    const QVariant v
        = Db::scalar(db,
                     QStringLiteral(R"(SELECT "音像借阅清单"."读者索引" FROM "音像借阅清单" JOIN "音像制品" )"
                                    R"(ON "音像制品"."ID" = "音像借阅清单"."音像索引" WHERE %1 )"
                                    R"(ORDER BY "音像借阅清单"."序号" LIMIT 1)")
                         .arg(Dialect::of(db).equalsIgnoreCase(QStringLiteral(R"("音像制品"."编号")"))),
                     { itemNumber.trimmed() });
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// The whole transaction is inside the retried function, so a second run takes its locks and counts
// the loans afresh.
void lend(const QSqlDatabase &db, const AvLendCommit &commit)
{
    Db::retryOnce([&] { lendOnce(db, commit); });
}

// Retried as a whole like lend; a repeated run reads each loan's dates again.
void giveBack(const QSqlDatabase &db, const AvReturnCommit &commit)
{
    Db::retryOnce([&] { giveBackOnce(db, commit); });
}

} // namespace circulation::AudioVisualLoans
