/*
 * Closes the open loans of items about to be removed, turning each into a return row without
 * charges and giving its copy back. The item rows are locked first, then the loans are read into a
 * list and handled one by one in order of their serial. No transaction is opened here: the caller
 * needs one around both this call and the removal, or the locks would not last and a failure could
 * leave the work half done.
 */
#include "circulation/loans/RemovedItemLoans.h"

#include "circulation/loans/ItemKind.h"
#include "circulation/loans/ItemRowLocks.h"
#include "circulation/money/RentFine.h"
#include "circulation/readers/ReaderRow.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/ItemKinds.h"
#include "core/WindowRegistry.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace circulation {

namespace {

// An open loan as read before any write. Its lending date may be invalid, which endLoans checks
// before storing it.
struct OpenLoan
{
    qint64 serial;
    QString readerNo;
    qint64 itemId;
    QDate lent;
    QDate due;
};

} // namespace

void RemovedItemLoans::endLoans(const QSqlDatabase &db, const QString &itemTable, const QList<qint64> &ids,
                                const Removal &removal)
{
    // A table that belongs to no known kind has no loans to end, so the call does nothing.
    const ItemKinds::Kind *t = ItemKinds::ofItems(itemTable);
    if (!t || ids.isEmpty())
        return;
    const Dialect d = Dialect::of(db);
    // The items first, as a lending or return commit takes them; the loans
    // are read after the lock, so one just committed at a desk is ended too.
    lockRowsInOrder(db, t->items, ids);
    QStringList marks;
    QVariantList binds;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        binds << id;
    }
    // The list is filled and the query destroyed before the loop starts, so rows are not deleted
    // from the loans table while it is still being read.
    QList<OpenLoan> open;
    {
        QSqlQuery q = Db::exec(
            db,
            QStringLiteral(R"(SELECT "序号", "读者索引", %1, "借阅日期", "应还日期" FROM %2 )"
                           R"(WHERE %1 IN (%3) ORDER BY "序号")")
                .arg(Dialect::quote(t->itemKey), Dialect::quote(t->loans), marks.join(QLatin1String(", "))),
            binds);
        while (q.next())
            open.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                          dateOf(q.value(3)), dateOf(q.value(4)) });
    }
    // One pass per loan, not per item: with one-to-one off, three open loans of one item write
    // three returns and raise its stock by 3.
    for (const OpenLoan &l : open) {
        Db::exec(db, QStringLiteral(R"(DELETE FROM %1 WHERE "序号" = ?)").arg(Dialect::quote(t->loans)),
                 { l.serial });
        // An unknown lending date goes into the return as NULL.
        const QVariant lent = l.lent.isValid() ? d.dateValue(l.lent) : QVariant();
        if (t->charged) {
            // Called for its day counts only, with zero money passed in; the rent and fine columns
            // below get Money() directly.
            const RentFine days = RentFine::of(l.lent, l.due, removal.day, Money(), Money());
            Db::exec(db,
                     QStringLiteral(R"(INSERT INTO %1 ("读者索引", %2, "借阅日期", "归还日期", )"
                                    R"("借出天数", "租金金额", "超期天数", "罚款金额", "操作员") )"
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(Dialect::quote(t->returns), Dialect::quote(t->itemKey)),
                     { l.readerNo, l.itemId, lent, d.dateValue(removal.day), days.loanDays, Money().toDb(),
                       days.overdueText(), Money().toDb(), removal.operatorName });
        } else {
            // The returns table of an uncharged kind is written without rent, overdue or fine
            // columns, so only the days lent are worked out.
            Db::exec(db,
                     QStringLiteral(R"(INSERT INTO %1 ("读者索引", %2, "借阅日期", "归还日期", "借出天数", )"
                                    R"("操作员") VALUES (?, ?, ?, ?, ?, ?))")
                         .arg(Dialect::quote(t->returns), Dialect::quote(t->itemKey)),
                     { l.readerNo, l.itemId, lent, d.dateValue(removal.day),
                       RentFine::daysLent(l.lent, l.due, removal.day), removal.operatorName });
        }
        // The copy comes back as at a return, so a restored item is whole.
        if (removal.oneToOne)
            Db::exec(db,
                     QStringLiteral(R"(UPDATE %1 SET "在馆状态" = '在馆' WHERE "ID" = ?)")
                         .arg(Dialect::quote(t->items)),
                     { l.itemId });
        else
            Db::exec(db,
                     QStringLiteral(R"(UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE "ID" = ?)")
                         .arg(Dialect::quote(t->items), Dialect::quote(t->remaining)),
                     { l.itemId });
    }
}

void registerItemLoans()
{
    // Stored under the ItemLoans interface, so code that removes items can reach it without
    // knowing this class. It has to run before the first removal that should end loans.
    WindowRegistry::instance().setService<ItemLoans>(std::make_shared<RemovedItemLoans>());
}

} // namespace circulation
