// .xlsx workbooks: the package's parts come through orcus's zip reader; the
// workbook, styles, strings and sheet XML are read here, so that every valid
// layout reads alike: shared or inline strings, part names relative to their
// source or from the package root, dates told by their cell's number format
// (module "excel").
#include "modules/ExcelFormats.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace sources {

namespace {

// 1,073,741,824 bytes, compared with a part's unpacked size in Package::read.
constexpr qint64 kMaxPartBytes = qint64(1) << 30;
// Used twice: cellAddress clamps to one past it, and readSheetData rejects any row index that
// reaches it.
constexpr int kMaxRows = 1048576;

// Puts the common prefix before a reason, for failures found here and for messages of library
// exceptions alike.
QString unreadable(const QString &why)
{
    return QStringLiteral("无法读取Excel文件：%1").arg(why);
}

// Thrown by the helpers below and caught in readXlsx, which hands the message to its caller
// unchanged.
struct ReadFailure
{
    QString message;
};

// Built byte by byte, so neither alignment nor the machine's byte order matters: the bytes 34 12
// give 0x1234.
quint16 le16(const uchar *p)
{
    return quint16(p[0] | p[1] << 8);
}

// The low half comes first; each half is widened before the shift.
quint32 le32(const uchar *p)
{
    return quint32(le16(p)) | quint32(le16(p + 2)) << 16;
}

// The zip package. Its central directory is read here first, so that a part
// whose declared size is past what a sheet can hold is refused before
// anything is inflated.
class Package
{
public:
    // Maps the file, checks its directory, and only then lets orcus load it. Any failure throws,
    // so a constructed Package is ready for read().
    explicit Package(const QString &fileName) : m_file(fileName)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw ReadFailure { QStringLiteral("无法打开Excel文件：%1").arg(fileName) };
        m_size = m_file.size();
        // An empty file cannot be mapped; it and a failed mapping both take the copy below.
        m_data = m_size > 0 ? m_file.map(0, m_size) : nullptr;
        // m_data then points into m_copy, which must therefore not be changed while the package is
        // in use.
        if (!m_data) {
            m_copy = m_file.readAll();
            m_data = reinterpret_cast<uchar *>(m_copy.data());
            m_size = m_copy.size();
        }
        if (!scanDirectory())
            throw ReadFailure { unreadable(QStringLiteral("不是有效的xlsx文件")) };
        // Stream and archive work on m_data through plain pointers, so the bytes must outlive
        // both.
        m_stream = std::make_unique<orcus::zip_archive_stream_blob>(m_data, std::size_t(m_size));
        m_zip = std::make_unique<orcus::zip_archive>(m_stream.get());
        m_zip->load();
    }

    // Keys are stored in lower case, so every lookup has to lower its name too.
    bool has(const QString &part) const { return m_entries.contains(part.toLower()); }

    // Part names are case-insensitive in a package.
    QByteArray read(const QString &part) const
    {
        // Throws when the part is absent; callers for which a part is optional ask has() first.
        const auto it = m_entries.constFind(part.toLower());
        if (it == m_entries.cend())
            throw ReadFailure { unreadable(QStringLiteral("缺少%1").arg(part)) };
        // Judged by the size in the directory, before any memory is spent on unpacking.
        if (it->size > kMaxPartBytes)
            throw ReadFailure { excelTooLarge() };
        std::vector<unsigned char> bytes;
        // orcus is asked with the name as spelled in the archive, not with the lower-case key.
        if (!m_zip->read_file_entry(std::string_view(it->raw.constData(), std::size_t(it->raw.size())),
                                    bytes))
            throw ReadFailure { unreadable(QStringLiteral("无法解压%1").arg(part)) };
        // Hands on no more bytes than the directory declares, even if the buffer is longer.
        return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                          qsizetype(std::min<std::size_t>(bytes.size(), it->size)));
    }

private:
    // Finds the end record, walks the central directory and fills m_entries. Returns false at the
    // first record that is cut short or lacks its signature, and the constructor turns that into
    // an error.
    bool scanDirectory()
    {
        const uchar *d = m_data;
        const qint64 n = m_size;
        qint64 end = -1;
        // The end record takes 22 bytes plus a comment of up to 0xffff, so the search runs
        // backwards over that stretch. A file under 22 bytes never enters the loop and is refused.
        for (qint64 i = n - 22; i >= 0 && i >= n - 22 - 0xffff; --i) {
            if (le32(d + i) == 0x06054b50) {
                end = i;
                break;
            }
        }
        if (end < 0)
            return false;
        // Within the end record, offset 10 holds the number of entries and offset 16 the start of
        // the directory.
        const int count = le16(d + end + 10);
        qint64 pos = le32(d + end + 16);
        for (int k = 0; k < count; ++k) {
            // 46 is the fixed part of a directory record; it must fit before any of its fields are
            // read.
            if (pos + 46 > n || le32(d + pos) != 0x02014b50)
                return false;
            const quint32 packed = le32(d + pos + 20);
            const quint32 size = le32(d + pos + 24);
            const int nameLength = le16(d + pos + 28);
            const qint64 local = le32(d + pos + 42);
            // The name must fit as well, and the offset must lead to a local header, whose fixed
            // part is 30 bytes.
            if (pos + 46 + nameLength > n || local + 30 > n || le32(d + local) != 0x04034b50)
                return false;
            // The data must lie inside the file, or the inflater reads past it.
            if (local + 30 + le16(d + local + 26) + le16(d + local + 28) + qint64(packed) > n)
                return false;
            const QByteArray raw(reinterpret_cast<const char *>(d + pos + 46), nameLength);
            // Names that differ only in case share a key, and the later one replaces the earlier.
            m_entries.insert(QString::fromUtf8(raw).toLower(), { raw, size });
            // Steps over the name, the extra field and the comment. With a 19-byte name and
            // neither of the others, the next record starts 65 bytes on.
            pos += 46 + nameLength + le16(d + pos + 30) + le16(d + pos + 32);
        }
        return true;
    }

    struct Entry
    {
        // The name's bytes exactly as in the archive, for the lookup in orcus.
        QByteArray raw;
        // Unpacked size as the directory declares it.
        quint32 size = 0;
    };
    // The mapping lasts as long as this object, so it stays a member. Members are destroyed in
    // reverse order: archive and stream go before the bytes they use.
    QFile m_file;
    QByteArray m_copy;
    uchar *m_data = nullptr;
    qint64 m_size = 0;
    QHash<QString, Entry> m_entries;
    std::unique_ptr<orcus::zip_archive_stream_blob> m_stream;
    std::unique_ptr<orcus::zip_archive> m_zip;
};

// The readNextStartElement loops end the same way on an XML error as at the end of an element.
// Calling this after a loop tells the two apart; without it a broken part would pass for a short
// one.
void check(const QXmlStreamReader &x, const QString &part)
{
    if (x.hasError())
        throw ReadFailure { unreadable(QStringLiteral("%1：%2").arg(part, x.errorString())) };
}

// Opens the part's XML at its root element.
void openRoot(QXmlStreamReader &x, const QByteArray &bytes, const QString &part)
{
    x.addData(bytes);
    // On success the reader stands on the root, and the caller's next readNextStartElement gives
    // its first child.
    if (!x.readNextStartElement())
        check(x, part);
}

// The relationships of a part, Id -> (type, resolved target). A target is a
// part name from the package root when it starts with "/", else relative to
// the folder of the part that names it.
struct Relation
{
    QString type;
    // Resolved to a full part name without a leading "/", the form Package::has and read expect.
    QString target;
};

// For "xl/workbook.xml" this reads "xl/_rels/workbook.xml.rels"; the empty name stands for the
// package itself and gives "_rels/.rels". A part without such a file has no relations, which is no
// error.
QHash<QString, Relation> relations(const Package &pkg, const QString &part)
{
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    const QString folder = part.left(slash + 1);
    const QString rels = folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, Relation> out;
    if (!pkg.has(rels))
        return out;
    QXmlStreamReader x;
    openRoot(x, pkg.read(rels), rels);
    while (x.readNextStartElement()) {
        // External targets lie outside the package and cannot be read as parts.
        if (x.name() == u"Relationship"
            && x.attributes().value(QLatin1String("TargetMode")).compare(u"External", Qt::CaseInsensitive)
                != 0) {
            QString target
                = QUrl::fromPercentEncoding(x.attributes().value(QLatin1String("Target")).toUtf8());
            target.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // From xl/workbook.xml, both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml"
            // end as "xl/worksheets/sheet1.xml"; cleanPath then resolves any "..".
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
            out.insert(x.attributes().value(QLatin1String("Id")).toString(),
                       { x.attributes().value(QLatin1String("Type")).toString(), QDir::cleanPath(target) });
        }
        // Moves to the element's end. Otherwise the next readNextStartElement would meet that end
        // tag, return false and stop the loop after one relation.
        x.skipCurrentElement();
    }
    check(x, rels);
    return out;
}

// The first relation of a kind ("/worksheet", "/styles", ...), transitional
// or strict.
QString targetOfType(const QHash<QString, Relation> &rels, const QString &kind)
{
    // Hash order is not file order, so this suits kinds that occur once. The worksheet, of which
    // there may be several, is looked up by Id in readXlsx.
    for (const Relation &r : rels)
        if (r.type.endsWith(kind))
            return r.target;
    return {};
}

// "_x000D_" and the like stand for characters XML cannot carry.
QString unescapeXString(QString text)
{
    // Each escape is 7 characters long: "_x", four hex digits and "_". Shorter remains at the end
    // are left as they are.
    qsizetype at = text.indexOf(u"_x");
    while (at >= 0 && at + 7 <= text.size()) {
        bool ok = false;
        const uint code = QStringView(text).mid(at + 2, 4).toUInt(&ok, 16);
        if (ok && text.at(at + 6) == QLatin1Char('_')) {
            text.replace(at, 7, QChar(char16_t(code)));
            // Resumes after the new character, so a result is not decoded again: "_x005F_x000D_"
            // becomes the literal text "_x000D_".
            at = text.indexOf(u"_x", at + 1);
        } else {
            // Not an escape; the characters stay and the search goes on behind them.
            at = text.indexOf(u"_x", at + 2);
        }
    }
    return text;
}

// The text of an <si> or <is>: its <t>, or the <t> of every run; phonetic
// guides are not part of the value.
QString richText(QXmlStreamReader &x)
{
    // Called with the reader on the <si> or <is> start tag and leaves it on the matching end tag,
    // so callers must not skip the element again.
    QString out;
    while (x.readNextStartElement()) {
        if (x.name() == u"t") {
            out += x.readElementText();
        } else if (x.name() == u"r") {
            while (x.readNextStartElement()) {
                if (x.name() == u"t")
                    out += x.readElementText();
                else
                    x.skipCurrentElement();
            }
        } else {
            x.skipCurrentElement();
        }
    }
    // Decoded once, after the runs are joined.
    return unescapeXString(out);
}

// Cells refer to these by position, so every <si> adds one entry, even an empty one. A workbook
// without the part gives an empty list.
QStringList sharedStrings(const Package &pkg, const QString &part)
{
    QStringList out;
    if (part.isEmpty() || !pkg.has(part))
        return out;
    QXmlStreamReader x;
    openRoot(x, pkg.read(part), part);
    while (x.readNextStartElement()) {
        if (x.name() == u"si")
            out.append(richText(x));
        else
            x.skipCurrentElement();
    }
    check(x, part);
    return out;
}

// How a number cell shows: as a number or, by its number format, as a date,
// a date and time, or a time of day.
enum class Shown { Number, Date, DateTime, Time };

// By the format's first section, outside quoted text, escaped characters and
// brackets (colours, conditions, locales; but [h], [mm], [ss] are elapsed
// time). "m" alone is a month.
Shown classifyFormat(QStringView code)
{
    // "m" is kept apart from the other two because its meaning depends on what else the format
    // holds. "yyyy-mm-dd hh:mm" gives DateTime, "mm:ss" Time, "mmm" Date and "0.00" Number.
    bool date = false;
    bool time = false;
    bool month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                break;
            // Jumps to the closing quote, so letters in literal text do not count as date codes.
            // An unclosed quote ends the scan with what was found so far.
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The next character is an escaped literal, a width or a fill, so it is passed over.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                break;
            const QString inner = code.mid(i + 1, close - i - 1).toString().toLower();
            // True when the brackets hold nothing but h, m and s: "[h]" marks a time, "[Red]" does
            // not.
            if (!inner.isEmpty() && inner.count(u'h') + inner.count(u'm') + inner.count(u's') == inner.size())
                time = true;
            i = close;
        } else if (c == u';') {
            // Further sections, such as the one for negative numbers, do not affect the result.
            break;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // With a date or time code present, "m" adds nothing; alone it makes the format a date.
    if (!date && !time && month)
        date = true;
    if (date && time)
        return Shown::DateTime;
    if (date)
        return Shown::Date;
    return time ? Shown::Time : Shown::Number;
}

// The built-in formats that have no formatCode in the file: the common ones
// and those of a Chinese Excel (27-36, 50-58).
Shown builtinFormat(int id)
{
    // Consulted by cellStyles for ids that the file does not define itself: 14 gives Date, 22
    // DateTime, and an id not listed here, such as 0, Number.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57
        || id == 58)
        return Shown::Date;
    if (id == 22)
        return Shown::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return Shown::Time;
    return Shown::Number;
}

// How each cell style (the cell's "s", an index into cellXfs) shows a number.
QList<Shown> cellStyles(const Package &pkg, const QString &part)
{
    QList<Shown> out;
    if (part.isEmpty() || !pkg.has(part))
        return out;
    QHash<int, Shown> formats;
    // Number format id of each <xf> in file order; the position is what a cell's "s" refers to.
    QList<int> xfs;
    QXmlStreamReader x;
    openRoot(x, pkg.read(part), part);
    while (x.readNextStartElement()) {
        if (x.name() == u"numFmts") {
            while (x.readNextStartElement()) {
                if (x.name() == u"numFmt")
                    formats.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   classifyFormat(x.attributes().value(QLatin1String("formatCode"))));
                x.skipCurrentElement();
            }
        } else if (x.name() == u"cellXfs") {
            // Only cellXfs is collected; the similar cellStyleXfs falls to the skip below, since
            // cells do not index it.
            while (x.readNextStartElement()) {
                if (x.name() == u"xf")
                    xfs.append(x.attributes().value(QLatin1String("numFmtId")).toInt());
                x.skipCurrentElement();
            }
        } else {
            x.skipCurrentElement();
        }
    }
    check(x, part);
    // Resolved after the whole part is read, so the order of numFmts and cellXfs does not matter.
    // A format defined in the file wins over the built-in one of the same id.
    for (const int id : std::as_const(xfs))
        out.append(formats.value(id, builtinFormat(id)));
    return out;
}

// A number as its cell shows it, in the forms the .xls reader gives:
// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "hh:mm:ss". Days count from
// 1899-12-31 with Excel's 1900-02-29, or from 1904-01-01.
QString serialText(double value, Shown shown, bool date1904)
{
    // Values that cannot be shown as a date stay numbers. Counted from 1900, day 2958465 is
    // 9999-12-31, the last with a four-digit year.
    if (shown == Shown::Number || !std::isfinite(value) || value < 0 || value >= 2958466)
        return excelNumberText(value);
    // A pure date drops its time of day by rounding down.
    qint64 days = qint64(std::floor(value));
    qint64 seconds = 0;
    if (shown != Shown::Date) {
        // Rounds the whole value to seconds before splitting it, so a time just short of midnight
        // carries into the next day instead of giving 24:00:00. 44927.5 splits into day 44927 and
        // 43200 seconds: "2023-01-01 12:00:00".
        const qint64 all = std::llround(value * 86400.0);
        days = all / 86400;
        seconds = all % 86400;
    }
    const QString clock = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss"));
    // Whole days are not part of a time of day: 1.25 gives "06:00:00".
    if (shown == Shown::Time)
        return clock;
    // In the 1900 count, day 60 is the leap day that never was, and QDate cannot hold it. Later
    // days therefore count from 12-30 and earlier ones from 12-31: 59 is 1900-02-28, 61 is
    // 1900-03-01. Day 0 is raised to 1 and shows as 1900-01-01.
    QString day;
    if (date1904)
        day = QDate(1904, 1, 1).addDays(days).toString(Qt::ISODate);
    else if (days == 60)
        day = QStringLiteral("1900-02-29");
    else
        day = QDate(1899, 12, days > 60 ? 30 : 31).addDays(std::max<qint64>(days, 1)).toString(Qt::ISODate);
    return shown == Shown::Date ? day : day + QLatin1Char(' ') + clock;
}

// A cell of type "d": an ISO 8601 date, time or both.
QString isoDateText(const QString &value, Shown shown)
{
    // Tries date and time, then a date, then a bare time; text that fits none of them is returned
    // unchanged.
    QDateTime at = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(value, Qt::ISODate);
        if (day.isValid())
            at = QDateTime(day, QTime(0, 0));
        else if (const QTime t = QTime::fromString(value, Qt::ISODateWithMs); t.isValid())
            return t.toString(QStringLiteral("hh:mm:ss"));
        else
            return value;
    }
    // Without a date format on the cell, the value decides: midnight is taken as a plain date, any
    // other time is shown with it.
    if (shown == Shown::Number)
        shown = at.time() == QTime(0, 0) ? Shown::Date : Shown::DateTime;
    switch (shown) {
    case Shown::Time:
        return at.time().toString(QStringLiteral("hh:mm:ss"));
    case Shown::Date:
        return at.date().toString(Qt::ISODate);
    default:
        return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
}

// "AB12" -> column 27, row 11 (from 0); false when it is no cell reference.
bool cellAddress(QStringView ref, int *row, int *col)
{
    // Letters are read as digits in base 26 with A as 1. For "AB", c goes from 1 to 1 * 26 + 2 =
    // 28, hence column 27. On false, row and col are left untouched, which readSheetData relies
    // on.
    qint64 c = 0;
    qint64 r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128 && c <= kMaxColumns; ++i)
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
    // Both letters and something after them are required.
    if (i == 0 || i == ref.size())
        return false;
    // Stops once r is past the limit, so a long run of digits cannot overflow. The result is then
    // clamped to one past the last valid index, which the caller's range test rejects; row 0 ends
    // as -1 and is rejected too.
    for (; i < ref.size() && r <= kMaxRows; ++i) {
        if (!ref.at(i).isDigit() || ref.at(i).unicode() >= 128)
            return false;
        r = r * 10 + (ref.at(i).unicode() - '0');
    }
    *row = int(std::min<qint64>(r, kMaxRows + 1)) - 1;
    *col = int(std::min<qint64>(c, kMaxColumns + 1)) - 1;
    return true;
}

// What readSheetData needs from the other parts to turn a cell into text; it must be filled before
// the sheet is read.
struct Workbook
{
    QStringList strings;
    QList<Shown> styles;
    bool date1904 = false;
};

// The <sheetData> of a worksheet, kept from A1 to the last row and column
// that hold a value.
void readSheetData(QXmlStreamReader &x, const Workbook &book, ExcelSheet *sheet)
{
    // Grows with the cells found and is made rectangular at the end, so rows and cells may come in
    // any order.
    QList<QStringList> rows;
    int lastRow = 0;
    int lastCol = 0;
    int row = -1;
    while (x.readNextStartElement()) {
        if (x.name() != u"row") {
            x.skipCurrentElement();
            continue;
        }
        const int number = x.attributes().value(QLatin1String("r")).toInt();
        // A row without a number follows the one before it; the first such row gets index 0.
        row = number > 0 ? number - 1 : row + 1;
        int col = -1;
        while (x.readNextStartElement()) {
            if (x.name() != u"c") {
                x.skipCurrentElement();
                continue;
            }
            // Held as a local copy because type is a view into it and is still used after the
            // reader has moved on to the cell's children.
            const QXmlStreamAttributes a = x.attributes();
            int r = row;
            // A cell's own reference wins over its row's number. Without one the cell takes the
            // next column, so after C5 an unmarked cell lands in column D.
            if (!cellAddress(a.value(QLatin1String("r")), &r, &col))
                ++col;
            const QStringView type = a.value(QLatin1String("t"));
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            QString inlineText;
            bool hasInline = false;
            while (x.readNextStartElement()) {
                if (x.name() == u"v") {
                    value = x.readElementText();
                } else if (x.name() == u"is") {
                    inlineText = richText(x);
                    hasInline = true;
                } else {
                    // Formulas are skipped here; the result stored in <v> is what gets imported.
                    x.skipCurrentElement();
                }
            }
            // Must come before the resizing below, which uses r and col as sizes.
            if (r < 0 || r >= kMaxRows || col < 0 || col >= kMaxColumns)
                throw ReadFailure { unreadable(QStringLiteral("单元格超出工作表的范围")) };
            // A missing "s" reads as 0, the first style; an index outside the list shows as a
            // number.
            const Shown shown
                = style >= 0 && style < book.styles.size() ? book.styles.at(style) : Shown::Number;
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                // An index that is no number or lies outside the list leaves the cell empty.
                if (ok && index >= 0 && index < book.strings.size())
                    text = book.strings.at(index);
            } else if (type == u"inlineStr") {
                // Text from richText is already decoded; the fallback from <v> is not.
                text = hasInline ? inlineText : unescapeXString(value);
            } else if (type == u"str") {
                text = unescapeXString(value);
            } else if (type == u"b") {
                // As the .xls reader gives a yes/no cell.
                const QString v = value.trimmed();
                if (!v.isEmpty())
                    text = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0 ? QStringLiteral("1")
                                                                                     : QStringLiteral("0");
            } else if (type == u"d") {
                // For the remaining types, error cells stay empty, and a value that does not parse
                // as a number is kept as written.
                text = isoDateText(value.trimmed(), shown);
            } else if (type != u"e" && !value.trimmed().isEmpty()) {
                bool ok = false;
                const double number = value.trimmed().toDouble(&ok);
                text = ok ? serialText(number, shown, book.date1904) : value;
            }
            // Cells with only a style take no space and do not widen the sheet.
            if (text.isEmpty())
                continue;
            if (rows.size() <= r)
                rows.resize(r + 1);
            QStringList &line = rows[r];
            if (line.size() <= col)
                line.resize(col + 1);
            line[col] = std::move(text);
            // Counts rather than indexes, ready to serve as sizes below.
            lastRow = std::max(lastRow, r + 1);
            lastCol = std::max(lastCol, col + 1);
        }
    }
    // Checked before the padding, which is what takes the memory. A single value in the last cell,
    // XFD1048576, would need 1048576 * 16384, about 17 billion cells.
    if (qint64(lastRow) * lastCol > kMaxCells)
        throw ReadFailure { excelTooLarge() };
    rows.resize(lastRow);
    for (QStringList &line : rows)
        line.resize(lastCol);
    sheet->rows = std::move(rows);
    sheet->columnCount = lastCol;
}

} // namespace

// Follows the package from its root relations to the workbook, then to the first worksheet with
// its strings and styles. The sheet is emptied first and again on failure, so the caller never
// sees half a result.
bool readXlsx(const QString &fileName, ExcelSheet *sheet, QString *error)
{
    sheet->rows.clear();
    sheet->columnCount = 0;
    try {
        const Package pkg(fileName);
        // The workbook's place is set by the package's relations; the customary name is used when
        // they do not give one.
        QString workbookPart = targetOfType(relations(pkg, QString()), QStringLiteral("/officeDocument"));
        if (workbookPart.isEmpty())
            workbookPart = QStringLiteral("xl/workbook.xml");
        // Relations of the workbook part: they lead to the worksheets, the shared strings and the
        // styles.
        const QHash<QString, Relation> rels = relations(pkg, workbookPart);

        Workbook book;
        QString sheetPart;
        QXmlStreamReader x;
        openRoot(x, pkg.read(workbookPart), workbookPart);
        while (x.readNextStartElement()) {
            if (x.name() == u"workbookPr") {
                const QStringView v = x.attributes().value(QLatin1String("date1904"));
                // Chooses the day count in serialText; when the attribute is absent, it stays with
                // 1900.
                book.date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
                x.skipCurrentElement();
            } else if (x.name() == u"sheets") {
                // The first worksheet in the workbook's order; chart sheets are not worksheets.
                while (x.readNextStartElement()) {
                    for (const QXmlStreamAttribute &a : x.attributes()) {
                        // Matches the "id" attribute by its having a namespace, not by a given
                        // address, so transitional and strict files both work. Once sheetPart is
                        // set, later sheets are passed over.
                        if (sheetPart.isEmpty() && a.name() == u"id" && !a.namespaceUri().isEmpty()) {
                            // An unknown Id gives an empty relation, whose type fails the test
                            // below.
                            const Relation r = rels.value(a.value().toString());
                            if (r.type.endsWith(u"/worksheet"))
                                sheetPart = r.target;
                        }
                    }
                    x.skipCurrentElement();
                }
            } else {
                x.skipCurrentElement();
            }
        }
        // Has to precede the test for an empty sheetPart, or a damaged workbook would be reported
        // as one without worksheets.
        check(x, workbookPart);
        if (sheetPart.isEmpty())
            return true;
        // Strings and styles are loaded before the sheet because its cells refer to both by index.
        book.strings = sharedStrings(pkg, targetOfType(rels, QStringLiteral("/sharedStrings")));
        book.styles = cellStyles(pkg, targetOfType(rels, QStringLiteral("/styles")));

        QXmlStreamReader s;
        openRoot(s, pkg.read(sheetPart), sheetPart);
        while (s.readNextStartElement()) {
            if (s.name() == u"sheetData")
                readSheetData(s, book, sheet);
            else
                s.skipCurrentElement();
        }
        // An error inside the sheet shows up here, after rows may already have been stored; the
        // throw leads to the clearing below.
        check(s, sheetPart);
        return true;
    } catch (const ReadFailure &f) {
        *error = f.message;
    } catch (const std::bad_alloc &) {
        *error = excelTooLarge();
    } catch (const std::exception &e) {
        *error = unreadable(QString::fromUtf8(e.what()));
    }
    // All three handlers come here, and rows stored before the failure are dropped.
    sheet->rows.clear();
    sheet->columnCount = 0;
    return false;
}

} // namespace sources
