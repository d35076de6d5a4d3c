/*
 * Turns the text of one ISO 2709 record into tagged fields with subfields, and looks values up in
 * them. Storing a text sets off the parse: the leader gives the base address, the directory gives
 * the category, and its entries are then cut out of the data, split and named. The category has to
 * be settled before the fields, since it picks both the name table and the control tags. The
 * lookups read only what the last parse left behind.
 */
#include "sources/MarcRecord.h"

#include "sources/MarcNames.h"

namespace sources {

namespace {

constexpr qsizetype kLeaderLength = 24;
constexpr qsizetype kEntryLength = 12;
constexpr QChar kSubfieldDelimiter(0x1F);

// The part of s from start with count units that exists: a start or count that
// runs outside s is cut to s, a negative count gives nothing.
template<class View> View clampedMid(View s, qsizetype start, qsizetype count)
{
    // start is bounded first, so that the upper bound for count cannot be negative. With 10 units,
    // start 8 and count 5 give the last 2.
    start = qBound<qsizetype>(0, start, s.size());
    count = qBound<qsizetype>(0, count, s.size() - start);
    return s.sliced(start, count);
}

// A number field of the leader or directory: blanks, then digits only; anything
// else (letters, signs, nothing at all) counts as 0.
int numberField(QStringView s, qsizetype start, qsizetype count)
{
    const QStringView text = clampedMid(s, start, count);
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    int value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        // The widest field read here has five digits, so value stays within 99999 and fits an int.
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool isListed(const QString &tag, std::initializer_list<const char *> tags)
{
    for (const char *t : tags) {
        if (tag == QLatin1String(t))
            return true;
    }
    return false;
}

} // namespace

TMarc::TMarc(QObject *owner)
    : QObject(owner)
    , m_names(&cnMarcVerifiers())
    , m_encoder("GBK", QStringConverter::Flag::Stateless)
    , m_decoder("GBK", QStringConverter::Flag::Stateless)
{
}

void TMarc::LoadVerifierTables()
{
    cnMarcVerifiers();
    usMarcVerifiers();
}

void TMarc::StoreMarcRecord(const QString &text)
{
    m_marc = text;
    ParseRecord();
}

void TMarc::ClearFields()
{
    m_fields.clear();
}

void TMarc::ParseRecord()
{
    if (m_marc.isEmpty())
        return;
    // Clearing comes before the base address check: a leader without a usable address leaves no
    // fields, while category, code and id keep their earlier values.
    ClearFields();

    const QByteArray bytes = m_encoder.encode(m_marc);
    m_leader = m_marc.left(kLeaderLength);
    m_recordLength = int(bytes.size());
    m_baseAddress = numberField(m_leader, 12, 5);
    if (m_baseAddress == 0)
        return;

    // The directory ends just before its own terminator at the base address.
    const QStringView record(m_marc);
    // A base address of 97 leaves 97 - 1 - 24 = 72 characters, or six entries. An address below 25
    // gives an empty directory, and only the leader becomes a field.
    const QStringView directory = clampedMid(record, kLeaderLength, m_baseAddress - 1 - kLeaderLength);
    // The length stated in the leader tells the unit. A record of 300 characters, 20 of them
    // double-byte, has 320 GBK bytes: 00300 means characters, while 00320 or any other number is
    // taken as bytes.
    m_code = numberField(record, 0, 5) == record.size() ? TcUnicode : TcAnsi;
    DetectCategory(directory);
    if (m_code == TcUnicode)
        ParseFields(directory, clampedMid(record, m_baseAddress, record.size()), QByteArrayView());
    else
        ParseFields(directory, QStringView(),
                    clampedMid(QByteArrayView(bytes), m_baseAddress, m_recordLength - m_baseAddress));
    m_marcId = GetFieldValues(QStringLiteral("001")).value(0);
}

void TMarc::DetectCategory(QStringView directory)
{
    // The first 245 or 200 in directory order decides, even when both occur. With neither, the
    // category stays unknown and the CNMARC names are used.
    m_category = mcUnKnown;
    for (qsizetype at = 0; at + kEntryLength <= directory.size(); at += kEntryLength) {
        const QStringView tag = directory.mid(at, 3);
        if (tag == QLatin1String("245")) {
            m_category = mcUSMarc;
            break;
        }
        if (tag == QLatin1String("200")) {
            m_category = mcCNMarc;
            break;
        }
    }
    m_names = m_category == mcUSMarc ? &usMarcVerifiers() : &cnMarcVerifiers();
}

bool TMarc::IsControlField(const QString &tag) const
{
    switch (m_category) {
    case mcCNMarc:
        return isListed(tag, {"hdr", "001", "002", "003", "004", "005", "006", "007", "008", "009"});
    case mcUSMarc:
        return isListed(tag, {"hdr", "001", "003", "005", "006", "007", "008"});
    case mcUnKnown:
        break;
    }
    // In an unknown record no tag counts as a control field, so 001 goes through the subfield path
    // too; without a delimiter its data stays whole.
    return false;
}

void TMarc::ParseFields(QStringView directory, QStringView charData, QByteArrayView byteData)
{
    TField leader;
    leader.tag = QStringLiteral("hdr");
    leader.data = m_leader;
    LookupNames(leader);
    m_fields.append(leader);

    // The count includes the leader, and the division drops an incomplete last entry: 30
    // characters give two entries.
    const qsizetype fieldCount = 1 + directory.size() / kEntryLength;
    m_fields.reserve(fieldCount);
    for (qsizetype i = 1; i < fieldCount; ++i) {
        const QStringView entry = directory.mid((i - 1) * kEntryLength, kEntryLength);
        TField field;
        field.tag = entry.left(3).toString();
        // An entry is tag, length and start: 200003500120 means tag 200, 35 units from offset 120
        // of the data, of which 34 are kept.
        const int length = numberField(entry, 3, 4);
        const int start = numberField(entry, 7, 5);
        // The field terminator is left out; a length of 0 gives an empty field.
        if (m_code == TcUnicode)
            field.data = clampedMid(charData, start, length - 1).toString();
        else
            field.data = m_decoder.decode(clampedMid(byteData, start, length - 1));

        if (!IsControlField(field.tag)) {
            // The indicators must be read before the data is cut to its first delimiter, because
            // the cut removes them.
            if (field.data.size() >= 2) {
                field.firstIndicator = field.data.at(0);
                field.secondIndicator = field.data.at(1);
            }
            const qsizetype first = field.data.indexOf(kSubfieldDelimiter);
            if (first >= 0)
                field.data = field.data.mid(first);
            // Splitting comes before the name lookup, which also names the subfields found here.
            ParseSubfields(field);
        }
        LookupNames(field);
        m_fields.append(field);
    }
}

void TMarc::ParseSubfields(TField &field) const
{
    // The data begins with a delimiter (or has none): one subfield per delimiter.
    const QStringView data(field.data);
    qsizetype at = data.indexOf(kSubfieldDelimiter);
    while (at >= 0) {
        const qsizetype next = data.indexOf(kSubfieldDelimiter, at + 1);
        const QStringView piece = data.mid(at + 1, (next < 0 ? data.size() : next) - at - 1);
        TSubField sub;
        // Two delimiters in a row give a subfield with a null code. It keeps its place in the
        // list, but value lookups pass over it.
        if (!piece.isEmpty()) {
            sub.code = piece.at(0);
            sub.data = piece.mid(1).toString();
        }
        field.subfields.append(sub);
        at = next;
    }
}

void TMarc::LookupNames(TField &field) const
{
    const TVerifier *line = nullptr;
    // The leader has no tag to search for; the first line of the name table serves it.
    if (field.tag == QLatin1String("hdr"))
        line = m_names->isEmpty() ? nullptr : &m_names->lines().first();
    else
        line = m_names->FindVerifier(field.tag);
    if (!line) {
        field.shortName = field.fullName = QStringLiteral("非标准字段");
        return;
    }
    field.shortName = line->shortName;
    field.fullName = line->fullName;
    for (TSubField &sub : field.subfields) {
        if (!sub.code.isNull())
            sub.name = line->subfieldName(sub.code);
    }
}

TStrArr TMarc::GetSubfieldValues(const QString &tag, const QString &code) const
{
    TStrArr values;
    if (!m_fields.isEmpty() && !tag.trimmed().isEmpty() && code.size() == 1) {
        const QChar c = code.at(0);
        for (const TField &field : m_fields) {
            if (field.tag != tag)
                continue;
            for (const TSubField &sub : field.subfields) {
                if (!sub.code.isNull() && sub.code == c)
                    values.append(sub.data);
            }
        }
    }
    // One empty string stands for no match, so a caller can take the first value without checking
    // the size.
    if (values.isEmpty())
        values.append(QString());
    return values;
}

TStrArr TMarc::GetFieldValues(const QString &tag) const
{
    TStrArr values;
    if (m_fields.isEmpty())
        return values;
    for (const TField &field : m_fields) {
        if (field.tag == tag)
            values.append(field.data);
    }
    if (values.isEmpty())
        values.append(QString());
    return values;
}

} // namespace sources
