#include "sources/marc/MarcImport.h"

#include "sources/marc/GbkTable.h"

#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace sources {

namespace {

constexpr char kFieldEnd = 0x1E;
constexpr char kSubfield = 0x1F;
constexpr int kLeader = 24;
constexpr int kEntry = 12;

// Records a thread of the preview takes at least: fewer are not worth a thread.
constexpr int kRecordsPerThread = 4096;

// A leader or directory number: digits with blanks around them, as the
// records of some systems pad them.
std::optional<int> number(QByteArrayView digits)
{
    while (!digits.isEmpty() && digits.front() == ' ')
        digits = digits.sliced(1);
    while (!digits.isEmpty() && digits.back() == ' ')
        digits.chop(1);
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int tagKey(QByteArrayView tag)
{
    return (static_cast<unsigned char>(tag[0]) << 16) | (static_cast<unsigned char>(tag[1]) << 8)
        | static_cast<unsigned char>(tag[2]);
}

struct Field
{
    int tag;
    qsizetype from;
    qsizetype to;
};

// Reads the leader and directory into fields (cleared first, its room kept
// from record to record); false when a number in them is not a number or a
// field lies outside the record.
bool readDirectory(QByteArrayView record, std::vector<Field> &fields)
{
    fields.clear();
    if (record.size() < kLeader)
        return false;
    const auto length = number(record.first(5));
    const auto base = number(record.sliced(12, 5));
    if (!length || *length <= 0 || !base)
        return false;
    const int entries = std::max(0, (*base - 25) / kEntry);
    if (kLeader + qsizetype(entries) * kEntry > record.size())
        return false;
    const char *entry = record.data() + kLeader;
    for (int i = 0; i < entries; ++i, entry += kEntry) {
        const auto fieldLength = number(QByteArrayView(entry + 3, 4));
        const auto start = number(QByteArrayView(entry + 7, 5));
        if (!fieldLength || !start)
            return false;
        // From the terminator before the field to just before its own.
        const qsizetype from = qsizetype(*base) + *start - 1;
        const qsizetype to = from + *fieldLength;
        if (to > record.size())
            return false;
        fields.push_back({ tagKey(QByteArrayView(entry, 3)), from, to });
    }
    return true;
}

// A mapping row's code and its column.
struct CodeColumn
{
    QChar code;
    int column;
};

// Mapped tags with the codes each one's columns want.
using WantedCodes = QHash<int, QList<CodeColumn>>;

WantedCodes wantedCodes(const QList<MarcMapping> &mapping)
{
    WantedCodes wanted;
    for (int c = 0; c < mapping.size(); ++c) {
        const QByteArray tag = mapping[c].tag.toLatin1();
        if (tag.size() != 3 || mapping[c].code.size() != 1)
            continue;
        wanted[tagKey(tag)].append({ mapping[c].code.at(0), c });
    }
    return wanted;
}

void joinValue(QString &cell, const QString &value)
{
    if (cell.isEmpty())
        cell = value;
    else if (value != cell)
        cell += QLatin1Char(',') + value;
}

// Lays the wanted subfields of one field's content into the row's cells.
// Subfields begin at each delimiter; the field terminator in front
// introduces the indicators (or a control field's data) as "@".
void layField(QByteArrayView content, const QList<CodeColumn> &wanted, QStringList &cells)
{
    qsizetype at = 0;
    while (at < content.size()) {
        const char lead = content[at];
        const bool delimited = lead == kFieldEnd || lead == kSubfield;
        const qsizetype begin = delimited ? at + 1 : at;
        qsizetype end = begin;
        while (end < content.size() && content[end] != kFieldEnd && content[end] != kSubfield)
            ++end;
        at = end;
        QByteArrayView chunk = content.sliced(begin, end - begin);
        QChar code;
        if (lead == kFieldEnd) {
            code = QLatin1Char('@');
        } else if (chunk.isEmpty()) {
            continue;
        } else if (static_cast<unsigned char>(chunk[0]) < 0x80) {
            code = QLatin1Char(chunk[0]);
            chunk = chunk.sliced(1);
        } else {
            // A code that is no ASCII byte: the first character.
            const QString text = GbkTable::decode(chunk);
            for (const CodeColumn &cc : wanted) {
                if (cc.code == text.at(0))
                    joinValue(cells[cc.column], text.mid(1));
            }
            continue;
        }
        QString value;
        bool decoded = false;
        for (const CodeColumn &cc : wanted) {
            if (cc.code != code)
                continue;
            if (!decoded) {
                value = GbkTable::decode(chunk);
                decoded = true;
            }
            joinValue(cells[cc.column], value);
        }
    }
}

// The rows of records [from, to): the part of a preview one thread lays out.
struct PreviewPart
{
    QList<QStringList> rows;
    QList<int> rowRecords;
    QList<int> unreadable;
};

void previewRecords(const MarcRecords &records, int from, int to, qsizetype columns,
                    const WantedCodes &wanted, PreviewPart &part, const std::function<void(int)> &done)
{
    part.rows.reserve(to - from);
    part.rowRecords.reserve(to - from);
    std::vector<Field> fields;
    for (int r = from; r < to; ++r) {
        done(r);
        const QByteArrayView record = records.at(r);
        if (!readDirectory(record, fields)) {
            part.unreadable.append(r);
            continue;
        }
        QStringList cells(columns);
        for (size_t i = 0; !wanted.isEmpty() && i < fields.size(); ++i) {
            const auto it = wanted.constFind(fields[i].tag);
            if (it != wanted.constEnd())
                layField(record.sliced(fields[i].from, fields[i].to - fields[i].from), *it, cells);
        }
        part.rows.append(std::move(cells));
        part.rowRecords.append(r);
    }
}

// A large file is laid out by several threads, each on its own stretch of
// records (decoding and allocating the cells is most of the work); this
// thread takes the first stretch and reports the progress of all.
std::vector<PreviewPart> previewInParts(const MarcRecords &records, qsizetype columns,
                                        const WantedCodes &wanted, const MarcImporter::Progress &progress)
{
    const int total = int(records.size());
    const int threads = std::clamp(std::min(total / kRecordsPerThread, QThread::idealThreadCount()), 1, 8);
    std::vector<PreviewPart> parts(threads);
    std::vector<std::atomic<int>> done(threads);
    auto bound = [&](int part) { return int(qint64(total) * part / threads); };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
        done[t] = 0;
        workers.emplace_back([&, t] {
            previewRecords(
                records, bound(t), bound(t + 1), columns, wanted, parts[t],
                [&done, t, first = bound(t)](int r) { done[t].store(r - first, std::memory_order_relaxed); });
        });
    }
    previewRecords(records, 0, bound(1), columns, wanted, parts[0], [&](int r) {
        if (!progress)
            return;
        int step = r + 1;
        for (int t = 1; t < threads; ++t)
            step += done[t].load(std::memory_order_relaxed);
        progress(step, total);
    });
    for (std::thread &w : workers)
        w.join();
    if (progress && threads > 1)
        progress(total, total);
    return parts;
}

} // namespace

MarcPreview MarcImporter::preview(const MarcRecords &records, const QList<MarcMapping> &mapping,
                                  const Progress &progress)
{
    MarcPreview result;
    result.columns = mapping;
    result.records = int(records.size());
    std::vector<PreviewPart> parts = previewInParts(records, mapping.size(), wantedCodes(mapping), progress);
    if (parts.size() == 1) {
        result.rows = std::move(parts[0].rows);
        result.rowRecords = std::move(parts[0].rowRecords);
        result.unreadable = std::move(parts[0].unreadable);
        return result;
    }
    result.rows.reserve(result.records);
    result.rowRecords.reserve(result.records);
    for (PreviewPart &part : parts) {
        for (QStringList &row : part.rows)
            result.rows.append(std::move(row));
        result.rowRecords.append(part.rowRecords);
        result.unreadable.append(part.unreadable);
    }
    return result;
}

} // namespace sources
