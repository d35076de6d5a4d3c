#include "core/grid/GridPrintLayout.h"

#include <QPagedPaintDevice>
#include <QPainter>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace GridPrintText;

namespace {

// Qt's PDF writer compresses each finished page through two buffers of
// ten megabytes. glibc serves them from the top of the heap and gives the
// memory back as soon as they are freed, so every page paid for growing
// the heap and trimming it again (page faults, page tables), more than
// for its text. While pages are written the heap keeps what it has; then
// the usual limits return and what is left over goes back.
class HeapKeptWhilePrinting
{
public:
    HeapKeptWhilePrinting()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    }
    ~HeapKeptWhilePrinting()
    {
#ifdef __GLIBC__
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        malloc_trim(0);
#endif
    }
    HeapKeptWhilePrinting(const HeapKeptWhilePrinting &) = delete;
    HeapKeptWhilePrinting &operator=(const HeapKeptWhilePrinting &) = delete;

private:
    // glibc's defaults
    static constexpr int kTrimThreshold = 128 * 1024;
    static constexpr int kMmapThreshold = 128 * 1024;
};

} // namespace

void GridPrintout::paintPage(QPainter &p, int pageNo) const
{
    if (!m_layout || pageNo < 0 || pageNo >= pageCount())
        return;
    const Layout &l = *m_layout;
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
    const QStringList right = rightLines();
    const int pages = pageCount();
    const qreal titleHeight = l.titleLines * l.line + 2 * l.rowPad;

    {
        PageText heading(p, *l.headingGlyphs, fontScale);
        heading.draw(QRectF(0, 0, area.width(), l.headerHeight), Qt::AlignHCenter | Qt::AlignVCenter, m_heading);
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
        PageText titles(p, *l.titleGlyphs, fontScale);
        qreal x = 0;
        for (int c : cols) {
            const QRectF cell(x, l.headerHeight, l.widths.at(c), titleHeight);
            p.fillRect(cell, QColor(230, 230, 230));
            const QStringList &texts = l.titleTexts.at(c);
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
            const QStringList &cells = footer ? m_footers : m_rows.at(s.row);
            qreal x = 0;
            for (int c : cols) {
                const QRectF cell(x, y, l.widths.at(c), height);
                if (footer)
                    p.fillRect(cell, QColor(240, 240, 240));
                const QString value = cells.value(c);
                const int align = (m_numeric.value(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                const auto wrapped = l.wrap.at(c) ? l.wrappedCells.constFind(Layout::cellKey(s.row, c))
                                                  : l.wrappedCells.constEnd();
                if (wrapped != l.wrappedCells.constEnd()) {
                    const QStringList &parts = *wrapped;
                    for (int i = s.first; i < s.last && i < parts.size(); ++i)
                        text.draw(QRectF(cell.left() + l.pad, cell.top() + l.rowPad + (i - s.first) * l.line,
                                         cell.width() - 2 * l.pad, l.line),
                                  align, parts.at(i));
                } else if (s.first == 0) {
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
    lines.append(QLineF(0, l.headerHeight, 0, y));
    for (int c : cols) {
        x += l.widths.at(c);
        lines.append(QLineF(x, l.headerHeight, x, y));
    }
    p.setPen(pen);
    p.drawLines(lines);
    p.restore();
}

int GridPrintout::paintPages(QPagedPaintDevice *device, const std::function<bool(int)> &keepGoing) const
{
    const HeapKeptWhilePrinting heap;
    QPainter p;
    if (!p.begin(device))
        return 0;
    const int pages = pageCount();
    if (m_layout && device->logicalDpiX() != m_layout->dpi) {
        const qreal k = qreal(device->logicalDpiX()) / m_layout->dpi;
        p.scale(k, k);
    }
    int painted = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            if (keepGoing && !keepGoing(page))
                break;
            device->newPage();
        }
        paintPage(p, page);
        ++painted;
    }
    p.end();
    return painted;
}
