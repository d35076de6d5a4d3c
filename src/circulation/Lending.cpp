/*
 * Finds books, judges whether one may go to a given reader, and writes a whole lending in one
 * transaction. A desk uses findBooks and availability while books are gathered, which locks
 * nothing, then hands the list to commit. There the earlier answers count for nothing: the reader
 * and then the books are locked, the loans counted again and each book judged again before its
 * loan is written. Stock is kept either as a status text or as a copy count, chosen by oneToOne,
 * and judging and updating must use the same one.
 */
#include "circulation/Lending.h"

#include "circulation/DeskRefusal.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>

#include <algorithm>

namespace circulation {

namespace {

// bookFrom reads these by position, 0 for ID up to 10 for 馆内剩余, so a new column belongs at the end
// or both must change together.
const QString kBookColumns = QStringLiteral(
    "\"ID\", \"书籍编号\", \"书籍名称\", \"当前本数\", \"分类名称\", \"书籍价格\", \"出版社名\", \"密级\", "
    "\"标准ISBN\", \"在馆状态\", \"馆内剩余\"");

// Keeps a NULL price, shown as empty text, distinct from a price of zero.
QString priceText(const QVariant &v)
{
    return v.isNull() ? QString() : Money::fromVariant(v).toString();
}

BookRow bookFrom(const QSqlQuery &q)
{
    BookRow b;
    b.id = q.value(0).toLongLong();
    b.number = q.value(1).toString();
    b.title = q.value(2).toString();
    b.copyNo = q.value(3).toString();
    b.className = q.value(4).toString();
    b.price = priceText(q.value(5));
    b.publisher = q.value(6).toString();
    b.secrecy = q.value(7).toString();
    b.isbn = q.value(8).toString();
    b.state = q.value(9).toString();
    b.remaining = q.value(10).toInt();
    return b;
}

// The reservation with the lowest 序号 counts as first; a book without one gives an empty string,
// which availability lets pass.
QString firstReservation(const QSqlDatabase &db, qint64 bookId)
{
    return Db::scalar(db,
                      QStringLiteral(
                          "SELECT \"读者编号\" FROM \"读者预定\" WHERE \"书籍索引\" = ? ORDER BY \"序号\"")
                          + Dialect::limitOffset(1),
                      { bookId })
        .toString();
}

} // namespace

QString BookRow::displayTitle() const
{
    return copyNo.isEmpty() ? title : title + QLatin1Char(' ') + copyNo;
}

QString Availability::message() const
{
    switch (kind) {
    case Kind::Available:
        break;
    case Kind::ReservedForOther:
        return QStringLiteral("此书已经被") + reservedBy + QStringLiteral("号读者预定！");
    case Kind::NotInLibrary:
        return QStringLiteral("此书不在馆内或者不允许借出！");
    case Kind::NoCopyLeft:
        return QStringLiteral("此书馆内剩余不足！");
    }
    return {};
}

namespace {

BookQuery selectBooks(const QString &columns, BookField field, const QString &text)
{
    // Both engines share these two forms.
    const Dialect d;
    const QString value = text.trimmed();
    QString where;
    // Title and ISBN match anywhere in the column, while the number search replaces this with the
    // bare value: " Tom " binds %Tom% for a title and Tom for a number.
    QVariant bind = QLatin1Char('%') + likeEscape(value) + QLatin1Char('%');
    switch (field) {
    case BookField::Number:
        where = d.equalsIgnoreCase(QStringLiteral("\"书籍编号\""));
        bind = value;
        break;
    case BookField::Title:
        where = d.likeIgnoreCase(QStringLiteral("\"书籍名称\""));
        break;
    case BookField::Isbn:
        where = d.likeIgnoreCase(QStringLiteral("\"标准ISBN\""));
        break;
    }
    // The two-argument arg fills both places in one pass, so a percent sign inside the columns or
    // the condition is not taken for a placeholder. The ID settles the order of rows that share a
    // number.
    return { QStringLiteral("SELECT %1 FROM \"书籍资料\" WHERE %2 ORDER BY \"书籍编号\", \"ID\"")
                 .arg(columns, where),
             { bind } };
}

} // namespace

BookQuery Lending::bookQuery(BookField field, const QString &text)
{
    return selectBooks(QStringLiteral("*"), field, text);
}

QList<BookRow> Lending::findBooks(const QSqlDatabase &db, BookField field, const QString &text)
{
    const BookQuery query = selectBooks(kBookColumns, field, text);
    QSqlQuery q = Db::exec(db, query.sql, query.binds);
    QList<BookRow> rows;
    while (q.next())
        rows.append(bookFrom(q));
    return rows;
}

std::optional<BookRow> Lending::book(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q = Db::exec(
        db, QStringLiteral("SELECT %1 FROM \"书籍资料\" WHERE \"ID\" = ?").arg(kBookColumns), { id });
    if (!q.next())
        return std::nullopt;
    return bookFrom(q);
}

int Lending::currentLoans(const QSqlDatabase &db, const QString &readerNo)
{
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM \"书籍借阅清单\" WHERE \"读者索引\" = ?"),
                      { readerNo })
        .toInt();
}

Availability Lending::availability(const QSqlDatabase &db, const BookRow &book, const QString &readerNo,
                                   bool oneToOne)
{
    Availability a;
    // Without one-to-one the status text and the reservations play no part; only the count
    // decides.
    if (!oneToOne) {
        if (book.remaining < 1)
            a.kind = Availability::Kind::NoCopyLeft;
        return a;
    }
    if (book.state == u"在馆"_qs)
        return a;
    if (book.state == u"已被预定"_qs) {
        const QString first = firstReservation(db, book.id);
        // A reserved status with no reservation row behind it passes, as does the reader's own
        // first reservation. Numbers compare without regard to case, so a12 matches A12.
        if (!first.isEmpty() && first.compare(readerNo, Qt::CaseInsensitive) != 0) {
            a.kind = Availability::Kind::ReservedForOther;
            a.reservedBy = first;
        }
        return a;
    }
    a.kind = Availability::Kind::NotInLibrary;
    return a;
}

void lockBooksInOrder(const QSqlDatabase &db, const QList<qint64> &bookIds)
{
    const Dialect d = Dialect::of(db);
    if (!d.isPostgres() || bookIds.isEmpty())
        return;
    // Sorted and without duplicates, 9, 4, 9 becomes 4, 9 with two marks and two bound values.
    QList<qint64> ids = bookIds;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList marks;
    QVariantList binds;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        binds << id;
    }
    Db::exec(db,
             QStringLiteral("SELECT \"ID\" FROM \"书籍资料\" WHERE \"ID\" IN (%1) ORDER BY \"ID\"%2")
                 .arg(marks.join(QLatin1String(", ")), d.forUpdate()),
             binds);
}

void Lending::commit(const QSqlDatabase &db, const LendingCommit &c)
{
    // A retry runs commitOnce from its start with a new transaction, so nothing counted or judged
    // in the first try carries over.
    Db::retryOnce([&] { commitOnce(db, c); });
}

// Each throw leaves before tx.commit, so a refusal on the last book also undoes the loans written
// for the earlier ones. With a quota of 5 and 3 loans on record, 2 more books pass (5 is not above
// 5) and 3 are refused.
void Lending::commitOnce(const QSqlDatabase &db, const LendingCommit &c)
{
    const Dialect d = Dialect::of(db);
    Db::Transaction tx(db);
    // The reader's row first: a second desk lending to the same reader waits
    // here until this one has counted and written, so the quota holds.
    if (!Db::exec(db,
                  QStringLiteral("SELECT \"读者编号\" FROM \"读者资料\" WHERE \"读者编号\" = ?")
                      + d.forUpdate(),
                  { c.readerNo })
             .next())
        throw DeskRefusal(QStringLiteral("没有找到该读者编号！"));
    QList<qint64> ids;
    for (const PendingLoan &loan : c.loans)
        ids << loan.bookId;
    // Taken before any book is read, so the rows judged in the loop are the locked ones. Outside
    // PostgreSQL this does nothing, and the conditions in the stock updates carry the check.
    lockBooksInOrder(db, ids);
    // Another desk may have lent to the same reader since the books were added.
    if (currentLoans(db, c.readerNo) + c.loans.size() > c.quota)
        throw DeskRefusal(QStringLiteral("借阅数量已经到达可借数量！"));
    // A book listed twice is refused on its second turn in one-to-one mode, since it is read again
    // after the first turn set it to 借出; in count mode it needs two copies left.
    for (const PendingLoan &loan : c.loans) {
        const std::optional<BookRow> b = book(db, loan.bookId);
        if (!b)
            throw DeskRefusal(QStringLiteral("没有找到该书籍编号！"), loan.bookId);
        const Availability a = availability(db, *b, c.readerNo, c.oneToOne);
        if (!a.ok())
            throw DeskRefusal(a.message(), loan.bookId);
        Db::exec(db,
                 QStringLiteral(
                     "INSERT INTO \"书籍借阅清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\", \"应还日期\", "
                     "\"操作员\", \"允许续借\", \"已经续借\") VALUES (?, ?, ?, ?, ?, ?, 0)"),
                 { c.readerNo, loan.bookId, d.dateValue(c.today), d.dateValue(loan.dueDate), c.operatorName,
                   c.renewals });
        // The state just judged must still hold when the stock changes.
        const int changed = c.oneToOne
            ? Db::execCount(db,
                            QStringLiteral("UPDATE \"书籍资料\" SET \"在馆状态\" = '借出', "
                                           "\"借出次数\" = COALESCE(\"借出次数\", 0) + 1 "
                                           "WHERE \"ID\" = ? AND \"在馆状态\" = ?"),
                            { loan.bookId, b->state })
            : Db::execCount(db,
                            QStringLiteral("UPDATE \"书籍资料\" SET \"馆内剩余\" = \"馆内剩余\" - 1, "
                                           "\"借出次数\" = COALESCE(\"借出次数\", 0) + 1 "
                                           "WHERE \"ID\" = ? AND \"馆内剩余\" >= 1"),
                            { loan.bookId });
        // The update repeats the judged condition, so a count of 0 means the book changed between
        // reading and writing. Comparing with b->state rather than 在馆 lets a reserved book go to
        // the reader who reserved it.
        if (changed != 1) {
            Availability gone;
            gone.kind = c.oneToOne ? Availability::Kind::NotInLibrary : Availability::Kind::NoCopyLeft;
            throw DeskRefusal(gone.message(), loan.bookId);
        }
        // Removes every reservation of the book, those of other readers included.
        Db::exec(db, QStringLiteral("DELETE FROM \"读者预定\" WHERE \"书籍索引\" = ?"), { loan.bookId });
    }
    // Adds one per commit, however many books it holds.
    if (Db::execCount(db,
                      QStringLiteral("UPDATE \"读者资料\" SET \"借阅次数\" = COALESCE(\"借阅次数\", 0) + 1 "
                                     "WHERE \"读者编号\" = ?"),
                      { c.readerNo })
        != 1)
        throw DeskRefusal(QStringLiteral("没有找到该读者编号！"));
    tx.commit();
}

} // namespace circulation
