#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The grouped statistics of a main table by one of its columns.
namespace reports {

enum class GroupedKind { Books, Periodicals, Readers, AudioVisual };

// The grouping columns, in the radio buttons' order.
QStringList groupColumns(GroupedKind kind);
// The result columns after 统计名; the red and the green one.
QStringList groupResultColumns(GroupedKind kind);
QString groupRedColumn(GroupedKind kind);
QString groupGreenColumn(GroupedKind kind);
// The grouped query, or nothing when the column is not one of the kind's
// grouping columns. Empty sums are 0.
std::optional<QString> groupedQuery(GroupedKind kind, const QString &column);

} // namespace reports
