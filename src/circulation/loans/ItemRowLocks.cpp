/*
 * Reads item rows into ItemRow and takes the row locks that loan commits need before they judge
 * anything. itemColumns and itemFrom are a pair joined only by column position, so a change to one
 * must be made in the other. The lock functions hold nothing themselves: the locks belong to the
 * caller's transaction, which must already be open.
 */
#include "circulation/loans/ItemRowLocks.h"

#include "circulation/loans/DeskRefusal.h"
#include "circulation/readers/Readers.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Money.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <algorithm>

namespace circulation {

QString itemColumns(const ItemKind &k, const QString &prefix)
{
    QStringList out;
    // Eleven columns, read by itemFrom as first + 0 to first + 10. A column the kind lacks becomes
    // a literal NULL instead of being left out, otherwise the later positions would shift.
    for (const QString &c : { QStringLiteral("ID"), k.number, k.title, k.copyNo, QStringLiteral("分类名称"),
                              k.price, QStringLiteral("出版社名"), k.secrecy, k.isbn,
                              QStringLiteral("在馆状态"), QStringLiteral("馆内剩余") })
        out << (c.isEmpty() ? QStringLiteral("NULL") : prefix + Dialect::quote(c));
    return out.join(QLatin1String(", "));
}

ItemRow itemFrom(const QSqlQuery &q, int first)
{
    ItemRow b;
    b.id = q.value(first).toLongLong();
    b.number = q.value(first + 1).toString();
    b.title = q.value(first + 2).toString();
    b.copyNo = q.value(first + 3).toString();
    b.className = q.value(first + 4).toString();
    // A NULL price stays an empty text, so it can be told from a price of zero.
    const QVariant price = q.value(first + 5);
    b.price = price.isNull() ? QString() : Money::fromVariant(price).toString();
    b.publisher = q.value(first + 6).toString();
    b.secrecy = q.value(first + 7).toString();
    b.isbn = q.value(first + 8).toString();
    b.state = q.value(first + 9).toString();
    b.remaining = q.value(first + 10).toInt();
    return b;
}

QString ItemRow::displayTitle() const
{
    return copyNo.isEmpty() ? title : title + QLatin1Char(' ') + copyNo;
}

void lockRowsInOrder(const QSqlDatabase &db, const QString &table, const QList<qint64> &rowIds)
{
    const Dialect d = Dialect::of(db);
    // Engines other than PostgreSQL take no row locks here. An empty list returns too, since IN ()
    // is not valid SQL there.
    if (!d.isPostgres() || rowIds.isEmpty())
        return;
    QList<qint64> ids = rowIds;
    // Sorted and without repeats: 7, 3, 7 becomes 3, 7, with two placeholders and two binds.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList marks;
    QVariantList binds;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        binds << id;
    }
    // The rows found are not read; the statement is run for its locks. An ID without a row locks
    // nothing and raises no error, so callers must check for themselves that the item exists.
    Db::exec(db,
             QStringLiteral(R"(SELECT "ID" FROM %1 WHERE "ID" IN (%2) ORDER BY "ID"%3)")
                 .arg(Dialect::quote(table), marks.join(QLatin1String(", ")), d.forUpdate()),
             binds);
}

void lockReader(const QSqlDatabase &db, const QString &readerNo)
{
    if (!Readers::lock(db, readerNo))
        throw DeskRefusal(QStringLiteral("没有找到该读者编号！"));
}

} // namespace circulation
