#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>

namespace circulation {

// What one returned loan costs: the daily rent for the days lent (at least
// one day when it is not overdue), and for an overdue loan the rent up to
// the due date plus the daily fine for every day after it. Exact decimals,
// neither rounded nor capped.
struct RentFine
{
    int loanDays = 0; // 借出天数
    Money rent; // 租金金额
    int overdueDays = 0; // 超期天数; 0 when not overdue
    Money fine; // 罚款金额

    bool overdue() const { return overdueDays > 0; }
    // The 超期天数 text: the day count, or "未超期".
    QString overdueText() const;

    // A missing due date counts as not overdue; a missing loan date as a
    // loan of today.
    static RentFine of(const QDate &loanDate, const QDate &dueDate, const QDate &today, Money dailyRent,
                       Money dailyFine);

    // The whole days of a loan returned on `today`, as the audio-visual
    // desks count them: up to the due date when overdue, else since the
    // loan, at least 1; 1 for a missing loan date.
    static int daysLent(const QDate &loanDate, const QDate &dueDate, const QDate &today);
};

} // namespace circulation
