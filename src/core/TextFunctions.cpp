/*
 * Turns a hyphenated ISBN into bare digits and a Chinese text into a string of Latin initials. The
 * two functions share no state. The second encodes the text as GBK, looks its two-byte characters
 * up in the range table below, and decodes the collected bytes again.
 */
#include "core/TextFunctions.h"

#include "core/Gbk.h"

namespace {

// Area-position code ranges of the level-1 GB2312 characters per initial;
// I, U and V have none.
struct Range {
    int from;
    int to;
};
// The index is the letter, 0 for A. An entry of {9999, 0} starts above its end, so no code can
// match it.
constexpr Range kInitials[26] = {
    {1601, 1636}, {1637, 1832}, {1833, 2077}, {2078, 2273}, {2274, 2301}, {2302, 2432},
    {2433, 2593}, {2594, 2786}, {9999, 0},    {2787, 3105}, {3106, 3211}, {3212, 3471},
    {3472, 3634}, {3635, 3722}, {3723, 3729}, {3730, 3857}, {3858, 4026}, {4027, 4085},
    {4086, 4389}, {4390, 4557}, {9999, 0},    {9999, 0},    {4558, 4683}, {4684, 4924},
    {4925, 5248}, {5249, 5589},
};

char initialOf(int code)
{
    for (int i = 0; i < 26; ++i) {
        if (code >= kInitials[i].from && code <= kInitials[i].to)
            return char('A' + i);
    }
    return 0;
}

} // namespace

QString NormalizeIsbn(const QString &isbn)
{
    if (isbn.size() == 13) {
        // Drops the old check digit with its hyphen, since the ISBN-13 one is computed with other
        // weights.
        QString digits = isbn.left(11);
        digits.remove(QLatin1Char('-'));
        digits.prepend(QLatin1String("978"));
        int sum = 0;
        for (int i = 0; i < digits.size(); ++i) {
            const int d = digits.at(i).digitValue();
            sum += (i % 2 == 0) ? d : 3 * d;
        }
        // 7-302-12345-6 gives 978730212345, whose weighted sum is 97, so the check digit is 10 - 7
        // = 3.
        const int m = sum % 10;
        digits.append(QString::number(m == 0 ? 0 : 10 - m));
        return digits;
    }
    if (isbn.size() == 17) {
        QString out = isbn;
        out.remove(QLatin1Char('-'));
        return out;
    }
    return isbn;
}

QString PinyinInitials(const QString &text)
{
    // Walk the GBK bytes in step with GBK's own lead/trail structure, so a
    // lead byte below 0xA0 cannot pair with the next character's byte.
    const QByteArray in = Gbk::encode(text);
    QByteArray out;
    out.reserve(in.size());
    const int n = int(in.size());
    for (int i = 0; i < n; ++i) {
        const auto b1 = static_cast<unsigned char>(in.at(i));
        if (b1 < 0x81 || b1 == 0xFF || i + 1 >= n) {
            out.append(char(b1));
            continue;
        }
        const auto b2 = static_cast<unsigned char>(in.at(i + 1));
        if (b1 >= 0xA0 && b2 >= 0xA0) {
            // Bytes B0 A1 give (176 - 160) * 100 + 1 = 1601, the first code under A.
            const char letter = initialOf((b1 - 160) * 100 + (b2 - 160));
            if (letter)
                out.append(letter);
        } else {
            out.append(char(b1));
            out.append(char(b2));
        }
        ++i;
    }
    return Gbk::decode(out);
}
