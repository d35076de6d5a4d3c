/*
 * Prices one loan from its dates and the daily rates, without using the database.
 */
#include "circulation/money/RentFine.h"

namespace circulation {

QString RentFine::overdueText() const
{
    return overdue() ? QString::number(overdueDays) : QStringLiteral("未超期");
}

RentFine RentFine::of(const QDate &loanDate, const QDate &dueDate, const QDate &today, Money dailyRent,
                      Money dailyFine)
{
    RentFine r;
    r.loanDays = daysLent(loanDate.isValid() ? loanDate : today, dueDate, today);
    r.rent = dailyRent * r.loanDays;
    // Lent on 1 March, due on the 11th and returned on the 14th: 10 days of rent and 3 of fine. A
    // return on the due date is not overdue.
    if (dueDate.isValid() && dueDate < today) {
        r.overdueDays = int(dueDate.daysTo(today));
        r.fine = dailyFine * r.overdueDays;
    }
    return r;
}

int RentFine::daysLent(const QDate &loanDate, const QDate &dueDate, const QDate &today)
{
    if (!loanDate.isValid())
        return 1;
    if (dueDate.isValid() && dueDate < today)
        return int(loanDate.daysTo(dueDate));
    // A loan returned the day it was made gives 0 here and counts as 1.
    const qint64 days = loanDate.daysTo(today);
    return days <= 0 ? 1 : int(days);
}

} // namespace circulation
