/*
 * Finds items for the lending desk, judges whether one may go to a reader, and writes a batch of
 * loans. Look-ups share one query builder, so the browsable query and the fetched list filter and
 * sort alike. A commit locks the reader, then the items, and repeats the quota and availability
 * checks on what it reads under those locks. Each loan is then inserted and its stock changed
 * under a condition; a refusal at any step abandons the whole batch.
 */
#include "circulation/loans/Lending.h"

#include "circulation/loans/DeskRefusal.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>

namespace circulation {

// Meant for NotInLibrary and NoCopyLeft: a kind other than NotInLibrary gets the no-copy text.
// ReservedForOther is filled in by availability(), as its text names the reader.
Availability Availability::refused(Kind kind, const ItemKind &items)
{
    Availability a;
    a.kind = kind;
    a.text = kind == Kind::NotInLibrary ? items.notInLibrary : items.noCopyLeft;
    return a;
}

namespace {

ItemQuery selectItems(const QString &columns, ItemField field, const QString &text, const ItemKind &k)
{
    // Both engines share these two forms.
    const Dialect d;
    // The text is only ever bound, never put into the SQL; what is inserted there are column and
    // table names.
    const QString value = text.trimmed();
    const QString column = Dialect::quote(field == ItemField::Number      ? k.number
                                              : field == ItemField::Title ? k.title
                                                                          : k.isbn);
    QString where;
    QVariant bind = value;
    if (field == ItemField::Number || !k.partialMatch) {
        where = d.equalsIgnoreCase(column);
    } else {
        where = d.likeIgnoreCase(column);
        // A title search for " Qt " binds "%Qt%" for books, while periodicals bind "Qt" and must
        // match it whole. likeEscape runs before the outer signs are added, so those two stay
        // wildcards and a typed % does not.
        bind = QLatin1Char('%') + likeEscape(value) + QLatin1Char('%');
    }
    // "ID" settles the order of items with equal numbers, so repeated searches list them alike.
    return { QStringLiteral(R"(SELECT %1 FROM %2 WHERE %3 ORDER BY %4, "ID")")
                 .arg(columns, Dialect::quote(k.items), where, Dialect::quote(k.number)),
             { bind } };
}

} // namespace

ItemQuery Lending::itemQuery(ItemField field, const QString &text, const ItemKind &items)
{
    // Selects all columns for browsing, so the result does not have the positions itemFrom
    // expects; findItems asks for those by name.
    return selectItems(QStringLiteral("*"), field, text, items);
}

QList<ItemRow> Lending::findItems(const QSqlDatabase &db, ItemField field, const QString &text,
                                  const ItemKind &items)
{
    const ItemQuery query = selectItems(itemColumns(items), field, text, items);
    QSqlQuery q = Db::exec(db, query.sql, query.binds);
    QList<ItemRow> rows;
    while (q.next())
        rows.append(itemFrom(q));
    return rows;
}

// Empty when the row is gone, which commitOnce turns into a refusal.
std::optional<ItemRow> Lending::item(const QSqlDatabase &db, qint64 id, const ItemKind &items)
{
    QSqlQuery q = Db::exec(db,
                           QStringLiteral(R"(SELECT %1 FROM %2 WHERE "ID" = ?)")
                               .arg(itemColumns(items), Dialect::quote(items.items)),
                           { id });
    if (!q.next())
        return std::nullopt;
    return itemFrom(q);
}

int Lending::currentLoans(const QSqlDatabase &db, const QString &readerNo, const ItemKind &items)
{
    // One row is one open loan. commitOnce adds the batch size to this count: 4 open loans and 2
    // pending against a quota of 5 give 6 > 5 and are refused, while 1 pending gives 5 and passes.
    return Db::scalar(db,
                      QStringLiteral(R"(SELECT COUNT(*) FROM %1 WHERE "读者索引" = ?)")
                          .arg(Dialect::quote(items.loans)),
                      { readerNo })
        .toInt();
}

Availability Lending::availability(const QSqlDatabase &db, const ItemRow &book, const QString &readerNo,
                                   bool oneToOne, const ItemKind &items)
{
    using Kind = Availability::Kind;
    // With one-to-one off only the number of copies counts; neither the status nor a reservation
    // is looked at.
    if (!oneToOne)
        return book.remaining < 1 ? Availability::refused(Kind::NoCopyLeft, items) : Availability();
    if (book.state != u"在馆"_qs && !(items.reservations && book.state == u"已被预定"_qs))
        return Availability::refused(Kind::NotInLibrary, items);
    // A book back from a loan is "在馆" while its reservation still holds:
    // the reader who reserved it first comes first whatever the status says.
    Availability a;
    if (!items.reservations)
        return a;
    // Without a reservation the default one has an empty reader number, which the next test takes
    // as nobody being ahead.
    const QString first = firstReservation(db, book.id).value_or(Reservation()).readerNo;
    // Case is ignored as in the delete of the borrower's reservation in commitOnce: "a12" and
    // "A12" are one reader in both places.
    if (!first.isEmpty() && first.compare(readerNo, Qt::CaseInsensitive) != 0) {
        a.kind = Kind::ReservedForOther;
        a.reservedBy = first;
        a.text = QStringLiteral("此书已经被") + first + QStringLiteral("号读者预定！");
    }
    return a;
}

std::optional<Reservation> Lending::firstReservation(const QSqlDatabase &db, qint64 bookId)
{
    QSqlQuery q = Db::exec(
        db,
        QStringLiteral(
            R"(SELECT "读者编号", "读者姓名" FROM "读者预定" WHERE "书籍索引" = ? ORDER BY "序号" LIMIT 1)"),
        { bookId });
    if (!q.next())
        return std::nullopt;
    return Reservation { q.value(0).toString(), q.value(1).toString() };
}

void countReaderLoan(const QSqlDatabase &db, const QString &readerNo)
{
    // Exactly one row must change; zero means the reader is gone, and the throw comes before the
    // caller's commit. A NULL count is taken as 0 and becomes 1.
    if (Db::execCount(db,
                      QStringLiteral(R"(UPDATE "读者资料" SET "借阅次数" = COALESCE("借阅次数", 0) + 1 )"
                                     R"(WHERE "读者编号" = ?)"),
                      { readerNo })
        != 1)
        throw DeskRefusal(QStringLiteral("没有找到该读者编号！"));
}

void Lending::commit(const QSqlDatabase &db, const LendingCommit &c)
{
    // The whole attempt is repeated, locks and checks included, because nothing judged in a failed
    // transaction can be relied on in the next.
    Db::retryOnce([&] { commitOnce(db, c); });
}

void Lending::commitOnce(const QSqlDatabase &db, const LendingCommit &c)
{
    // The pointer is used without a test, so it must not be null; LendingCommit sets it to books
    // by default.
    const ItemKind &k = *c.items;
    const Dialect d = Dialect::of(db);
    // Nothing is kept until tx.commit() at the end, so a throw from the loop also drops the loans
    // already inserted for earlier items.
    Db::Transaction tx(db);
    // The reader's row first, so the quota holds with two desks at once.
    lockReader(db, c.readerNo);
    QList<qint64> ids;
    for (const PendingLoan &loan : c.loans)
        ids << loan.itemId;
    lockItemsInOrder(db, ids, k);
    // Another desk may have lent to the same reader since the items were added.
    if (currentLoans(db, c.readerNo, k) + c.loans.size() > c.quota)
        throw DeskRefusal(QStringLiteral("借阅数量已经到达可借数量！"));
    const QString items = Dialect::quote(k.items);
    for (const PendingLoan &loan : c.loans) {
        // Read anew for each loan, so it shows what earlier passes wrote. An item listed twice in
        // one-to-one mode is found as "借出" the second time and the batch is refused; otherwise
        // each entry uses up one copy.
        const std::optional<ItemRow> b = item(db, loan.itemId, k);
        if (!b)
            throw DeskRefusal(k.numberNotFound, loan.itemId);
        const Availability a = availability(db, *b, c.readerNo, c.oneToOne, k);
        if (!a.ok())
            throw DeskRefusal(a.message(), loan.itemId);
        // The renewal allowance is stored in the loan itself and the used count starts at 0;
        // Renewals compares these two columns later.
        Db::exec(db,
                 QStringLiteral(R"(INSERT INTO %1 ("读者索引", %2, "借阅日期", "应还日期", )"
                                R"("操作员", "允许续借", "已经续借") VALUES (?, ?, ?, ?, ?, ?, 0))")
                     .arg(Dialect::quote(k.loans), Dialect::quote(k.itemKey)),
                 { c.readerNo, loan.itemId, d.dateValue(c.today), d.dateValue(loan.dueDate), c.operatorName,
                   c.renewals });
        // The state just judged must still hold when the stock changes.
        const int changed = c.oneToOne
            ? Db::execCount(db,
                            QStringLiteral(R"(UPDATE %1 SET "在馆状态" = '借出', )"
                                           R"("借出次数" = COALESCE("借出次数", 0) + 1 )"
                                           R"(WHERE "ID" = ? AND "在馆状态" = ?)")
                                .arg(items),
                            { loan.itemId, b->state })
            : Db::execCount(db,
                            QStringLiteral(R"(UPDATE %1 SET "馆内剩余" = "馆内剩余" - 1, )"
                                           R"("借出次数" = COALESCE("借出次数", 0) + 1 )"
                                           R"(WHERE "ID" = ? AND "馆内剩余" >= 1)")
                                .arg(items),
                            { loan.itemId });
        // No row changed means the status is no longer the one read above, or no copy is left. The
        // loan row just inserted goes with the transaction.
        if (changed != 1)
            throw DeskRefusal(Availability::refused(c.oneToOne ? Availability::Kind::NotInLibrary
                                                               : Availability::Kind::NoCopyLeft,
                                                    k)
                                  .message(),
                              loan.itemId);
        // The borrower's own reservation is fulfilled; another reader's stays.
        if (k.reservations)
            Db::exec(db,
                     QStringLiteral(R"(DELETE FROM "读者预定" WHERE "书籍索引" = ? AND )")
                         + d.equalsIgnoreCase(QStringLiteral(R"("读者编号")")),
                     { loan.itemId, c.readerNo });
    }
    // Outside the loop, so a batch of three loans adds one, not three.
    countReaderLoan(db, c.readerNo);
    tx.commit();
}

} // namespace circulation
