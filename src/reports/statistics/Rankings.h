#pragma once

#include "catalogue/items/PagedList.h"
#include "reports/statistics/Period.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The five lending rankings: one grouped statement each, all time or by
// period.
namespace reports {

enum class RankingKind { Books, Periodicals, Readers, ReaderTypes, Departments };

// N of "统计前": a positive whole number, nothing otherwise.
std::optional<int> topN(const QString &text);

// The ranking query: at most n rows, the count first and descending, ties
// in the order of the shown columns; all time without a period, else the
// book (or periodical) returns of the period.
catalogue::BoundSql rankingQuery(const QSqlDatabase &db, RankingKind kind, int n,
                                 const std::optional<RankingPeriod> &period);
// The count column ("借出次数" or "借阅次数") and the chart's label column.
QString rankingCountColumn(RankingKind kind);
QString rankingLabelColumn(RankingKind kind);

} // namespace reports
