/*
 * Converts amounts between decimal text, database values and a whole count of ten-thousandths of a
 * yuan, in which 12.5 is 125000. Text is read by parse(), which works digit by digit in integers;
 * fromVariant() falls back to floating point for text that parse() refuses. The three writers
 * split the absolute count into whole and fraction by division and put the sign back last.
 */
#include "core/Money.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::optional<Money> Money::parse(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    // Kept apart from the digits, since the whole part of -0.5 is 0 and cannot carry a sign.
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    // isDigit() also accepts digits of other scripts; the limit of 128 leaves those for which
    // subtracting '0' gives the value.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        // Leading zeros count too. Fourteen digits times 10000 stay below 10^18, which fits a
        // qint64.
        if (++wholeDigits > 14)
            return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - '0');
        ++i;
    }
    qint64 fraction = 0;
    int places = 0;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            if (++places > Places)
                return std::nullopt;
            fraction = fraction * 10 + (t[i].unicode() - '0');
            ++i;
        }
    }
    // Text left over fails, and so does a lone sign or point; "12." passes as 12.
    if (i != t.size() || (wholeDigits == 0 && places == 0))
        return std::nullopt;
    // Scales to four places: .5 is read as 5 with one place and becomes 5000.
    for (int p = places; p < Places; ++p)
        fraction *= 10;
    const qint64 units = whole * UnitsPerYuan + fraction;
    return Money(negative ? -units : units);
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return Money();
        return Money(qint64(std::llround(d * double(UnitsPerYuan))));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money(value.toLongLong() * UnitsPerYuan);
    default:
        break;
    }
    // 1.23456 fails parse() at its fifth place, then becomes 12346 units, or 1.2346, below.
    const QString text = value.toString().trimmed();
    if (auto m = parse(text))
        return *m;
    // Text from a numeric column with more places than we keep.
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return Money();
    return Money(qint64(std::llround(d * double(UnitsPerYuan))));
}

QString Money::toString() const
{
    const qint64 a = m_units < 0 ? -m_units : m_units;
    QString s = QString::number(a / UnitsPerYuan);
    qint64 f = a % UnitsPerYuan;
    if (f != 0) {
        QString frac = QString::number(f).rightJustified(Places, QLatin1Char('0'));
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        s += QLatin1Char('.') + frac;
    }
    return m_units < 0 ? QLatin1Char('-') + s : s;
}

QString Money::grouped() const
{
    const qint64 a = m_units < 0 ? -m_units : m_units;
    // Two places at least; more only when the value has them.
    QString whole = QString::number(a / UnitsPerYuan);
    for (int p = whole.size() - 3; p > 0; p -= 3)
        whole.insert(p, QLatin1Char(','));
    const qint64 f = a % UnitsPerYuan;
    QString frac = QString::number(f).rightJustified(Places, QLatin1Char('0'));
    while (frac.size() > 2 && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    const QString s = whole + QLatin1Char('.') + frac;
    return m_units < 0 ? QLatin1Char('-') + s : s;
}

QString Money::fixed(int decimals) const
{
    decimals = std::clamp(decimals, 0, Places);
    qint64 step = 1;
    for (int i = decimals; i < Places; ++i)
        step *= 10;
    // 3.505 at two places: 35050 units, step 100, (35050 + 50) / 100 = 351, written 3.51.
    const qint64 magnitude = (std::llabs(m_units) + step / 2) / step;
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString text = QString::number(magnitude / scale);
    if (decimals > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
    // A negative amount that rounds to nothing loses its sign: -0.004 at two places is 0.00.
    return m_units < 0 && magnitude != 0 ? QLatin1Char('-') + text : text;
}
