#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace sources {

class TVerifiers;

// What a record is, told by the tag of its title field (200 or 245).
enum TMarcCategory { mcUnKnown = 0, mcCNMarc = 1, mcUSMarc = 2 };
// How the directory counts its lengths and starts: bytes of the GBK form of the
// record, or characters. TcUnKnow is never produced by a parse.
enum TMarcCode { TcAnsi = 0, TcUnicode = 1, TcUnKnow = 2 };

struct TSubField
{
    QChar code; // null for the empty chunk between two delimiters
    QString name;
    QString data;
};
using TSubFields = QList<TSubField>;

struct TField
{
    QString tag; // "hdr" for the leader
    QString shortName;
    QString fullName;
    QString data;
    QChar firstIndicator = QLatin1Char(' ');
    QChar secondIndicator = QLatin1Char(' ');
    TSubFields subfields;

    qsizetype subfieldCount() const { return subfields.size(); }
};
using TFields = QList<TField>;
using TStrArr = QStringList;

// The MARC record reader (unit UMarc): parses one ISO 2709 record given as text
// and answers "every value of subfield c in the fields tagged t". Every start and
// length that a record states is clamped to the record, so no record, however
// broken, makes the reader look outside it. A parse reads the leader and the
// directory only; a field is decoded when a getter asks for its tag.
class TMarc : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Marc READ Marc WRITE StoreMarcRecord)
    Q_PROPERTY(int MarcCode READ MarcCode)
    Q_PROPERTY(int MarcType READ MarcType)
    Q_PROPERTY(QString MarcID READ MarcID)

public:
    explicit TMarc(QObject *owner = nullptr);

    QString Marc() const { return m_marc; }
    // Stores the record text and parses it; an empty text keeps the last parse.
    void StoreMarcRecord(const QString &text);

    TMarcCode MarcCode() const { return m_code; }
    TMarcCategory MarcType() const { return m_category; }
    // The first value of 001 after the last parse that got past the leader.
    QString MarcID() const { return m_marcId; }

    // Data of every subfield `code` in every field `tag`, in record order; [""]
    // when nothing matches, the record has no fields or the tag is blank.
    TStrArr GetSubfieldValues(const QString &tag, const QString &code) const;
    // Data of every field `tag`; [""] when there is none, [] for a record
    // without fields.
    TStrArr GetFieldValues(const QString &tag) const;

    // The parsed fields, the leader ("hdr") first.
    const TFields &Fields() const;
    QString Leader() const { return m_leader; }
    // Byte length of the GBK form of the record.
    int RecordLength() const { return m_recordLength; }
    int BaseAddress() const { return m_baseAddress; }

    // Builds the two shared name tables; run once at program start (on a
    // thread of its own: a record read before it is done waits for them).
    static void LoadVerifierTables();

private:
    // One directory entry as read; its field is decoded only when asked for.
    struct Entry
    {
        char16_t tag[3];
        bool control;
        int length;
        int start;
        QStringView tagView() const { return QStringView(tag, 3); }
    };

    void ParseRecord();
    void ClearFields();
    void DetectCategory(QStringView directory);
    // The field's data: a control field whole, any other from its first
    // subfield delimiter (whole when it has none).
    QString FieldData(const Entry &entry, QChar *firstIndicator = nullptr,
                      QChar *secondIndicator = nullptr) const;
    // The field as the directory places it, its terminator left out.
    QString RawFieldData(const Entry &entry) const;
    void BuildFields() const;
    void ParseSubfields(TField &field) const;
    void LookupNames(TField &field) const;
    bool IsControlField(QStringView tag) const;

    QString m_marc;
    QString m_parsed; // the text of the last parse: an empty Marc keeps it
    QString m_leader;
    // While the directory counts bytes: where each byte of the GBK form
    // comes from (GbkTable::byteStarts), so fields are cut from the text
    // itself. The GBK form is built only for a text outside the tables or a
    // field that starts or ends inside a character.
    std::vector<int> m_byteStarts;
    bool m_mapped = false;
    mutable QByteArray m_bytes;
    mutable bool m_bytesBuilt = false;
    int m_recordLength = 0;
    int m_baseAddress = 0;
    TMarcCode m_code = TcAnsi;
    TMarcCategory m_category = mcCNMarc;
    QString m_marcId;
    bool m_hasFields = false;
    std::vector<Entry> m_entries; // kept across parses: no allocation per entry
    // The fields with names and subfields, built on first use.
    mutable TFields m_fields;
    mutable bool m_fieldsBuilt = false;
    const TVerifiers *m_names = nullptr;
};

} // namespace sources
