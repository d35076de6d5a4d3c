#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// An amount of yuan as an exact decimal with up to four places: deposits,
// rents and fines add up without float artefacts. Bound to numeric columns
// as decimal text.
class Money
{
public:
    static constexpr int Places = 4;
    static constexpr qint64 UnitsPerYuan = 10000;

    Money() = default;
    static Money fromUnits(qint64 units) { return Money(units); }
    static Money yuan(qint64 whole) { return Money(whole * UnitsPerYuan); }

    // "12", "-3", "12.5", ".5", "+7.25" (blanks around allowed); nothing for
    // other text, more than four places or more than 14 whole digits.
    static std::optional<Money> parse(const QString &text);
    // A value read from a numeric column: text or a number, rounded to four
    // places; NULL or anything unreadable is 0.
    static Money fromVariant(const QVariant &value);

    qint64 units() const { return m_units; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Shortest decimal text: "10", "-20", "10.5", "0.0025".
    QString toString() const;
    // With two places at least and thousands separators: "1,234.50".
    QString grouped() const;
    // Rounded to that many places (0 to 4), halves away from zero: "3.51"
    // for 3.505 at two places.
    QString fixed(int decimals) const;
    // What a numeric column is bound with.
    QVariant toDb() const { return toString(); }

    friend Money operator+(Money a, Money b) { return Money(a.m_units + b.m_units); }
    friend Money operator-(Money a, Money b) { return Money(a.m_units - b.m_units); }
    friend Money operator*(Money a, qint64 n) { return Money(a.m_units * n); }
    Money operator-() const { return Money(-m_units); }
    friend bool operator==(Money a, Money b) = default;
    friend auto operator<=>(Money a, Money b) = default;

private:
    explicit Money(qint64 units) : m_units(units) { }
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)
