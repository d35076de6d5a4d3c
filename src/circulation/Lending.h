#pragma once

#include "circulation/ReaderTypes.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace circulation {

// The columns of a 书籍资料 row that the desks show and judge.
struct BookRow
{
    qint64 id = 0;
    QString number; // 书籍编号
    QString title; // 书籍名称
    QString copyNo; // 当前本数
    QString className; // 分类名称
    QString price; // 书籍价格, as text; empty when NULL
    QString publisher; // 出版社名
    QString secrecy; // 密级
    QString isbn; // 标准ISBN
    QString state; // 在馆状态
    int remaining = 0; // 馆内剩余

    // 书籍名称, a blank and 当前本数; the name alone without a copy number.
    QString displayTitle() const;
};

enum class BookField { Number, Title, Isbn };

// A query a book picker can browse, with its bound values.
struct BookQuery
{
    QString sql;
    QVariantList binds;
};

// Whether a book may be lent to a reader now.
struct Availability
{
    enum class Kind { Available, ReservedForOther, NotInLibrary, NoCopyLeft };
    Kind kind = Kind::Available;
    QString reservedBy; // the reader of the first reservation
    bool ok() const { return kind == Kind::Available; }
    // The refusal in the desk's words; empty when available.
    QString message() const;
};

// One book of a lending commit.
struct PendingLoan
{
    qint64 bookId = 0;
    QDate dueDate;
};

struct LendingCommit
{
    QString readerNo; // the number of the reader who passed the check
    QString operatorName;
    QDate today;
    bool oneToOne = true;
    int quota = ReaderTypes::NoLimit;
    int renewals = 0; // 允许续借 of each loan
    QList<PendingLoan> loans;
};

class Lending
{
public:
    // By number: 书籍编号 equal; by title or ISBN: 书籍名称 or 标准ISBN
    // containing the trimmed text (its wildcards literal). Latin letters
    // without regard to case, in 书籍编号 order.
    static BookQuery bookQuery(BookField field, const QString &text);
    static QList<BookRow> findBooks(const QSqlDatabase &db, BookField field, const QString &text);
    static std::optional<BookRow> book(const QSqlDatabase &db, qint64 id);

    // The reader's current book loans.
    static int currentLoans(const QSqlDatabase &db, const QString &readerNo);

    // 一对一 on: "在馆" passes, "已被预定" passes unless the first
    // reservation of the book names another reader. Off: a copy left.
    static Availability availability(const QSqlDatabase &db, const BookRow &book, const QString &readerNo,
                                     bool oneToOne);

    static QDate dueDate(const QDate &today, int loanDays) { return today.addDays(loanDays); }

    // Writes every loan in one transaction: the loan row, the book's 借出次数
    // and stock (the status "借出" or one copy less, only where the book is
    // still available), its reservations deleted; then the reader's
    // 借阅次数 once. The quota and availability are judged again inside the
    // transaction, after the reader's row and then the books (by ID) are
    // locked. A deadlock or busy file is retried once. Throws DeskRefusal
    // (nothing written) or DbError.
    static void commit(const QSqlDatabase &db, const LendingCommit &commit);

private:
    static void commitOnce(const QSqlDatabase &db, const LendingCommit &commit);
};

// Locks the rows of 书籍资料 with these IDs in ID order (PostgreSQL), so that
// commits over the same books in another order wait instead of deadlocking.
void lockBooksInOrder(const QSqlDatabase &db, const QList<qint64> &bookIds);

} // namespace circulation
