#pragma once

#include "core/Money.h"

#include <QString>

#include <optional>

// The one check of a number typed into an edit dialog's field, before
// anything is stored, so that no dialog shows a database's own text for a
// mistyped number: plain decimal digits, blanks around allowed ("12",
// "12.5", ".5", " 7 "). Letters, "nan", "inf", an exponent, a comma, full-
// width digits, a sign (a minus only where the field takes one) and a number
// longer than its column keeps exactly are refused. An empty text is the
// caller's to judge: it is not a number here.
namespace TypedNumber {

enum class Kind { Count, Amount };

// Whether the text is written as a number of the kind, whatever its size
// or sign ("-3", "12345678901234567890"; "1.5" only as an amount): a
// dialog tells "not a number" apart from "out of range" by it.
bool isWritten(const QString &text, Kind kind);

// Copies, days, times: a whole number from 0 to 999,999,999.
std::optional<int> count(const QString &text);

// Money: at most ten whole digits and four places; below zero only when
// the field takes it (a reader's balance).
std::optional<Money> amount(const QString &text, bool negativeAllowed = false);

} // namespace TypedNumber
