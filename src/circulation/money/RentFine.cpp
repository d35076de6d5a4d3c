#include "circulation/money/RentFine.h"

namespace circulation {

QString RentFine::overdueText() const
{
    return overdue() ? QString::number(overdueDays) : QStringLiteral("未超期");
}

RentFine RentFine::of(const QDate &loanDate, const QDate &dueDate, const QDate &today, Money dailyRent,
                      Money dailyFine)
{
    const QDate lent = loanDate.isValid() ? loanDate : today;
    RentFine r;
    if (dueDate.isValid() && dueDate < today) {
        r.loanDays = int(lent.daysTo(dueDate));
        r.rent = dailyRent * r.loanDays;
        r.overdueDays = int(dueDate.daysTo(today));
        r.fine = dailyFine * r.overdueDays;
        return r;
    }
    const qint64 d = lent.daysTo(today);
    r.loanDays = d > 0 ? int(d) : 1;
    r.rent = dailyRent * r.loanDays;
    return r;
}

} // namespace circulation
