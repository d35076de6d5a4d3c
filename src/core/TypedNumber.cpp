#include "core/TypedNumber.h"

namespace TypedNumber {

namespace {

constexpr int kCountDigits = 9; // fits every engine's integer column
constexpr int kAmountDigits = 10; // with four places, exact in SQLite's REAL too

struct Parts
{
    bool negative = false;
    QString whole;
    QString places;
    bool point = false;
};

bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "-", digits, "." and digits: nothing else, at least one digit.
std::optional<Parts> split(const QString &text)
{
    const QString t = text.trimmed();
    Parts p;
    qsizetype i = 0;
    if (i < t.size() && t.at(i) == QLatin1Char('-')) {
        p.negative = true;
        ++i;
    }
    for (; i < t.size() && asciiDigit(t.at(i)); ++i)
        p.whole.append(t.at(i));
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        p.point = true;
        for (++i; i < t.size() && asciiDigit(t.at(i)); ++i)
            p.places.append(t.at(i));
    }
    if (i != t.size() || (p.whole.isEmpty() && p.places.isEmpty()))
        return std::nullopt;
    return p;
}

// The digits without the zeros in front, which add nothing to the size.
qsizetype significant(const QString &whole)
{
    qsizetype i = 0;
    while (i < whole.size() && whole.at(i) == QLatin1Char('0'))
        ++i;
    return whole.size() - i;
}

} // namespace

bool isWritten(const QString &text, Kind kind)
{
    const std::optional<Parts> p = split(text);
    return p && (kind == Kind::Amount || !p->point);
}

std::optional<int> count(const QString &text)
{
    const std::optional<Parts> p = split(text);
    if (!p || p->negative || p->point || significant(p->whole) > kCountDigits)
        return std::nullopt;
    return p->whole.toInt();
}

std::optional<Money> amount(const QString &text, bool negativeAllowed)
{
    const std::optional<Parts> p = split(text);
    if (!p || (p->negative && !negativeAllowed) || significant(p->whole) > kAmountDigits
        || p->places.size() > Money::Places)
        return std::nullopt;
    return Money::parse(text);
}

} // namespace TypedNumber
