#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <initializer_list>
#include <vector>

// An ISO 2709 file cut into its records.
namespace sources {

// The records of a file, each the GBK bytes of one record without its
// terminator: views into the file's bytes, which the list keeps (shared, not
// copied).
class MarcRecords
{
public:
    MarcRecords() = default;
    // Records given one by one, each kept as it stands.
    MarcRecords(std::initializer_list<QByteArray> records);

    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool isEmpty() const { return m_spans.empty(); }
    void clear();
    QByteArrayView at(qsizetype i) const
    {
        return QByteArrayView(m_bytes.constData() + m_spans[size_t(i)].from, m_spans[size_t(i)].size);
    }
    QByteArrayView operator[](qsizetype i) const { return at(i); }

private:
    friend MarcRecords splitMarcRecords(const QByteArray &, const std::function<void(int)> &);
    struct Span
    {
        qsizetype from;
        qsizetype size;
    };
    QByteArray m_bytes;
    std::vector<Span> m_spans;
};

// Both layouts are read: one record per line, or all records on one line,
// each ended by 0x1D; a combination of the two reads as well. Nothing is
// counted after the last terminator unless a record stands there. Only
// terminators and line ends cut; the leader's length is not read.
// progress(n) follows each terminator, n counting from 1.
MarcRecords splitMarcRecords(const QByteArray &file, const std::function<void(int)> &progress = {});

} // namespace sources
