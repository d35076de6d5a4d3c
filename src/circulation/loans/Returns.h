#pragma once

#include "circulation/loans/ItemRowLocks.h"
#include "circulation/loans/Lending.h"
#include "circulation/money/RentFine.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace circulation {

// The daily rent and fine of a reader's type; 0 when the type is missing.
struct Rates
{
    Money rent;
    Money fine;
    static Rates books(const QSqlDatabase &db, const QString &typeName);
    static Rates of(const QSqlDatabase &db, const QString &typeName, const ItemKind &items);
};

// One open loan with its item and what it costs when returned today.
struct LoanRow
{
    qint64 serial = 0; // the loan's 序号
    ItemRow item; // of an item gone: its ID and goneItemTitle() alone
    bool itemGone = false; // written off or deleted by an older version
    QDate loanDate;
    QDate dueDate;
    RentFine charge;
};

struct ReturnCommit
{
    QString readerNo; // the number of the reader who passed the check
    QString operatorName;
    QDate today;
    bool oneToOne = true;
    Rates rates; // the desk's, from the reader check
    QList<LoanRow> loans; // as listed: which loans; their dates are read again
    const ItemKind *items = &ItemKind::books();
};

// A loan's dates as its row holds them now.
struct LoanDates
{
    QDate lent; // 借阅日期
    QDate due; // 应还日期
};

// Locks and reads the open loan by its 序号, while it is still this
// reader's loan of this item (a statement of its own, so on PostgreSQL it
// sees a renewal committed by the desk that held the row before us);
// nothing when it is gone. For the return commits.
std::optional<LoanDates> lockLoan(const QSqlDatabase &db, const QString &loans, const QString &itemKey,
                                  qint64 serial, const QString &readerNo, qint64 itemId);
// The refusal of a return whose loan is gone.
QString loanGoneText(const QString &noun, const QString &number);
// What the loan list shows as the title of an item whose row is gone.
QString goneItemTitle();

// A returned book that a reader has reserved: who comes first.
struct ReservedReturn
{
    ItemRow book;
    Reservation first;
    // "B001《红楼梦》已经被R002号读者（李四）预定！"
    QString text() const;
};

class Returns
{
public:
    static int loanCount(const QSqlDatabase &db, const QString &readerNo,
                         const ItemKind &items = ItemKind::books());
    // The reader's loans in loan order, priced; a loan whose item row is
    // gone (left so by an older version's write-off) costs nothing.
    static QList<LoanRow> loansOf(const QSqlDatabase &db, const QString &readerNo, const Rates &rates,
                                  const QDate &today, const ItemKind &items = ItemKind::books());
    // The reader's loans of the items with that number.
    static QList<LoanRow> loansOfItem(const QSqlDatabase &db, const QString &readerNo, const QString &number,
                                      const Rates &rates, const QDate &today,
                                      const ItemKind &items = ItemKind::books());
    // The reader of the item's first loan; empty when it is not lent.
    static QString borrowerOf(const QSqlDatabase &db, qint64 itemId,
                              const ItemKind &items = ItemKind::books());
    // The reader of the first loan of an item with that number; empty when
    // none is lent or no item has the number.
    static QString borrowerOfNumber(const QSqlDatabase &db, const QString &number,
                                    const ItemKind &items = ItemKind::books());

    // The sums of a set of rows.
    struct Totals
    {
        Money fines;
        Money rents;
        Money total() const { return fines + rents; }
    };
    static Totals totals(const QList<LoanRow> &rows);

    // Returns every loan in one transaction: the loan deleted by its own 序号
    // (it must still be this reader's loan of this book), the return row
    // written with the charge of the loan as it stands inside the commit
    // (a renewal at another desk since the list was read restarts it), by
    // the commit's rates, and the stock restored ("在馆" or one more copy);
    // a loan whose item is gone is returned without rent or fine. The books
    // are locked by ID first, then each loan; a deadlock or busy file is
    // retried once. Answers the returned books that a reader has reserved.
    // Throws DeskRefusal (nothing written) or DbError.
    static QList<ReservedReturn> commit(const QSqlDatabase &db, const ReturnCommit &commit);

private:
    static QList<ReservedReturn> commitOnce(const QSqlDatabase &db, const ReturnCommit &commit);
};

} // namespace circulation
