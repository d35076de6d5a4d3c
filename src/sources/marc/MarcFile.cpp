#include "sources/marc/MarcFile.h"

#include <algorithm>
#include <cstring>

namespace sources {

namespace {

constexpr char kRecordEnd = 0x1D;

// The record inside a chunk between two cuts, without the line breaks,
// blanks and stray control bytes between records; empty when there is none.
QByteArrayView trimmedRecord(QByteArrayView chunk)
{
    while (!chunk.isEmpty() && static_cast<unsigned char>(chunk.front()) <= ' ')
        chunk = chunk.sliced(1);
    while (!chunk.isEmpty() && chunk.back() == '\r')
        chunk.chop(1);
    return chunk;
}

} // namespace

MarcRecords::MarcRecords(std::initializer_list<QByteArray> records)
{
    for (const QByteArray &r : records) {
        m_spans.push_back({ m_bytes.size(), r.size() });
        m_bytes += r;
    }
}

void MarcRecords::clear()
{
    m_bytes.clear();
    m_spans.clear();
}

MarcRecords splitMarcRecords(const QByteArray &file, const std::function<void(int)> &progress)
{
    // Only the terminators (or line ends) cut: a leader's stated length is
    // often wrong (characters for bytes, a few off) and decides nothing.
    MarcRecords records;
    records.m_bytes = file;
    const char *begin = file.constData();
    const char *end = begin + file.size();
    // The next terminator and the next line end, each searched again only
    // once passed, so that a file with only one of them stays one pass.
    auto next = [end](const char *from, char c) {
        const void *hit = std::memchr(from, c, size_t(end - from));
        return hit ? static_cast<const char *>(hit) : end;
    };
    const char *terminator = next(begin, kRecordEnd);
    const char *lineEnd = next(begin, '\n');
    const char *at = begin;
    int cut = 0;
    while (at < end) {
        if (terminator < at)
            terminator = next(at, kRecordEnd);
        if (lineEnd < at)
            lineEnd = next(at, '\n');
        const char *stop = std::min(terminator, lineEnd);
        const QByteArrayView record = trimmedRecord(QByteArrayView(at, stop - at));
        if (!record.isEmpty())
            records.m_spans.push_back({ record.data() - begin, record.size() });
        if (stop < end && *stop == kRecordEnd && progress)
            progress(++cut);
        at = stop + 1;
    }
    return records;
}

} // namespace sources
