#pragma once

#include "core/Dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QVariantList>

namespace reports {

// A period of whole days, both ends included.
struct RankingPeriod
{
    QDate from, to;
};

// The two values of "col >= ? AND col < ?" over whole days, so that a
// stored time of day (SQLite text) still falls on its date.
inline QVariantList dayBinds(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const Dialect d = Dialect::of(db);
    return { d.dateValue(from), d.dateValue(to.addDays(1)) };
}

} // namespace reports
