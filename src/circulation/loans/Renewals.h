#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace circulation {

// The loans a renewal desk works on: books or periodicals.
enum class LoanKind { Book, Periodical };

// One open loan as a renewal desk lists it.
struct RenewalRow
{
    qint64 serial = 0; // the loan's 序号
    qint64 itemId = 0; // the item row's ID
    QString number; // 书籍编号 / 期刊编号
    QString title; // the list's title text
    QString className; // 分类名称
    QString price; // as text, empty when NULL
    QString publisher; // 出版社名
    QDate loanDate;
    QDate dueDate;
    int allowed = 1; // 允许续借, 1 when empty
    int used = 0; // 已经续借, 0 when empty

    bool renewable() const { return used < allowed; }
};

struct RenewalCommit
{
    LoanKind kind = LoanKind::Book;
    QString readerNo; // the number of the reader who passed the check
    QDate today;
    int renewDays = 0;
    QList<qint64> serials; // the ticked loans that have renewals left
};

class Renewals
{
public:
    static int loanCount(const QSqlDatabase &db, LoanKind kind, const QString &readerNo);
    // The reader's loans whose item still exists, in loan order.
    static QList<RenewalRow> loansOf(const QSqlDatabase &db, LoanKind kind, const QString &readerNo);

    // Renews every loan in one transaction: loan date today, due date today
    // plus the renewal days, one more renewal. Each loan is updated by its
    // own 序号 and only while it is still this reader's and has renewals
    // left, judged in the update itself, so two desks cannot renew past the
    // count. A loan that is gone or used up throws DeskRefusal and nothing is
    // written, as when the reader is gone (their row is locked first); other
    // failures throw DbError. A deadlock is retried once.
    static void commit(const QSqlDatabase &db, const RenewalCommit &commit);

    // The desk's texts.
    static QString usedUpText(LoanKind kind);
    static QString noLoansText(LoanKind kind);
    static QString doneText(LoanKind kind);

private:
    static void commitOnce(const QSqlDatabase &db, const RenewalCommit &commit);
};

} // namespace circulation
