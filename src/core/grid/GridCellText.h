#pragma once

#include "core/grid/GridColumn.h"

#include <QString>
#include <QVariant>

// A value as the grid shows it: dates as "yyyy-MM-dd" (a time only when it
// is not midnight), booleans as 是/否, numbers in the column's format
// (amounts as exact decimals), real numbers otherwise with up to 15 digits.
namespace GridCellText {

QString display(const QVariant &value, const GridColumn &column);
// Whether the database gave a number (not text that reads as one).
bool isNumeric(const QVariant &value);

} // namespace GridCellText
