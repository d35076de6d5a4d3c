#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The book ranking on SQLite in one pass along the title index in C++:
// SQLite's GROUP BY compared each row's six title columns in its virtual
// machine, then ordered the groups, which cost more than reading the index.
// The pass sums each run of equal titles as it comes and keeps the top N in
// the ranking's order; the ranking query then groups and orders only those
// rows, so the database still makes every figure and the final order.
namespace reports {

// The catalogue rows of the top n book groups (columns: the ranking's, in
// its order), as a JSON array: of IDs for all time, of [ID, returns in the
// period] pairs for a period (its first and last day). Nothing when the
// pass cannot stand for the query: SQLite's library out of reach, a counter
// it would not sum as the database does, an overflowing sum. Throws DbError
// when a read fails.
std::optional<QString> topBookRows(const QSqlDatabase &db, const QStringList &columns, int n,
                                   const std::optional<std::pair<QDate, QDate>> &period);

} // namespace reports
