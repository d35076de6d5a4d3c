/*
 * Turns the text of one ISO 2709 record into a leader, a category and a list of directory entries,
 * then cuts field data out of that text on request. The parse settles first whether the directory
 * counts characters or GBK bytes, and then whether the record is CNMARC or USMARC, because cutting
 * a field and telling control fields apart depend on these. The value getters scan the entries and
 * decode the matching ones, while the full list with names is built once and kept until the next
 * parse clears it. The const getters fill mutable caches, so threads sharing one object need a
 * lock.
 */
#include "sources/marc/MarcRecord.h"

#include "sources/marc/GbkTable.h"
#include "sources/marc/MarcNames.h"

#include <algorithm>

namespace sources {

namespace {

constexpr qsizetype kLeaderLength = 24;
constexpr qsizetype kEntryLength = 12;
constexpr QChar kSubfieldDelimiter(0x1F);

// The part of s from start with count units that exists: a start or count that
// runs outside s is cut to s, a negative count gives nothing.
template <class View> View clampedMid(View s, qsizetype start, qsizetype count)
{
    // The start is bounded first because the room for count is measured from it: in 10 characters,
    // start 8 with count 5 gives the last 2.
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
    // Blanks are skipped only in front: "  123" is 123, while "123  " is 0. Callers ask for at
    // most five characters, so value can't overflow.
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// A directory tag as text; the numeric ones shared, so a record's fields
// allocate nothing for their tags.
QString tagText(const char16_t (&tag)[3])
{
    static const std::vector<QString> numeric = [] {
        std::vector<QString> tags;
        tags.reserve(1000);
        for (int i = 0; i < 1000; ++i)
            tags.push_back(QString::number(i).rightJustified(3, QLatin1Char('0')));
        return tags;
    }();
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (digit(tag[0]) && digit(tag[1]) && digit(tag[2]))
        return numeric[size_t((tag[0] - u'0') * 100 + (tag[1] - u'0') * 10 + tag[2] - u'0')];
    return QString(reinterpret_cast<const QChar *>(tag), 3);
}

bool isListed(QStringView tag, std::initializer_list<const char *> tags)
{
    for (const char *t : tags) {
        if (tag == QLatin1String(t))
            return true;
    }
    return false;
}

} // namespace

// m_names points at a table from the start, since LookupNames uses it without a null check.
TMarc::TMarc(QObject *owner) : QObject(owner), m_names(&cnMarcVerifiers()) { }

void TMarc::LoadVerifierTables()
{
    cnMarcVerifiers();
    usMarcVerifiers();
}

// After an empty text Marc() is empty, while the getters go on answering from m_parsed and the
// entries of the earlier record.
void TMarc::StoreMarcRecord(const QString &text)
{
    m_marc = text;
    ParseRecord();
}

void TMarc::ClearFields()
{
    m_hasFields = false;
    m_entries.clear();
    m_fields.clear();
    m_fieldsBuilt = false;
}

void TMarc::ParseRecord()
{
    if (m_marc.isEmpty())
        return;
    ClearFields();

    m_parsed = m_marc;
    const QStringView record(m_parsed);
    m_leader = m_marc.left(kLeaderLength);
    m_baseAddress = numberField(m_leader, 12, 5);
    m_mapped = false;
    m_bytes.clear();
    m_bytesBuilt = false;
    // Without a base address no directory is read and m_hasFields stays false, so only the leader
    // and the length describe this record.
    if (m_baseAddress == 0) {
        m_recordLength = int(GbkTable::encodedLength(record));
        return;
    }
    // The first five characters state the record length, and its unit shows by comparison. A text
    // of 500 characters that takes 600 GBK bytes counts characters if it states 500; any other
    // number is taken to mean bytes.
    m_code = numberField(record, 0, 5) == record.size() ? TcUnicode : TcAnsi;
    if (m_code == TcAnsi) {
        m_mapped = GbkTable::byteStarts(record, m_byteStarts);
        if (m_mapped) {
            // The table holds one element more than there are bytes, so a cut may end at the
            // record's very end.
            m_recordLength = int(m_byteStarts.size()) - 1;
        } else {
            m_bytes = GbkTable::encode(record);
            m_bytesBuilt = true;
            m_recordLength = int(m_bytes.size());
        }
    } else {
        m_recordLength = int(GbkTable::encodedLength(record));
    }

    // The directory ends just before its own terminator at the base address.
    const QStringView directory = clampedMid(record, kLeaderLength, m_baseAddress - 1 - kLeaderLength);
    // Must come before the entries are read, because IsControlField goes by the category.
    DetectCategory(directory);
    const qsizetype entries = directory.size() / kEntryLength;
    m_entries.reserve(entries);
    for (qsizetype i = 0; i < entries; ++i) {
        const QStringView entry = directory.sliced(i * kEntryLength, kEntryLength);
        Entry e;
        for (int c = 0; c < 3; ++c)
            e.tag[c] = entry[c].unicode();
        e.control = IsControlField(e.tagView());
        e.length = numberField(entry, 3, 4);
        e.start = numberField(entry, 7, 5);
        m_entries.push_back(e);
    }
    // Set before the next call, as GetFieldValues gives an empty list while it is false.
    m_hasFields = true;
    m_marcId = GetFieldValues(QStringLiteral("001")).value(0);
}

void TMarc::DetectCategory(QStringView directory)
{
    m_category = mcUnKnown;
    // Steps by whole entries, so digits in a length or start can't pass for a tag. The first 200
    // or 245 in directory order decides.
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

bool TMarc::IsControlField(QStringView tag) const
{
    switch (m_category) {
    case mcCNMarc:
        return isListed(tag, { "hdr", "001", "002", "003", "004", "005", "006", "007", "008", "009" });
    case mcUSMarc:
        return isListed(tag, { "hdr", "001", "003", "005", "006", "007", "008" });
    case mcUnKnown:
        break;
    }
    // With an unknown category even 001 counts as a data field.
    return false;
}

QString TMarc::RawFieldData(const Entry &entry) const
{
    // The field terminator is left out; a length of 0 gives an empty field.
    if (m_code == TcUnicode) {
        const QStringView area = clampedMid(QStringView(m_parsed), m_baseAddress, m_parsed.size());
        return clampedMid(area, entry.start, entry.length - 1).toString();
    }
    const qsizetype length = m_recordLength;
    // The clamps keep from <= to <= length, so both can index m_byteStarts and slice m_bytes. With
    // length 600, base 580, start 15 and a field length of 10, from is 595 and to is 600 instead
    // of 604.
    const qsizetype areaFrom = std::clamp<qsizetype>(m_baseAddress, 0, length);
    const qsizetype areaSize = length - areaFrom;
    const qsizetype from = areaFrom + std::clamp<qsizetype>(entry.start, 0, areaSize);
    const qsizetype to = from + std::clamp<qsizetype>(entry.length - 1, 0, areaFrom + areaSize - from);
    if (m_mapped) {
        // A negative element marks a byte inside a character, where the text has no matching
        // position.
        const int first = m_byteStarts[size_t(from)];
        const int last = m_byteStarts[size_t(to)];
        if (first >= 0 && last >= 0)
            return QStringView(m_parsed).sliced(first, last - first).toString();
    }
    // Cut inside a character: the bytes decide, as a converter would read them.
    if (!m_bytesBuilt) {
        m_bytes = GbkTable::encode(m_parsed);
        m_bytesBuilt = true;
    }
    return GbkTable::decode(QByteArrayView(m_bytes).sliced(from, to - from));
}

QString TMarc::FieldData(const Entry &entry, QChar *firstIndicator, QChar *secondIndicator) const
{
    QString data = RawFieldData(entry);
    if (entry.control)
        return data;
    // Read before the cut below drops them; a caller passing firstIndicator must pass
    // secondIndicator too.
    if (firstIndicator && data.size() >= 2) {
        *firstIndicator = data.at(0);
        *secondIndicator = data.at(1);
    }
    const qsizetype first = data.indexOf(kSubfieldDelimiter);
    if (first > 0)
        data.remove(0, first);
    return data;
}

const TFields &TMarc::Fields() const
{
    if (!m_fieldsBuilt) {
        BuildFields();
        m_fieldsBuilt = true;
    }
    return m_fields;
}

void TMarc::BuildFields() const
{
    m_fields.clear();
    if (!m_hasFields)
        return;
    TField leader;
    leader.tag = QStringLiteral("hdr");
    leader.data = m_leader;
    LookupNames(leader);
    m_fields.reserve(qsizetype(m_entries.size()) + 1);
    m_fields.append(leader);
    for (const Entry &e : m_entries) {
        TField field;
        field.tag = tagText(e.tag);
        field.data = FieldData(e, &field.firstIndicator, &field.secondIndicator);
        if (!e.control)
            ParseSubfields(field);
        // Runs after ParseSubfields, since it names the subfields already in the list.
        LookupNames(field);
        m_fields.append(std::move(field));
    }
}

void TMarc::ParseSubfields(TField &field) const
{
    // The data begins with a delimiter (or has none): one subfield per delimiter.
    const QStringView data(field.data);
    field.subfields.reserve(data.count(kSubfieldDelimiter));
    qsizetype at = data.indexOf(kSubfieldDelimiter);
    // With D as the delimiter, "DaXDDbY" gives a with "X", an empty subfield with a null code, and
    // b with "Y".
    while (at >= 0) {
        const qsizetype next = data.indexOf(kSubfieldDelimiter, at + 1);
        const QStringView chunk = data.mid(at + 1, (next < 0 ? data.size() : next) - at - 1);
        TSubField sub;
        if (!chunk.isEmpty()) {
            sub.code = chunk.at(0);
            sub.data = chunk.mid(1).toString();
        }
        field.subfields.append(std::move(sub));
        at = next;
    }
}

void TMarc::LookupNames(TField &field) const
{
    const TVerifier *line = nullptr;
    // The leader takes the table's first line without a search, so that line must remain the
    // leader's.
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
    // The leader ("hdr" first) has no subfields; directory entries are
    // matched on the untrimmed tag, and only their fields are decoded.
    if (m_hasFields && !tag.trimmed().isEmpty() && code.size() == 1 && !code.at(0).isNull()
        && tag.size() == 3) {
        const QChar c = code.at(0);
        for (const Entry &e : m_entries) {
            if (e.control || e.tagView() != tag)
                continue;
            const QString data = FieldData(e);
            const QStringView view(data);
            qsizetype at = view.indexOf(kSubfieldDelimiter);
            while (at >= 0) {
                const qsizetype next = view.indexOf(kSubfieldDelimiter, at + 1);
                const qsizetype end = next < 0 ? view.size() : next;
                // An empty chunk is skipped before its code is read, as at + 1 may lie past the
                // end.
                if (end > at + 1 && view.at(at + 1) == c)
                    values.append(view.sliced(at + 2, end - at - 2).toString());
                at = next;
            }
        }
    }
    if (values.isEmpty())
        values.append(QString());
    return values;
}

TStrArr TMarc::GetFieldValues(const QString &tag) const
{
    TStrArr values;
    if (!m_hasFields)
        return values;
    if (tag == QLatin1String("hdr"))
        values.append(m_leader);
    if (tag.size() == 3) {
        for (const Entry &e : m_entries) {
            if (e.tagView() == tag)
                values.append(FieldData(e));
        }
    }
    if (values.isEmpty())
        values.append(QString());
    return values;
}

} // namespace sources
