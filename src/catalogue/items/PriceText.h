#pragma once

#include <QString>

namespace catalogue {

// The price digits of a price text ("CNY25.00" -> "25.00", "12.50,15.00" -> "12.50"):
// digits and '.' in order, up to the first ',' or ';'. Nothing else is checked,
// so "1.2.3" stays "1.2.3" and a text without digits gives an empty text.
QString getJG(const QString &text);

} // namespace catalogue
