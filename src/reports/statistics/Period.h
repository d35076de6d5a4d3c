#pragma once

#include "core/Dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace reports {

// A period of whole days, both ends included.
struct RankingPeriod
{
    QDate from, to;
};

// "col >= ? AND col < ?" over whole days, so a stored time of day (SQLite
// text) still falls on its date; dayBinds() gives its two values.
inline QString dayRange(const QString &quotedColumn)
{
    return quotedColumn + QStringLiteral(" >= ? AND ") + quotedColumn + QStringLiteral(" < ?");
}

inline QVariantList dayBinds(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const Dialect d = Dialect::of(db);
    return { d.dateValue(from), d.dateValue(to.addDays(1)) };
}

} // namespace reports
