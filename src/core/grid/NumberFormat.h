#pragma once

#include "core/Money.h"

#include <QString>

// Display formats of numbers (GridColumn::format, formatNumber): literal text
// before and after the digits; "," anywhere among them for thousands
// separators; "0"s before the "." for the least whole digits; after it, one
// "0" per decimal always shown and one "#" per further decimal shown when not
// zero ("0.00##"). Halves round away from zero.

QString formatNumber(double value, const QString &format);

// The same for an exact amount, rounded as a decimal, never through a double.
QString formatNumber(Money value, const QString &format);

// Whether a format shows amounts, which are shown and summed as exact
// decimals; a percentage is a ratio and stays a double.
bool isAmountFormat(const QString &format);
