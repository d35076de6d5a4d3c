#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace sources {

class TVerifiers;

// What a record is, told by the tag of its title field (200 or 245).
enum TMarcCategory { mcUnKnown = 0, mcCNMarc = 1, mcUSMarc = 2 };
// How the directory counts its lengths and starts: bytes of the GBK form of the
// record, or characters. TcUnKnow is never produced by a parse.
enum TMarcCode { TcAnsi = 0, TcUnicode = 1, TcUnKnow = 2 };

struct TSubField
{
    QChar code; // null for the empty piece between two delimiters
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
// broken, makes the reader look outside it.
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
    const TFields &Fields() const { return m_fields; }
    QString Leader() const { return m_leader; }
    // Byte length of the GBK form of the record.
    int RecordLength() const { return m_recordLength; }
    int BaseAddress() const { return m_baseAddress; }

    // Builds the two shared name tables; run once at program start.
    static void LoadVerifierTables();

private:
    void ParseRecord();
    void ClearFields();
    void DetectCategory(QStringView directory);
    void ParseFields(QStringView directory, QStringView charData, QByteArrayView byteData);
    void ParseSubfields(TField &field) const;
    void LookupNames(TField &field) const;
    bool IsControlField(const QString &tag) const;

    QString m_marc;
    QString m_leader;
    int m_recordLength = 0;
    int m_baseAddress = 0;
    TMarcCode m_code = TcAnsi;
    TMarcCategory m_category = mcCNMarc;
    QString m_marcId;
    TFields m_fields;
    const TVerifiers *m_names = nullptr;
    // Opened once: a GBK converter costs more to open than a record to parse.
    // Stateless, so a field cut inside a double-byte character cannot leak its
    // half into the next field.
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};

} // namespace sources
