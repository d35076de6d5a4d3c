#pragma once

#include "reports/statistics/Amounts.h"

#include <QDate>
#include <QSqlDatabase>

// The rent and fine totals of a period: one statement per table.
namespace reports {

struct FineTotals
{
    Money bookFines, periodicalFines, bookRents, periodicalRents, lostFines;

    Money fineTotal() const { return bookFines + periodicalFines; }
    Money rentTotal() const { return bookRents + periodicalRents; }
    Money grandTotal() const { return fineTotal() + rentTotal() + lostFines; }
};

// Sums over the returns and lost-item fines dated from `from` to `to`, both
// included; throws DbError.
FineTotals fineTotals(const QSqlDatabase &db, const QDate &from, const QDate &to);

} // namespace reports
