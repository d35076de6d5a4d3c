#pragma once

#include "reports/statistics/Amounts.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Today's figures: one statement per box, over the day's rows.
namespace reports {

enum class TodayBox {
    Books,
    Periodicals,
    Readers,
    BookLoans,
    BookReturns,
    PeriodicalLoans,
    PeriodicalReturns,
    LostFines
};

struct TodayValue
{
    QString text = QStringLiteral("0"); // what the box shows
    Money fines; // the returns' fine sum (BookReturns, PeriodicalReturns)
};

// One box of today's figures; throws DbError when its query fails.
TodayValue todayValue(const QSqlDatabase &db, TodayBox box, const QDate &today);

} // namespace reports
