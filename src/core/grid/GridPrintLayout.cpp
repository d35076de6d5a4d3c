#include "core/grid/GridPrintLayout.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>

#include <algorithm>
#include <numeric>

using namespace GridPrintText;

namespace {

// What each column's texts need, measured at the largest size.
struct Measures
{
    QVector<qreal> whole; // its longest value on one line
    QVector<qreal> token; // its widest stretch that no line break splits
    QVector<qreal> title; // its title on one line
    QVector<qreal> titleMin; // and on two
    QVector<bool> breaks; // holds text that can go on a second line
    qreal em = 0;
};

Measures measure(const QVector<QStringList> &rows, const QStringList &footers, const QStringList &titles,
                 const QVector<bool> &numeric, const Advances &fm, const Advances &bold)
{
    const int columns = int(titles.size());
    Measures m;
    m.em = fm.horizontalAdvance(QChar(0x4E2D));
    m.whole = m.token = m.title = m.titleMin = QVector<qreal>(columns, 0);
    m.breaks = QVector<bool>(columns, false);
    for (int c = 0; c < columns; ++c) {
        auto measureText = [&](const QString &text) {
            if (text.isEmpty())
                return;
            const qreal w = fm.horizontalAdvance(text);
            m.whole[c] = std::max(m.whole[c], w);
            if (!numeric.value(c) && breakable(text)) {
                m.breaks[c] = true;
                if (w > m.token[c])
                    m.token[c] = std::max(m.token[c], widestToken(text, fm));
            } else {
                m.token[c] = std::max(m.token[c], w);
            }
        };
        for (const QStringList &row : rows)
            measureText(row.value(c));
        measureText(footers.value(c));
        m.title[c] = bold.horizontalAdvance(titles.at(c));
        m.titleMin[c] = twoLineWidth(titles.at(c), bold.metrics());
    }
    return m;
}

// Gives the columns more width, each at most up to its target, in proportion
// to what it lacks; returns what is left over.
qreal widen(QVector<qreal> &widths, const QVector<qreal> &targets, const QVector<int> &columns, qreal extra)
{
    qreal lacking = 0;
    for (int c : columns)
        lacking += std::max<qreal>(0, targets.at(c) - widths.at(c));
    if (lacking <= 0 || extra <= 0)
        return extra;
    const qreal share = std::min<qreal>(1, extra / lacking);
    for (int c : columns) {
        const qreal add = std::max<qreal>(0, targets.at(c) - widths.at(c)) * share;
        widths[c] += add;
        extra -= add;
    }
    return std::max<qreal>(0, extra);
}

qreal sumOf(const QVector<qreal> &v, const QVector<int> &columns)
{
    qreal s = 0;
    for (int c : columns)
        s += v.at(c);
    return s;
}

// The font size, the columns' widths and the columns of each page across.
struct Widths
{
    double points = kLargestFont;
    QVector<qreal> widths;
    QVector<QVector<int>> parts;
};

// The first that fits the page: one line everywhere at a font from the
// largest to the smallest; then, at the smallest, titles on two lines;
// then text values wrapped as well; else the columns go on over further
// pages, every value on one line again.
Widths chooseWidths(const Measures &m, qreal pageWidth, qreal pad, qreal mm)
{
    const int columns = int(m.whole.size());
    // What each column needs at a font scale: natural (one line everywhere),
    // titles on two lines, values wrapped as well.
    const qreal longestWord = 60 * mm; // a longer word (an address) may break
    auto needs = [&](qreal k, int stage) {
        QVector<qreal> out(columns);
        for (int c = 0; c < columns; ++c) {
            qreal w;
            if (stage == 0)
                w = std::max(m.whole[c], m.title[c]);
            else if (stage == 1 || !m.breaks[c])
                w = std::max(m.whole[c], m.titleMin[c]);
            else
                w = std::max({ std::min(m.token[c], longestWord / k), std::min(m.whole[c], 5 * m.em), m.titleMin[c] });
            out[c] = w * k * kSlack + 2 * pad;
        }
        return out;
    };
    QVector<int> all(columns);
    std::iota(all.begin(), all.end(), 0);
    Widths out;
    out.parts = { all };
    for (double points = kLargestFont; points >= kSmallestFont - 0.01; points -= 0.5) {
        const QVector<qreal> natural = needs(points / kLargestFont, 0);
        if (sumOf(natural, all) <= pageWidth) {
            out.points = points;
            out.widths = natural;
            return out;
        }
    }
    out.points = kSmallestFont;
    const qreal k = kSmallestFont / kLargestFont;
    const QVector<qreal> natural = needs(k, 0);
    const QVector<qreal> unwrapped = needs(k, 1);
    for (int stage = 1; stage <= 2; ++stage) {
        out.widths = needs(k, stage);
        if (sumOf(out.widths, all) <= pageWidth) {
            const qreal extra = widen(out.widths, unwrapped, all, pageWidth - sumOf(out.widths, all));
            widen(out.widths, natural, all, extra);
            return out;
        }
    }
    out.widths = natural;
    // Long text keeps to a third of the page, wrapped, beside other
    // columns; a column too wide for a page beside the first one wraps.
    const qreal room = pageWidth - (columns > 1 ? out.widths.at(0) : 0);
    const QVector<qreal> narrowest = needs(k, 2);
    for (int c = 1; c < columns; ++c) {
        if (m.breaks.at(c))
            out.widths[c] = std::min(out.widths.at(c), std::max(narrowest.at(c), pageWidth / 3));
        out.widths[c] = std::min(out.widths.at(c), room);
    }
    out.parts.clear();
    QVector<int> part { 0 };
    for (int c = 1; c < columns; ++c) {
        if (part.size() > 1 && sumOf(out.widths, part) + out.widths.at(c) > pageWidth) {
            out.parts.append(part);
            part = { 0 };
        }
        part.append(c);
    }
    out.parts.append(part);
    return out;
}

} // namespace

std::unique_ptr<GridPrintLayout> GridPrintLayout::begin(QPagedPaintDevice *device, const GridPrintTable &table)
{
    auto layout = std::make_unique<GridPrintLayout>();
    GridPrintLayout &l = *layout;
    const int dpi = device->logicalDpiX();
    l.dpi = dpi;
    l.device = device;
    const qreal mm = dpi / 25.4;
    l.page = device->pageLayout().paintRectPixels(dpi);
    l.paper = device->pageLayout().fullRectPixels(dpi);
    const int columns = int(table.titles.size());
    l.pad = mm;

    // Everything is measured once at the largest size; widths shrink with the
    // font (a little slack covers the rounding of smaller sizes).
    l.measured = std::make_unique<Advances>(printFont(kLargestFont), device);
    l.measuredBold = std::make_unique<Advances>(printFont(kLargestFont, true), device);
    const Measures m = measure(table.rows, table.footers, table.titles, table.numeric, *l.measured, *l.measuredBold);
    Widths chosen = chooseWidths(m, l.page.width(), l.pad, mm);
    l.points = chosen.points;
    l.widths = std::move(chosen.widths);
    l.parts = std::move(chosen.parts);
    // A column narrower than its longest value wraps.
    l.wrap = QVector<bool>(columns, false);
    for (int c = 0; c < columns; ++c) {
        l.wrap[c] = l.widths.at(c) < m.whole.at(c) * l.points / kLargestFont * kSlack + 2 * l.pad - 0.01;
        l.anyWrap = l.anyWrap || l.wrap[c];
    }

    // Heights: titles may wrap in any column.
    l.font = printFont(l.points);
    const QFont titleFont = printFont(l.points, true);
    auto px = [dpi](double points) { return points * dpi / 72.0; };
    l.headingGlyphs = std::make_unique<GlyphSet>(printFont(16, true), px(16), true);
    l.headerGlyphs = std::make_unique<GlyphSet>(printFont(kLargestFont), px(kLargestFont), true);
    l.titleGlyphs = std::make_unique<GlyphSet>(titleFont, px(l.points), true);
    l.textGlyphs = std::make_unique<GlyphSet>(l.font, px(l.points), false);
    l.line = QFontMetricsF(l.font, device).height();
    l.rowPad = l.line / 4;
    l.scale = l.points / kLargestFont;
    l.titleLines = 1;
    for (int c = 0; c < columns; ++c) {
        l.titleTexts.append(l.cellLines(*l.measuredBold, c, table.titles.at(c), titleFont, device, true));
        l.titleLines = std::max<int>(l.titleLines, int(l.titleTexts.last().size()));
    }

    const QFontMetricsF headerMetrics(printFont(kLargestFont), device);
    l.headerLine = headerMetrics.height();
    l.headerHeight = std::max(QFontMetricsF(printFont(16, true), device).height(), headerMetrics.height() * 3)
        + 2 * mm;
    l.footerHeight = headerMetrics.height() + 2 * mm;

    // Pages down: as many rows as fit below the titles; a row taller than a
    // page goes on at the top of the next.
    const qreal titleHeight = l.titleLines * l.line + 2 * l.rowPad;
    l.room = l.page.height() - l.headerHeight - titleHeight - l.footerHeight;
    l.perPage = std::max(1, int((l.room - 2 * l.rowPad) / l.line));
    return layout;
}

bool GridPrintLayout::place(const GridPrintTable &table, int count)
{
    if (done)
        return false;
    GridPrintLayout &l = *this;
    auto placeRow = [&l](int row, int lines) {
        for (int first = 0; first < lines;) {
            int take = std::min(lines - first, l.perPage);
            const qreal height = take * l.line + 2 * l.rowPad;
            if (!l.band.isEmpty() && l.used + height > l.room) {
                // Start a new page; a row split anyway fills the page first.
                const int fits = int((l.room - l.used - 2 * l.rowPad) / l.line);
                if (lines > l.perPage && fits > 0) {
                    take = fits;
                } else {
                    l.bands.append(l.band);
                    l.band.clear();
                    l.used = 0;
                    continue;
                }
            }
            l.band.append({ row, first, first + take });
            l.used += take * l.line + 2 * l.rowPad;
            first += take;
        }
    };
    // The lines of a row; those of its wrapped cells are kept for painting.
    auto linesOf = [&](int row, const QStringList &cells) {
        int n = 1;
        if (!l.anyWrap)
            return n;
        for (int c = 0; c < cells.size() && c < l.wrap.size(); ++c) {
            if (!l.wrap.at(c))
                continue;
            QStringList parts = l.cellLines(*l.measured, c, cells.at(c), l.font, l.device);
            if (parts.size() > 1) {
                n = std::max(n, int(parts.size()));
                l.wrappedCells.insert(cellKey(row, c), std::move(parts));
            }
        }
        return n;
    };
    const int end = int(std::min<qint64>(table.rows.size(), qint64(l.next) + count));
    for (; l.next < end; ++l.next)
        placeRow(l.next, linesOf(l.next, table.rows.at(l.next)));
    if (l.next < table.rows.size())
        return true;
    if (!table.footers.isEmpty())
        placeRow(-1, linesOf(-1, table.footers));
    l.bands.append(l.band);
    l.band.clear();
    l.done = true;
    l.device = nullptr;
    return false;
}
