/*
 * Lists a reader's loans with the rent and fine due, and books them back in one transaction. The
 * listing works out each charge for a given day and keeps it in the LoanRow; commit stores that
 * same charge, so the amounts written are those in the rows it is handed. Each returned loan moves
 * from the loan list to the return list and its book goes back into stock, and the first loan that
 * fails stops the whole return.
 */
#include "circulation/Returns.h"

#include "circulation/DeskRefusal.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>

namespace circulation {

namespace {

// readLoans takes these by position, 0 to 13. The text ends in an open WHERE so that callers can
// append an AND or an ORDER BY, and the reader number must be the first bound value. A loan whose
// book row is gone drops out of the join, though loanCount still counts it.
const QString kLoanSelect
    = QStringLiteral("SELECT l.\"序号\", b.\"ID\", b.\"书籍编号\", b.\"书籍名称\", b.\"当前本数\", "
                     "b.\"分类名称\", b.\"书籍价格\", "
                     "b.\"出版社名\", b.\"密级\", b.\"标准ISBN\", b.\"在馆状态\", b.\"馆内剩余\", "
                     "l.\"借阅日期\", l.\"应还日期\" "
                     "FROM \"书籍借阅清单\" l JOIN \"书籍资料\" b ON b.\"ID\" = l.\"书籍索引\" "
                     "WHERE l.\"读者索引\" = ?");

// SQLite keeps dates as ISO text, possibly with a time.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // The first ten characters hold the yyyy-MM-dd part, so a time behind it is cut off; text that
    // is no date gives an invalid QDate.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QList<LoanRow> readLoans(QSqlQuery &q, const Rates &rates, const QDate &today)
{
    QList<LoanRow> rows;
    while (q.next()) {
        LoanRow r;
        r.serial = q.value(0).toLongLong();
        r.book.id = q.value(1).toLongLong();
        r.book.number = q.value(2).toString();
        r.book.title = q.value(3).toString();
        r.book.copyNo = q.value(4).toString();
        r.book.className = q.value(5).toString();
        r.book.price = q.value(6).isNull() ? QString() : Money::fromVariant(q.value(6)).toString();
        r.book.publisher = q.value(7).toString();
        r.book.secrecy = q.value(8).toString();
        r.book.isbn = q.value(9).toString();
        r.book.state = q.value(10).toString();
        r.book.remaining = q.value(11).toInt();
        r.loanDate = dateOf(q.value(12));
        r.dueDate = dateOf(q.value(13));
        r.charge = RentFine::of(r.loanDate, r.dueDate, today, rates.rent, rates.fine);
        rows.append(r);
    }
    return rows;
}

} // namespace

Rates Rates::books(const QSqlDatabase &db, const QString &typeName)
{
    const LoanRules rules = ReaderTypes::bookRules(db, typeName);
    return { rules.dailyRent, rules.dailyFine };
}

int Returns::loanCount(const QSqlDatabase &db, const QString &readerNo)
{
    return Lending::currentLoans(db, readerNo);
}

QList<LoanRow> Returns::loansOf(const QSqlDatabase &db, const QString &readerNo, const Rates &rates,
                                const QDate &today)
{
    QSqlQuery q = Db::exec(db, kLoanSelect + QStringLiteral(" ORDER BY l.\"序号\""), { readerNo });
    return readLoans(q, rates, today);
}

// Gives an empty list when this reader has no loan under that number, and several rows when books
// on loan share it.
QList<LoanRow> Returns::loansOfBook(const QSqlDatabase &db, const QString &readerNo,
                                    const QString &bookNumber, const Rates &rates, const QDate &today)
{
    const Dialect d = Dialect::of(db);
    QSqlQuery q = Db::exec(db,
                           kLoanSelect + QStringLiteral(" AND ")
                               + d.equalsIgnoreCase(QStringLiteral("b.\"书籍编号\""))
                               + QStringLiteral(" ORDER BY l.\"序号\""),
                           { readerNo, bookNumber.trimmed() });
    return readLoans(q, rates, today);
}

// With copy counting, several readers can hold the same book row; the loan with the lowest 序号
// names the borrower, and an empty string means no loan was found.
QString Returns::borrowerOf(const QSqlDatabase &db, qint64 bookId)
{
    return Db::scalar(
               db,
               QStringLiteral(
                   "SELECT \"读者索引\" FROM \"书籍借阅清单\" WHERE \"书籍索引\" = ? ORDER BY \"序号\"")
                   + Dialect::limitOffset(1),
               { bookId })
        .toString();
}

Returns::Totals Returns::totals(const QList<LoanRow> &rows)
{
    Totals t;
    for (const LoanRow &r : rows) {
        t.fines = t.fines + r.charge.fine;
        t.rents = t.rents + r.charge.rent;
    }
    return t;
}

void Returns::commit(const QSqlDatabase &db, const ReturnCommit &c)
{
    Db::retryOnce([&] { commitOnce(db, c); });
}

void Returns::commitOnce(const QSqlDatabase &db, const ReturnCommit &c)
{
    const Dialect d = Dialect::of(db);
    Db::Transaction tx(db);
    QList<qint64> ids;
    for (const LoanRow &r : c.loans)
        ids << r.book.id;
    // Lending locks books through the same function, so a return and a lending over the same books
    // wait for each other in one order.
    lockBooksInOrder(db, ids);
    // The delete comes first and must hit exactly one row. A loan listed twice in c.loans fails
    // here on its second turn, before a second return row or copy is booked.
    for (const LoanRow &r : c.loans) {
        // A loan returned at another desk meanwhile is not returned twice.
        if (Db::execCount(
                db,
                QStringLiteral("DELETE FROM \"书籍借阅清单\" WHERE \"序号\" = ? AND \"读者索引\" = ? "
                               "AND \"书籍索引\" = ?"),
                { r.serial, c.readerNo, r.book.id })
            != 1)
            throw DeskRefusal(QStringLiteral("书籍编号为") + r.book.number
                                  + QStringLiteral("的借阅记录已经不存在，请重新查询该读者！"),
                              r.book.id);
        // The loan row is already gone, so dates and charges come from the LoanRow. An invalid
        // loan date is written as NULL.
        Db::exec(db,
                 QStringLiteral(
                     "INSERT INTO \"书籍归还清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\", \"归还日期\", "
                     "\"借出天数\", \"租金金额\", \"超期天数\", \"罚款金额\", \"操作员\") "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 { c.readerNo, r.book.id, r.loanDate.isValid() ? d.dateValue(r.loanDate) : QVariant(),
                   d.dateValue(c.today), r.charge.loanDays, r.charge.rent.toDb(), r.charge.overdueText(),
                   r.charge.fine.toDb(), c.operatorName });
        // A NULL copy count is taken as 0 and becomes 1; without the COALESCE it would stay NULL.
        const int restored = c.oneToOne
            ? Db::execCount(db,
                            QStringLiteral("UPDATE \"书籍资料\" SET \"在馆状态\" = '在馆' WHERE \"ID\" = ?"),
                            { r.book.id })
            : Db::execCount(
                db,
                QStringLiteral("UPDATE \"书籍资料\" SET \"馆内剩余\" = COALESCE(\"馆内剩余\", 0) + 1 "
                               "WHERE \"ID\" = ?"),
                { r.book.id });
        // A count of 0 means the book's own row no longer exists, and the throw also takes back
        // the delete and the insert above.
        if (restored != 1)
            throw DeskRefusal(QStringLiteral("没有找到该书籍编号！"), r.book.id);
    }
    tx.commit();
}

} // namespace circulation
