#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The rules and writes of the audio-visual lending and return desks: every
// reader may hold up to 1000 items for 1000 days, whatever the reader type;
// no reservations, renewals, rents or fines.
namespace circulation {

struct AvItem
{
    qint64 id = 0;
    QString number; // 编号
    QString title; // 名称
    QString className; // 分类名称
    QString price; // 价格, as text
    QString publisher; // 出版社名
    QString state; // 在馆状态
    int remaining = 0; // 剩余数量
};

// One open loan with its item, as the return desk lists it.
struct AvLoan
{
    qint64 serial = 0; // the loan's 序号
    AvItem item; // of an item gone: its ID and goneItemTitle() alone
    bool itemGone = false; // deleted by an older version
    QDate loanDate;
    QDate dueDate;
    int days = 0; // 借出天数 if returned today
};

struct AvLendCommit
{
    QString readerNo;
    QString operatorName;
    QDate today;
    bool oneToOne = true;
    QList<qint64> itemIds;
    QList<QDate> dueDates; // one per item
};

struct AvReturnCommit
{
    QString readerNo;
    QString operatorName;
    QDate today;
    bool oneToOne = true;
    QList<AvLoan> loans; // as listed: which loans; their dates are read again
};

namespace AudioVisualLoans {

constexpr int kQuota = 1000;
constexpr int kLoanDays = 1000;

// The reader's rows in 音像借阅清单.
int currentLoans(const QSqlDatabase &db, const QString &readerNo);
// The first item whose 编号 equals the trimmed text (Latin case ignored).
std::optional<AvItem> findItem(const QSqlDatabase &db, const QString &number);
// "不在馆内！" (一对一) or "剩余数量不足！"; empty when it can be lent.
QString refusal(const AvItem &item, bool oneToOne);

// The reader's open loans (all, or those of items with this 编号), by 序号;
// all of them includes a loan whose item row is gone.
QList<AvLoan> loansOf(const QSqlDatabase &db, const QString &readerNo, const QDate &today,
                      const QString &itemNumber = {});
// The reader of the first open loan of an item with this 编号.
std::optional<QString> borrowerOf(const QSqlDatabase &db, const QString &itemNumber);

// One transaction: the reader's row locked, then the items in ID order;
// the quota and each item's stock judged again; per item the loan row, its
// 借出次数 and stock; the reader's 借阅次数 once. Throws DeskRefusal
// (nothing written) or DbError.
void lend(const QSqlDatabase &db, const AvLendCommit &commit);
// One transaction: the items locked in ID order; per loan its row locked
// and read again, then deleted (by its 序号, so a loan is never returned
// twice), a return row inserted with the days of the loan as it stands now,
// and the stock given back. Throws DeskRefusal or DbError.
void giveBack(const QSqlDatabase &db, const AvReturnCommit &commit);

} // namespace AudioVisualLoans

} // namespace circulation
