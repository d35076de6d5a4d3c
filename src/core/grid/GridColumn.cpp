/*
 * Formats a number by a pattern made of a prefix, a numeric part and a suffix, building the digits
 * unsigned and adding the sign last.
 */
#include "core/grid/GridColumn.h"

#include <QLocale>

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    // The numeric part runs from the first of "#0,." to the last of them.
    const QString pattern = QStringLiteral("#0,.");
    int first = -1;
    int last = -1;
    for (int i = 0; i < format.size(); ++i) {
        if (pattern.contains(format.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return format + QString::number(value, 'g', 15);
    const QString prefix = format.left(first);
    const QString suffix = format.mid(last + 1);
    const QString numeric = format.mid(first, last - first + 1);
    const int dot = numeric.indexOf(QLatin1Char('.'));
    // For "￥,0.00" the numeric part is ",0.00", giving 5 - 2 - 1 = 2 decimals; -1234.5 then
    // becomes "-￥1,234.50".
    const int decimals = dot < 0 ? 0 : int(numeric.size() - dot - 1);
    const bool grouping = numeric.contains(QLatin1Char(','));
    QString digits = QString::number(std::abs(value), 'f', decimals);
    if (grouping) {
        const int point = digits.indexOf(QLatin1Char('.'));
        int end = point < 0 ? int(digits.size()) : point;
        // Going from right to left keeps the remaining positions valid: 1234567 gets commas at 4
        // and then 1. Stopping above 0 avoids a leading comma.
        for (int i = end - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    }
    // A value rounded to nothing loses its sign: -0.001 with two decimals shows 0.00.
    const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + prefix + digits + suffix;
}
