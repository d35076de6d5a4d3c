#pragma once

#include "core/grid/GridPrintGlyphs.h"
#include "core/grid/GridPrintText.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QStringList>
#include <QVector>

#include <memory>

class QPagedPaintDevice;
class QPaintDevice;

namespace GridPrintText {

const qreal kSlack = 1.02; // measures scaled to a smaller size, rounded up

// One slice of a row on a page: its lines from first to last (exclusive);
// row -1 is the footer line.
struct Slice
{
    int row;
    int first;
    int last;
};

} // namespace GridPrintText

// What a printout prints: the column titles, the columns that hold numbers
// (put at the right), the rows' texts, and the footer line (empty when the
// grid shows none).
struct GridPrintTable
{
    QStringList titles;
    QVector<bool> numeric;
    QVector<QStringList> rows;
    QStringList footers;
};

// A printout's table laid out on a device's pages: the font and the column
// widths that show every value whole, the columns of each page across and
// the rows of each page down (see GridPrintout for the rules). begin()
// measures the rows against the page; place() puts them on pages, a number
// of rows at a time.
struct GridPrintLayout
{
    using Advances = GridPrintText::Advances;
    using GlyphSet = GridPrintText::GlyphSet;
    using Slice = GridPrintText::Slice;

    static std::unique_ptr<GridPrintLayout> begin(QPagedPaintDevice *device, const GridPrintTable &table);
    // Places up to `count` more rows, and the footer line after the last;
    // false once every row is placed. Pages are counted as they are completed.
    bool place(const GridPrintTable &table, int count);
    int pageCount() const { return int(bands.size() * parts.size()); }

    int dpi = 0;
    QRect page; // the printable area, at dpi
    QRect paper; // the whole sheet
    double points = GridPrintText::kLargestFont;
    qreal scale = 1; // of the measures taken at the largest size
    QVector<qreal> widths;
    QVector<bool> wrap;
    bool anyWrap = false;
    QVector<QVector<int>> parts; // the columns of each page across
    QVector<QVector<Slice>> bands; // the rows of each page down
    int titleLines = 1;
    qreal line = 0;
    qreal pad = 0; // inside a cell, left and right
    qreal rowPad = 0; // above and below the lines
    qreal headerHeight = 0;
    qreal headerLine = 0;
    qreal footerHeight = 0;
    QVector<QStringList> titleTexts; // each title in its lines
    QHash<quint64, QStringList> wrappedCells; // cells on more than one line, by cellKey
    std::unique_ptr<Advances> measured; // at the largest size
    std::unique_ptr<Advances> measuredBold;
    QFont font; // at the chosen size, for the layout's device
    // The painted texts' glyphs: heading, header lines, titles, values.
    mutable std::unique_ptr<GlyphSet> headingGlyphs, headerGlyphs, titleGlyphs, textGlyphs;
    QPaintDevice *device = nullptr; // wrapping only; valid while laying out

    // Placing: the next row, the page being filled and its height so far.
    int next = 0;
    bool done = false;
    QVector<Slice> band;
    qreal used = 0;
    qreal room = 0;
    int perPage = 1;

    static quint64 cellKey(int row, int column) { return (quint64(row + 1) << 16) | quint64(column); }

    // The lines of a cell as laid out and as painted: one when the text fits
    // (or its column never wraps), else the wrapped lines.
    QStringList cellLines(const Advances &m, int column, const QString &text, const QFont &f, QPaintDevice *on,
                          bool always = false) const
    {
        const qreal inner = widths.at(column) - 2 * pad;
        if ((!always && !wrap.at(column)) || m.horizontalAdvance(text) * scale * GridPrintText::kSlack <= inner)
            return { text };
        return GridPrintText::wrapped(text, f, inner, on);
    }
};
