#pragma once

#include "circulation/loans/ItemKind.h"
#include "circulation/loans/ItemRowLocks.h"
#include "circulation/readers/ReaderTypes.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

namespace circulation {

enum class ItemField { Number, Title, Isbn };

// A query a book picker can browse, with its bound values.
struct ItemQuery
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
    QString text; // the refusal in the desk's words; empty when available
    bool ok() const { return kind == Kind::Available; }
    QString message() const { return text; }
    static Availability refused(Kind kind, const ItemKind &items);
};

// A reservation of a book, as the desks name it.
struct Reservation
{
    QString readerNo; // 读者编号
    QString readerName; // 读者姓名
};

// One item of a lending commit.
struct PendingLoan
{
    qint64 itemId = 0;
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
    const ItemKind *items = &ItemKind::books();
};

class Lending
{
public:
    // By number: 书籍编号 equal; by title or ISBN: 书籍名称 or 标准ISBN
    // containing the trimmed text (its wildcards literal), or equal to it for
    // items without partial matching. Latin letters without regard to case,
    // in number order.
    static ItemQuery itemQuery(ItemField field, const QString &text,
                               const ItemKind &items = ItemKind::books());
    static QList<ItemRow> findItems(const QSqlDatabase &db, ItemField field, const QString &text,
                                    const ItemKind &items = ItemKind::books());
    static std::optional<ItemRow> item(const QSqlDatabase &db, qint64 id,
                                       const ItemKind &items = ItemKind::books());

    // The reader's current loans of the kind.
    static int currentLoans(const QSqlDatabase &db, const QString &readerNo,
                            const ItemKind &items = ItemKind::books());

    // 一对一 on: "在馆" passes, and for items that can be reserved "已被预定"
    // too; either is refused when the item's first reservation names another
    // reader. Off: a copy left.
    static Availability availability(const QSqlDatabase &db, const ItemRow &book, const QString &readerNo,
                                     bool oneToOne, const ItemKind &items = ItemKind::books());

    // The book's first reservation (by 序号); none when it has none.
    static std::optional<Reservation> firstReservation(const QSqlDatabase &db, qint64 bookId);

    static QDate dueDate(const QDate &today, int loanDays) { return today.addDays(loanDays); }

    // Writes every loan in one transaction: the loan row, the book's 借出次数
    // and stock (the status "借出" or one copy less, only where the book is
    // still available), the borrower's own reservation of it deleted (another
    // reader's stays); then the reader's
    // 借阅次数 once. The quota and availability are judged again inside the
    // transaction, after the reader's row and then the books (by ID) are
    // locked. A deadlock is retried once. Throws DeskRefusal
    // (nothing written) or DbError.
    static void commit(const QSqlDatabase &db, const LendingCommit &commit);

private:
    static void commitOnce(const QSqlDatabase &db, const LendingCommit &commit);
};

} // namespace circulation
