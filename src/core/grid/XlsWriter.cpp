/*
 * Builds an Excel workbook (BIFF8) in memory and wraps it in an OLE compound file. addRow turns
 * cells into records as they come, opens a new sheet when the last one is full, and gathers the
 * texts of all sheets in one shared string table. save then puts the globals, that table and the
 * sheets' records together as a list of chunks, and writeCompoundFile adds the header, directory
 * and sector tables around them. Titles must be set before the first row, since a sheet takes them
 * when it is started.
 */
#include "core/grid/XlsWriter.h"

#include <QtEndian>
#include <cstring>

namespace {

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// The length field has 16 bits and BIFF8 allows 8224 bytes of data in a record, so the caller has
// to split anything longer, as sstRecords does.
void record(QByteArray &out, quint16 id, const QByteArray &data)
{
    put16(out, id);
    put16(out, quint16(data.size()));
    out.append(data);
}

// One unit above 0xFF makes the whole string two bytes a character: "é" still fits in one byte,
// "书" does not.
bool needsWide(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

void putChars(QByteArray &b, const QString &s, qsizetype from, qsizetype count, bool wide)
{
    const qsizetype at = b.size();
    b.resize(at + count * (wide ? 2 : 1));
    char *out = b.data() + at;
    const ushort *in = s.utf16() + from;
    if (wide) {
        qToLittleEndian<quint16>(in, count, out);
    } else {
        // Keeps the low byte only, so narrow output is right only for a string that needsWide has
        // turned down.
        for (qsizetype i = 0; i < count; ++i)
            out[i] = char(in[i]);
    }
}

// At most n UTF-16 units of s, without a half of a surrogate pair at the end.
QString leftWhole(const QString &s, qsizetype n)
{
    if (s.size() <= n)
        return s;
    // With n = 255 and a high surrogate as the 255th unit, 254 units are kept. n must be at least
    // 1.
    return s.left(s.at(n - 1).isHighSurrogate() ? n - 1 : n);
}

// Short form: 1-byte length, then the option byte and the characters.
QByteArray shortString(const QString &s)
{
    // The length has a single byte, hence the cut at 255 units.
    const QString t = leftWhole(s, 255);
    const bool wide = needsWide(t);
    QByteArray b;
    b.append(char(t.size()));
    b.append(char(wide ? 1 : 0));
    putChars(b, t, 0, t.size(), wide);
    return b;
}

QByteArray bof(quint16 type)
{
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, type);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 6);
    return d;
}

QByteArray font(bool bold)
{
    QByteArray d;
    put16(d, 200); // 10 point, in twips
    put16(d, 0);
    put16(d, 0x7FFF);
    put16(d, bold ? 700 : 400);
    put16(d, 0);
    d.append(char(0)); // underline
    d.append(char(0)); // family
    d.append(char(0x86)); // GB2312 character set
    d.append(char(0));
    d.append(shortString(QStringLiteral("宋体")));
    return d;
}

QByteArray xf(quint16 fontIndex, bool style)
{
    QByteArray d;
    put16(d, fontIndex);
    put16(d, 0); // general number format
    put16(d, style ? 0xFFF5 : 0x0001);
    d.append(char(0x20)); // bottom aligned
    d.append(char(0));
    d.append(char(0));
    d.append(char(style ? 0 : 0x08));
    put32(d, 0);
    put32(d, 0);
    put16(d, 0x20C0);
    return d;
}

// Positions among the XF records of workbookStream: 15 style formats take 0 to 14, then come the
// plain cell and the bold title. The order there must match these two.
constexpr quint16 kCellXf = 15;
constexpr quint16 kTitleXf = 16;
constexpr int kMaxRecord = 8224;

} // namespace

XlsWriter::XlsWriter() = default;

void XlsWriter::setTitles(const QStringList &titles)
{
    m_titles = titles;
}

void XlsWriter::startSheet()
{
    m_sheets.append(Sheet());
    if (!m_titles.isEmpty()) {
        QVector<ExportCell> cells;
        for (const QString &t : std::as_const(m_titles))
            cells.append({ t, false, 0 });
        writeCells(m_sheets.last(), 0, cells, kTitleXf);
        // The title row counts towards kRowsPerSheet, and each further sheet repeats it.
        m_sheets.last().rows = 1;
    }
}

quint32 XlsWriter::stringIndex(const QString &text)
{
    // Counts every use of a text, repeated or not; the string table's header states this total
    // beside the number of different texts.
    ++m_stringTotal;
    // One lookup per cell: the slot holds the index + 1, 0 while new.
    quint32 &slot = m_stringIndex[text];
    // The first "A" is appended, sets the slot to 1 and returns 0; a second "A" finds 1 and
    // returns 0 again.
    if (slot == 0) {
        m_strings.append(text);
        slot = quint32(m_strings.size());
    }
    return slot - 1;
}

void XlsWriter::writeCells(Sheet &sheet, int row, const QVector<ExportCell> &cells, quint16 xfIndex)
{
    // Each cell goes straight into the sheet's record stream.
    const int n = int(std::min<qsizetype>(cells.size(), 256));
    // A number fills all 18 bytes: 4 of record header, 6 for row, column and format, 8 for the
    // value. A text ends after 14, with a 4-byte string index. Row and format are the same for the
    // whole call and are set once.
    char buf[18];
    qToLittleEndian<quint16>(quint16(row), buf + 4);
    qToLittleEndian<quint16>(xfIndex, buf + 8);
    for (int c = 0; c < n; ++c) {
        const ExportCell &cell = cells.at(c);
        qToLittleEndian<quint16>(quint16(c), buf + 6);
        if (cell.numeric) {
            qToLittleEndian<quint16>(0x0203, buf); // NUMBER
            qToLittleEndian<quint16>(14, buf + 2);
            quint64 bits;
            std::memcpy(&bits, &cell.number, 8);
            qToLittleEndian(bits, buf + 10);
            sheet.cells.append(buf, 18);
        } else {
            // No record is written for an empty text, but the column number still moves on, so the
            // cells after it keep their places.
            if (cell.text.isEmpty())
                continue;
            qToLittleEndian<quint16>(0x00FD, buf); // LABELSST
            qToLittleEndian<quint16>(10, buf + 2);
            // An Excel cell holds at most 32767 characters.
            const quint32 index = cell.text.size() > 32767 ? stringIndex(leftWhole(cell.text, 32767))
                                                           : stringIndex(cell.text);
            qToLittleEndian(index, buf + 10);
            sheet.cells.append(buf, 14);
        }
    }
    sheet.columns = std::max(sheet.columns, n);
}

void XlsWriter::addRow(const QVector<ExportCell> &cells)
{
    // The row that finds the sheet full opens the next one, so a full last sheet is not followed
    // by an empty one.
    if (m_sheets.isEmpty() || m_sheets.last().rows >= kRowsPerSheet)
        startSheet();
    Sheet &sheet = m_sheets.last();
    // The count of rows so far is also the index, from 0, of the row to write.
    writeCells(sheet, sheet.rows, cells, kCellXf);
    ++sheet.rows;
}

QByteArray XlsWriter::sstRecords() const
{
    // Strings run on into CONTINUE records; a continued string's characters
    // start with their option byte again, and its header is never split.
    QByteArray out;
    QByteArray cur;
    bool first = true;
    // The first record out is the string table itself; those after it are its continuations.
    auto flush = [&] {
        record(out, first ? 0x00FC : 0x003C, cur);
        first = false;
        cur.clear();
    };
    put32(cur, m_stringTotal);
    put32(cur, quint32(m_strings.size()));
    for (const QString &s : m_strings) {
        const bool wide = needsWide(s);
        const int charBytes = wide ? 2 : 1;
        // The header and the first two units (a whole pair) share a record.
        if (cur.size() + 3 + std::min<qsizetype>(s.size(), 2) * charBytes > kMaxRecord)
            flush();
        put16(cur, quint16(s.size()));
        cur.append(char(wide ? 1 : 0));
        qsizetype pos = 0;
        while (pos < s.size()) {
            // Whole characters only: with 3 bytes left, a wide string gets room for 1 and the odd
            // byte stays unused.
            const qsizetype room = (kMaxRecord - cur.size()) / charBytes;
            if (room <= 0) {
                flush();
                cur.append(char(wide ? 1 : 0));
                continue;
            }
            qsizetype n = std::min<qsizetype>(room, s.size() - pos);
            // A surrogate pair stays in one record: strict readers refuse a split one.
            if (pos + n < s.size() && s.at(pos + n - 1).isHighSurrogate() && s.at(pos + n).isLowSurrogate()) {
                // With room for 5 units and a pair across the 5th and 6th, 4 are written; the next
                // turn has room for 1, which drops to 0, and the pair moves to a new record.
                if (--n == 0) {
                    flush();
                    cur.append(char(wide ? 1 : 0));
                    continue;
                }
            }
            putChars(cur, s, pos, n, wide);
            pos += n;
        }
    }
    // Also writes the table when there are no strings, with both counts 0.
    flush();
    return out;
}

void XlsWriter::sheetStream(int index, QList<QByteArray> *chunks) const
{
    // Stands in for the sheet when no row or title was ever added.
    static const Sheet none;
    const Sheet &sheet = index < m_sheets.size() ? m_sheets.at(index) : none;
    QByteArray head;
    record(head, 0x0809, bof(0x0010));
    // A width of 70 pixels becomes 70 * 256 / 7 = 2560, ten characters. The upper bound of 65280
    // keeps the value within its 16 bits.
    for (int c = 0; c < m_widths.size() && c < 256; ++c) {
        QByteArray d;
        put16(d, quint16(c));
        put16(d, quint16(c));
        // Widths in 1/256 of a character, about 7 pixels each.
        put16(d, quint16(std::clamp(m_widths.at(c) * 256 / 7, 256, 255 * 256)));
        put16(d, kCellXf);
        put16(d, 0);
        put16(d, 0);
        record(head, 0x007D, d); // COLINFO
    }
    QByteArray dim;
    put32(dim, 0);
    // The ends are one past the last row and column: 3 rows are given as 0 and 3.
    put32(dim, quint32(sheet.rows));
    put16(dim, 0);
    put16(dim, quint16(sheet.columns));
    put16(dim, 0);
    record(head, 0x0200, dim); // DIMENSIONS
    chunks->append(head);
    chunks->append(sheet.cells); // shared, not copied
    QByteArray tail;
    QByteArray w2;
    put16(w2, index == 0 ? 0x06B6 : 0x00B6);
    put16(w2, 0);
    put16(w2, 0);
    put32(w2, 64);
    put16(w2, 0);
    put16(w2, 0);
    put32(w2, 0);
    record(tail, 0x023E, w2); // WINDOW2
    record(tail, 0x000A, {}); // EOF
    chunks->append(tail);
}

QList<QByteArray> XlsWriter::workbookStream() const
{
    const int sheets = std::max<qsizetype>(1, m_sheets.size());
    QByteArray g;
    record(g, 0x0809, bof(0x0005));
    QByteArray cp;
    put16(cp, 1200); // UTF-16
    record(g, 0x0042, cp);
    QByteArray w1;
    put16(w1, 0);
    put16(w1, 0);
    put16(w1, 0x3000);
    put16(w1, 0x1E00);
    put16(w1, 0x0038);
    put16(w1, 0);
    put16(w1, 0);
    put16(w1, 1);
    put16(w1, 0x0258);
    record(g, 0x003D, w1);
    for (int i = 0; i < 4; ++i)
        record(g, 0x0031, font(false));
    record(g, 0x0031, font(true)); // index 5: index 4 does not exist in BIFF
    // These fill the indexes 0 to 14, so the two cell formats after them land on kCellXf and
    // kTitleXf.
    for (int i = 0; i < 15; ++i)
        record(g, 0x00E0, xf(0, true));
    record(g, 0x00E0, xf(0, false));
    record(g, 0x00E0, xf(5, false));
    QByteArray style;
    put16(style, 0x8000);
    style.append(char(0));
    style.append(char(0xFF));
    record(g, 0x0293, style);
    QVector<int> offsetAt;
    for (int i = 0; i < sheets; ++i) {
        QByteArray d;
        // A placeholder for the sheet's position, which is known only once everything before the
        // sheet has been built.
        put32(d, 0);
        d.append(char(0));
        d.append(char(0));
        d.append(shortString(QStringLiteral("Sheet%1").arg(i + 1)));
        // The 4 skips the record's id and length, so the offset points at the placeholder.
        offsetAt.append(int(g.size()) + 4);
        record(g, 0x0085, d); // BOUNDSHEET
    }
    g.append(sstRecords());
    record(g, 0x000A, {});

    QList<QByteArray> chunks { g };
    // Positions count from the start of the stream: with globals of 1000 bytes and a first sheet
    // of 300, the sheets are entered at 1000 and 1300.
    quint32 pos = quint32(g.size());
    for (int i = 0; i < sheets; ++i) {
        qToLittleEndian(pos, chunks.first().data() + offsetAt.at(i));
        const qsizetype from = chunks.size();
        sheetStream(i, &chunks); // an empty export still gets its one sheet
        for (qsizetype k = from; k < chunks.size(); ++k)
            pos += quint32(chunks.at(k).size());
    }
    return chunks;
}

bool XlsWriter::save(QIODevice *device, QString *error)
{
    // Titles without a single row still give a sheet with its title row.
    if (m_sheets.isEmpty() && !m_titles.isEmpty())
        startSheet();
    return writeCompoundFile(device, QStringLiteral("Workbook"), workbookStream(), error);
}

bool writeCompoundFile(QIODevice *device, const QString &streamName, const QByteArray &stream, QString *error)
{
    return writeCompoundFile(device, streamName, QList<QByteArray> { stream }, error);
}

bool writeCompoundFile(QIODevice *device, const QString &streamName, const QList<QByteArray> &streamIn,
                       QString *error)
{
    constexpr quint32 kFree = 0xFFFFFFFF;
    constexpr quint32 kEnd = 0xFFFFFFFE;
    constexpr quint32 kFatSect = 0xFFFFFFFD;
    constexpr quint32 kDifSect = 0xFFFFFFFC;
    constexpr int kSector = 512;

    // A stream below the cut-off would belong in the mini stream; a padded
    // one can stay in ordinary sectors, and readers stop at its last record.
    QList<QByteArray> stream = streamIn;
    qsizetype streamSize = 0;
    for (const QByteArray &p : std::as_const(stream))
        streamSize += p.size();
    if (streamSize < 4096) {
        stream.append(QByteArray(4096 - streamSize, '\0'));
        streamSize = 4096;
    }
    // Rounded up to whole sectors: 5000 bytes take 10.
    const quint32 nStream = quint32((streamSize + kSector - 1) / kSector);
    quint32 nFat = 1;
    quint32 nDif = 0;
    // The sector table also has to list its own sectors, so the counts are repeated until they
    // agree. A stream of 127 sectors makes 129 with the directory and one table sector, which
    // needs 2 table sectors; the total of 130 still needs 2. The header has room for 109 table
    // sectors, each extra sector for 127 more.
    for (;;) {
        const quint32 total = nStream + 1 + nFat + nDif;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == nFat && needDif == nDif)
            break;
        nFat = needFat;
        nDif = needDif;
    }
    // The file's order is stream, directory, sector table, extra table sectors; the tail below
    // must be put together in the same order.
    const quint32 dirSector = nStream;
    const quint32 firstFat = nStream + 1;
    const quint32 firstDif = firstFat + nFat;

    // Each entry names the sector that follows in its chain. Entries beyond the last sector stay
    // marked free.
    QVector<quint32> fat(nFat * 128, kFree);
    for (quint32 i = 0; i < nStream; ++i)
        fat[i] = i + 1 < nStream ? i + 1 : kEnd;
    fat[dirSector] = kEnd;
    for (quint32 i = 0; i < nFat; ++i)
        fat[firstFat + i] = kFatSect;
    for (quint32 i = 0; i < nDif; ++i)
        fat[firstDif + i] = kDifSect;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    // Sector sizes as powers of two: 9 is the 512 of kSector, 6 the 64 bytes of a mini sector.
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0); // directory sectors (version 3)
    put32(header, nFat);
    put32(header, dirSector);
    put32(header, 0);
    // The cut-off for the mini stream, the same 4096 that short streams were padded to above.
    put32(header, 4096);
    put32(header, kEnd);
    put32(header, 0);
    put32(header, nDif ? firstDif : kEnd);
    put32(header, nDif);
    // 109 numbers after the 76 bytes so far bring the header to exactly one sector of 512.
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < nFat ? firstFat + i : kFree);

    // Each entry comes to 128 bytes, so the four below fill the single directory sector. The name
    // field has 64 bytes with its closing zero, which leaves 31 characters at most.
    auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (const QChar c : name)
            put16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        // In bytes and with the closing zero: "Workbook" gives 18.
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1)); // black
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir;
    // The child 1 is the index of the stream's entry, which therefore has to come second.
    dir.append(entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0));
    dir.append(entry(streamName, 2, 0xFFFFFFFF, 0, quint32(streamSize)));
    dir.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));
    dir.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));

    // Fills up the stream's last sector: 5000 bytes get 120 zeros, so the directory starts on a
    // sector boundary.
    QByteArray tail(qsizetype(nStream) * kSector - streamSize, '\0');
    tail.append(dir);
    for (quint32 v : std::as_const(fat))
        put32(tail, v);
    for (quint32 d = 0; d < nDif; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 fatIndex = 109 + d * 127 + i;
            put32(tail, fatIndex < nFat ? firstFat + fatIndex : kFree);
        }
        // The last of the 128 numbers links to the next such sector, or ends the chain.
        put32(tail, d + 1 < nDif ? firstDif + d + 1 : kEnd);
    }
    // Written chunk by chunk: the stream is never copied into one buffer.
    stream.prepend(header);
    stream.append(tail);
    for (const QByteArray &out : std::as_const(stream)) {
        // A short write counts as a failure too; what was already written stays in the device.
        if (device->write(out) != out.size()) {
            if (error)
                *error = device->errorString();
            return false;
        }
    }
    return true;
}
