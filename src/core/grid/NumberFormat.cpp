/*
 * Turns a double or a Money into text by a pattern such as "#,##0.00". parseFormat splits the
 * pattern into the text around the digits and the counts of digits; each formatNumber then rounds
 * to as many decimals as the pattern can show, and shape trims, pads, groups and signs the result.
 */
#include "core/grid/NumberFormat.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

struct NumberFormat
{
    QString prefix;
    QString suffix;
    int minWhole = 0; // the "0"s before the point
    int fixedDecimals = 0; // the "0"s after it
    int optionalDecimals = 0; // the "#"s after it
    bool grouping = false;
    bool valid = false;
};

NumberFormat parseFormat(const QString &format)
{
    // The digits run from the first of "#0,." to the last of them.
    static const QString placeholders = QStringLiteral("#0,.");
    NumberFormat f;
    int first = -1;
    int last = -1;
    for (int i = 0; i < format.size(); ++i) {
        if (placeholders.contains(format.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        f.prefix = format;
        return f;
    }
    f.valid = true;
    // Other characters between the first and last placeholder are dropped.
    f.prefix = format.left(first);
    f.suffix = format.mid(last + 1);
    bool afterPoint = false;
    // A "0" after "#" decimals makes those fixed too: ".0#0" ends with three fixed decimals and
    // none optional.
    for (int i = first; i <= last; ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char(','))
            f.grouping = true;
        else if (c == QLatin1Char('.'))
            afterPoint = true;
        else if (!afterPoint && c == QLatin1Char('0'))
            ++f.minWhole;
        else if (afterPoint && c == QLatin1Char('0'))
            f.fixedDecimals += 1 + f.optionalDecimals, f.optionalDecimals = 0;
        else if (afterPoint && c == QLatin1Char('#'))
            ++f.optionalDecimals;
    }
    return f;
}

// digits: the magnitude with every decimal the format can show ("1234.5000").
QString shape(QString digits, bool negative, const NumberFormat &f)
{
    int point = int(digits.indexOf(QLatin1Char('.')));
    if (point >= 0) {
        // With two fixed and two optional decimals, "1234.5000" is cut back to "1234.50".
        int keep = int(digits.size());
        while (keep > point + 1 + f.fixedDecimals && digits.at(keep - 1) == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            keep = point; // no decimals left: no point either
        digits.truncate(keep);
    }
    // Looked up again, since the cut may have taken the point away.
    point = int(digits.indexOf(QLatin1Char('.')));
    int whole = point < 0 ? int(digits.size()) : point;
    if (whole == 1 && digits.at(0) == QLatin1Char('0') && f.minWhole == 0 && point >= 0) {
        digits.remove(0, 1); // "#.00" shows ".50"
        whole = 0;
    }
    for (; whole < f.minWhole; ++whole)
        digits.prepend(QLatin1Char('0'));
    if (f.grouping) {
        // Going from right to left keeps the positions still to come valid: seven whole digits get
        // commas at 4 and then 1, as in "1,234,567".
        for (int i = whole - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    }
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    // Judged on the rounded digits, so -0.001 under "0.00" shows "0.00" without a minus.
    const bool minus = negative && digits.contains(nonZero);
    return (minus ? QStringLiteral("-") : QString()) + f.prefix + digits + f.suffix;
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    const NumberFormat f = parseFormat(format);
    // Without placeholders the number keeps its own sign, after the text; shape() puts the minus
    // before the prefix.
    if (!f.valid)
        return f.prefix + QString::number(value, 'g', 15);
    const int decimals = f.fixedDecimals + f.optionalDecimals;
    // Rounded from the shortest text that reads back as the value, so 2.675
    // gives 2.68 as it is written, not 2.67 as the double holds it.
    const QString exact = QString::number(std::abs(value), 'f', QLocale::FloatingPointShortest);
    // More decimals than Money::Places, or a text Money cannot parse, fall back to rounding the
    // double itself.
    QString digits;
    if (const std::optional<Money> m = decimals <= Money::Places ? Money::parse(exact) : std::nullopt)
        digits = m->fixed(decimals);
    else
        digits = QString::number(std::abs(value), 'f', decimals);
    return shape(digits, value < 0, f);
}

QString formatNumber(Money value, const QString &format)
{
    const NumberFormat f = parseFormat(format);
    if (!f.valid)
        return f.prefix + value.toString();
    const QString digits = value.fixed(f.fixedDecimals + f.optionalDecimals);
    // shape() expects a magnitude and adds the sign itself, so a minus from fixed() is cut off
    // first.
    return shape(digits.startsWith(QLatin1Char('-')) ? digits.mid(1) : digits, value.isNegative(), f);
}

bool isAmountFormat(const QString &format)
{
    return !format.isEmpty() && !format.contains(QLatin1Char('%'));
}
