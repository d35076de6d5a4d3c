#include "catalogue/items/PriceText.h"

namespace catalogue {

QString getJG(const QString &text)
{
    // The rule reads the GBK bytes; no byte of a GBK double-byte character is an
    // ASCII digit, '.', ',' or ';', so reading the characters gives the same result.
    QString digits;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';'))
            break;
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            digits.append(c);
    }
    return digits;
}

} // namespace catalogue
