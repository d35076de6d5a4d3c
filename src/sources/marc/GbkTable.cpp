/*
 * Converts between GBK and UTF-16 by array lookup. The first call to any of the four functions
 * builds one shared set of tables, which is only read afterwards. decode uses the tables indexed
 * by byte, while encode, encodedLength and byteStarts use the one indexed by UTF-16 unit. On a
 * miss, the first three drop their partial result and give the whole input to Qt's converter,
 * while byteStarts returns false.
 */
#include "sources/marc/GbkTable.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <memory>

namespace sources::GbkTable {

namespace {

constexpr int kLeadFirst = 0x81;
constexpr int kLeadLast = 0xFE;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailLast = 0xFE;
// 191 trail values for each lead. A pair's index is (lead - 0x81) * 191 + trail - 0x40, so 0xB0
// 0xA1 lies at 47 * 191 + 97 = 9074.
constexpr int kTrails = kTrailLast - kTrailFirst + 1;
constexpr char16_t kNone = 0xFFFF; // not in the table: ask the converter

struct Tables
{
    std::array<char16_t, 256> single {};
    std::array<char16_t, (kLeadLast - kLeadFirst + 1) * kTrails> pair {};
    // Per UTF-16 unit: 0x100 | byte, or lead << 8 | trail; 0 when not held.
    std::array<quint16, 0x10000> encoded {};
    // Every ASCII byte is its own character both ways: runs of ASCII skip the tables.
    bool asciiSame = true;

    // Fills the tables by asking the converter about each byte below 0x80 and each pair in range.
    // Whatever is skipped keeps its "not held" mark, so skipping costs speed but never changes a
    // result.
    Tables()
    {
        QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
        QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
        single.fill(kNone);
        pair.fill(kNone);
        for (int b = 0; b < 0x80; ++b) {
            const char byte = char(b);
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            if (s.size() == 1 && s.at(0).unicode() == b)
                single[b] = char16_t(b);
        }
        for (int lead = kLeadFirst; lead <= kLeadLast; ++lead) {
            for (int trail = kTrailFirst; trail <= kTrailLast; ++trail) {
                const char bytes[2] = { char(lead), char(trail) };
                const QString s = decoder.decode(QByteArrayView(bytes, 2));
                // A slot holds one UTF-16 unit, so results of another length, surrogates and the
                // replacement character are left to the converter.
                if (s.size() != 1 || s.at(0) == QChar::ReplacementCharacter || s.at(0).isSurrogate())
                    continue;
                // Held only when the character comes back as the same pair.
                const QByteArray back = encoder.encode(s);
                if (back.size() != 2 || back[0] != bytes[0] || back[1] != bytes[1])
                    continue;
                // Since encode gives one pair for a character, the test above lets at most one
                // pair claim it, and both tables agree.
                pair[(lead - kLeadFirst) * kTrails + trail - kTrailFirst] = s.at(0).unicode();
                encoded[s.at(0).unicode()] = quint16((lead << 8) | trail);
            }
        }
        for (int b = 0; b < 0x80; ++b) {
            const QByteArray back = encoder.encode(QStringView(&single[b], single[b] == kNone ? 0 : 1));
            // The 0x100 bit keeps byte 0 apart from "not held": NUL is stored as 0x100 and 'A' as
            // 0x141. Pairs start at 0x8140, so a test against 0x200 tells the two forms apart.
            if (single[b] != kNone && back.size() == 1 && back[0] == char(b))
                encoded[b] = quint16(0x100 | b);
            asciiSame = asciiSame && single[b] == char16_t(b) && encoded[b] == quint16(0x100 | b);
        }
    }
};

const Tables &tables()
{
    // Initialisation of a local static is thread-safe, so simultaneous first callers wait for one
    // build.
    static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
    return *t;
}

// The top bit of each of eight bytes; a word that has none of them set is all ASCII, whatever the
// byte order.
constexpr quint64 kHighBits = 0x8080808080808080ULL;

} // namespace

QString decode(QByteArrayView bytes)
{
    const Tables &t = tables();
    // No byte yields more than one unit, so the byte count is enough room; truncate cuts the rest.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    char16_t *const begin = to;
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = at + bytes.size();
    while (at < end) {
        if (t.asciiSame) {
            // Eight ASCII bytes at a time: most of a record is ASCII.
            while (end - at >= 8) {
                quint64 word;
                // memcpy because at may stand at an address not aligned for a quint64.
                std::memcpy(&word, at, 8);
                if (word & kHighBits)
                    break;
                for (int i = 0; i < 8; ++i)
                    to[i] = at[i];
                to += 8;
                at += 8;
            }
            // The run may end exactly at the end, where reading *at below would go past the input.
            if (at == end)
                break;
        }
        const unsigned char b = *at;
        if (b < 0x80) {
            const char16_t c = t.single[b];
            if (c == kNone)
                return QStringDecoder("GBK", QStringConverter::Flag::Stateless).decode(bytes);
            *to++ = c;
            ++at;
            continue;
        }
        // The length test comes before at[1] is read, so a lead byte that ends the input goes to
        // the converter.
        if (b < kLeadFirst || b > kLeadLast || end - at < 2 || at[1] < kTrailFirst || at[1] > kTrailLast)
            return QStringDecoder("GBK", QStringConverter::Flag::Stateless).decode(bytes);
        const char16_t c = t.pair[(b - kLeadFirst) * kTrails + at[1] - kTrailFirst];
        if (c == kNone)
            return QStringDecoder("GBK", QStringConverter::Flag::Stateless).decode(bytes);
        *to++ = c;
        at += 2;
    }
    out.truncate(to - begin);
    return out;
}

QByteArray encode(QStringView text)
{
    const Tables &t = tables();
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *to = out.data();
    char *const begin = to;
    for (const QChar ch : text) {
        // Surrogate halves were never entered, so a text with a character beyond U+FFFF goes to
        // the converter whole.
        const quint16 e = t.encoded[ch.unicode()];
        if (e == 0)
            return QStringEncoder("GBK", QStringConverter::Flag::Stateless).encode(text);
        if (e < 0x200) {
            *to++ = char(e & 0xFF);
        } else {
            *to++ = char(e >> 8);
            *to++ = char(e & 0xFF);
        }
    }
    out.truncate(to - begin);
    return out;
}

qsizetype encodedLength(QStringView text)
{
    const Tables &t = tables();
    qsizetype length = 0;
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80 && t.asciiSame) {
            ++length;
            continue;
        }
        const quint16 e = t.encoded[ch.unicode()];
        // The converter measures the whole text, so the length counted so far is dropped, not
        // added.
        if (e == 0)
            return QByteArray(QStringEncoder("GBK", QStringConverter::Flag::Stateless).encode(text)).size();
        length += e < 0x200 ? 1 : 2;
    }
    return length;
}

bool byteStarts(QStringView text, std::vector<int> &starts)
{
    const Tables &t = tables();
    // Room for the worst case, two bytes a character plus the closing entry; cut to size at the
    // end. An ASCII letter followed by a two-byte character gives 0, 1, -1, 2.
    starts.resize(size_t(text.size()) * 2 + 1);
    int *to = starts.data();
    const char16_t *const chars = text.utf16();
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80 && t.asciiSame) {
            *to++ = i;
            continue;
        }
        const quint16 e = t.encoded[c];
        if (e == 0)
            return false;
        *to++ = i;
        if (e >= 0x200)
            *to++ = -1;
    }
    *to++ = n;
    starts.resize(size_t(to - starts.data()));
    return true;
}

} // namespace sources::GbkTable
