/*
 * Paints one page of a finished table layout and tunes glibc's heap while pages are written.
 * paintPage() picks the page's columns and rows from the layout, then works downwards: header,
 * titles, row slices, page number, with the grid lines drawn last over the fills. Its heights
 * repeat the sums GridPrintLayout used to place the rows, so the two have to change together.
 */
#include "core/grid/GridPrintPages.h"

#include <QPainter>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace GridPrintText;

namespace GridPrintPages {

HeapKeptWhilePrinting::HeapKeptWhilePrinting()
{
#ifdef __GLIBC__
    // Blocks under 32 MB now normally come from the heap instead of mappings of their own, and up
    // to 64 MB free at its top stays there. mallopt works on the whole process, so the destructor
    // has to undo both.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

HeapKeptWhilePrinting::~HeapKeptWhilePrinting()
{
#ifdef __GLIBC__
    // glibc's defaults
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim(0);
#endif
}

void paintPage(QPainter &p, const GridPrintLayout &l, const GridPrintTable &table, const QString &heading,
               const QStringList &right, int pageNo)
{
    // Pages run across before they run down: with 2 parts, page 3 is band 1, part 1, and pages 0
    // and 1 share band 0.
    const int band = pageNo / int(l.parts.size());
    const int part = pageNo % int(l.parts.size());
    // Fonts in points are resolved at the painter's device, whose resolution
    // may differ from the layout's: they are sized to match.
    const QPaintDevice *target = p.device();
    const qreal fontScale = target && target->logicalDpiY() > 0 ? qreal(l.dpi) / target->logicalDpiY() : 1;
    p.save();
    const qreal mm = l.dpi / 25.4;
    const QRectF area(0, 0, l.page.width(), l.page.height());
    const qreal headerLine = l.headerLine;
    const int pages = l.pageCount();
    const qreal titleHeight = l.titleLines * l.line + 2 * l.rowPad;

    {
        PageText text(p, *l.headingGlyphs, fontScale);
        text.draw(QRectF(0, 0, area.width(), l.headerHeight), Qt::AlignHCenter | Qt::AlignVCenter, heading);
    }
    {
        PageText header(p, *l.headerGlyphs, fontScale);
        for (int i = 0; i < right.size(); ++i)
            header.draw(QRectF(0, mm + i * headerLine, area.width(), headerLine), Qt::AlignRight | Qt::AlignVCenter,
                        right.at(i));
    }

    const QVector<int> &cols = l.parts.at(part);
    QVector<QLineF> lines;
    const QPen pen(Qt::black, 0);
    p.setPen(pen);
    {
        // The destructor flushes the gathered titles at the end of the block, so they land on top
        // of the grey fills.
        PageText titles(p, *l.titleGlyphs, fontScale);
        qreal x = 0;
        for (int c : cols) {
            const QRectF cell(x, l.headerHeight, l.widths.at(c), titleHeight);
            p.fillRect(cell, QColor(230, 230, 230));
            const QStringList &texts = l.titleTexts.at(c);
            // A title with fewer lines than the tallest is centred: one line beside two starts
            // 0.75 of a line below the cell's top.
            const qreal top = cell.top() + (titleHeight - texts.size() * l.line) / 2;
            for (int i = 0; i < texts.size(); ++i)
                titles.draw(QRectF(cell.left() + l.pad, top + i * l.line, cell.width() - 2 * l.pad, l.line),
                            Qt::AlignHCenter | Qt::AlignVCenter, texts.at(i));
            x += l.widths.at(c);
        }
    }

    qreal width = 0;
    for (int c : cols)
        width += l.widths.at(c);
    qreal y = l.headerHeight;
    lines.append(QLineF(0, y, width, y));
    y += titleHeight;
    lines.append(QLineF(0, y, width, y));
    {
        PageText text(p, *l.textGlyphs, fontScale);
        for (const Slice &s : l.bands.at(band)) {
            const qreal height = (s.last - s.first) * l.line + 2 * l.rowPad;
            const bool footer = s.row < 0;
            const QStringList &cells = footer ? table.footers : table.rows.at(s.row);
            qreal x = 0;
            for (int c : cols) {
                const QRectF cell(x, y, l.widths.at(c), height);
                if (footer)
                    p.fillRect(cell, QColor(240, 240, 240));
                const QString value = cells.value(c);
                const int align = (table.numeric.value(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                // place() keeps only cells of more than one line, so a miss in a wrapping column
                // means the value fits on one.
                const auto wrapped = l.wrap.at(c) ? l.wrappedCells.constFind(GridPrintLayout::cellKey(s.row, c))
                                                  : l.wrappedCells.constEnd();
                if (wrapped != l.wrappedCells.constEnd()) {
                    const QStringList &parts = *wrapped;
                    for (int i = s.first; i < s.last && i < parts.size(); ++i)
                        text.draw(QRectF(cell.left() + l.pad, cell.top() + l.rowPad + (i - s.first) * l.line,
                                         cell.width() - 2 * l.pad, l.line),
                                  align, parts.at(i));
                } else if (s.first == 0) {
                    // A one-line value shows in the row's first slice only, not again where the
                    // row goes on.
                    text.draw(QRectF(cell.left() + l.pad, cell.top() + l.rowPad, cell.width() - 2 * l.pad, l.line),
                              align, value);
                }
                x += l.widths.at(c);
            }
            y += height;
            lines.append(QLineF(0, y, width, y));
        }
        text.draw(QRectF(0, area.height() - l.footerHeight, area.width(), l.footerHeight),
                  Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("第 %1 页 / 共 %2 页").arg(pageNo + 1).arg(pages));
    }
    // The grid lines: one set for the page, not a frame per cell.
    qreal x = 0;
    // The verticals end at y, the bottom of the last slice, so a part-filled page has no empty
    // frame below.
    lines.append(QLineF(0, l.headerHeight, 0, y));
    for (int c : cols) {
        x += l.widths.at(c);
        lines.append(QLineF(x, l.headerHeight, x, y));
    }
    p.setPen(pen);
    p.drawLines(lines);
    p.restore();
}

} // namespace GridPrintPages
