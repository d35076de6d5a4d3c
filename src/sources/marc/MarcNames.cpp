/*
 * Reads name tables for MARC tags and subfields from text resources and finds a tag's entry in
 * them. LoadTextResource yields the lines, ParseVerifierLine turns each into a TVerifier, and
 * TVerifiers keeps them with an index by tag. The two shared tables are loaded at their first use
 * and stay for the rest of the run.
 */
#include "sources/marc/MarcNames.h"

#include "core/Gbk.h"

#include <QFile>

namespace sources {

namespace {

constexpr qsizetype kNameLimit = 255;

// 0-999 for a tag of three digits, else -1.
int tagNumber(QStringView tag)
{
    // Leading zeros count as digits: "010" gives 10. "A01" or "10" gives -1 and goes to the hash
    // index instead.
    if (tag.size() != 3)
        return -1;
    int n = 0;
    for (const QChar c : tag) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

bool flag(const QString &item, qsizetype pos)
{
    // An item too short to hold the flag reads as not set.
    return pos < item.size() && item.at(pos) == QLatin1Char('1');
}

} // namespace

QString TVerifier::subfieldName(QChar code) const
{
    for (const TSubVerifier &s : subfields) {
        if (s.code == code)
            return s.name;
    }
    return QString();
}

void TVerifiers::append(const TVerifier &line)
{
    // Indexed before the line is appended, so size() is the position it is about to take. A
    // repeated tag keeps its first position, though its later lines are stored too.
    const int number = tagNumber(line.tag);
    if (number >= 0) {
        if (m_firstByNumber[number] < 0)
            m_firstByNumber[number] = int(m_lines.size());
    } else if (!m_firstByTag.contains(line.tag)) {
        m_firstByTag.insert(line.tag, m_lines.size());
    }
    m_lines.append(line);
}

const TVerifier *TVerifiers::FindVerifier(const QString &tag) const
{
    const int number = tagNumber(tag);
    if (number >= 0) {
        const int line = m_firstByNumber[number];
        // The pointer leads into the list and may not be kept across an append, which can move the
        // lines.
        return line < 0 ? nullptr : &m_lines.at(line);
    }
    const auto it = m_firstByTag.constFind(tag);
    return it == m_firstByTag.constEnd() ? nullptr : &m_lines.at(it.value());
}

TVerifier ParseVerifierLine(const QString &line)
{
    TVerifier v;
    qsizetype pos = 0;
    // Items up to the sixth comma: tag, short name, full name, flags, indicators.
    for (int item = 0; item < 6; ++item) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), pos);
        // Without a further comma the length is -1, which takes the rest of the line.
        const QString text = line.mid(pos, comma < 0 ? -1 : comma - pos);
        switch (item) {
        case 0: v.tag = text.left(3); break;
        case 1: v.shortName = text.left(kNameLimit); break;
        case 2: v.fullName = text.left(kNameLimit); break;
        case 3:
            v.mandatory = flag(text, 0);
            v.repeatable = flag(text, 1);
            break;
        case 4: v.firstIndicators = text; break;
        case 5: v.secondIndicators = text; break;
        }
        if (comma < 0)
            return v;
        pos = comma + 1;
    }
    for (;;) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), pos);
        // Stopping at an empty entry also guarantees a character for at(0) below. An entry "b1"
        // gives code b, mandatory, not repeatable, with an empty name.
        if (comma < 0 || comma == pos)
            break;
        const QString entry = line.mid(pos, comma - pos);
        TSubVerifier s;
        s.code = entry.at(0);
        s.mandatory = flag(entry, 1);
        s.repeatable = flag(entry, 2);
        s.name = entry.mid(3).left(kNameLimit);
        v.subfields.append(s);
        pos = comma + 1;
    }
    return v;
}

QStringList LoadTextResource(const QString &name)
{
    QFile file(QStringLiteral(":/marc/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = Gbk::decode(file.readAll()).split(QLatin1Char('\n'));
    for (QString &l : lines) {
        // Done before the empty lines are removed, so that a line holding just a carriage return
        // goes as well.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    lines.removeAll(QString());
    return lines;
}

TVerifiers LoadVerifierTable(const QString &resourceName)
{
    TVerifiers table;
    for (const QString &line : LoadTextResource(resourceName))
        table.append(ParseVerifierLine(line));
    return table;
}

const TVerifiers &cnMarcVerifiers()
{
    // If the resource cannot be opened, the table is empty and stays so, since it is built once.
    static const TVerifiers table = LoadVerifierTable(QStringLiteral("CNMarc"));
    return table;
}

const TVerifiers &usMarcVerifiers()
{
    static const TVerifiers table = LoadVerifierTable(QStringLiteral("USMarc"));
    return table;
}

} // namespace sources
