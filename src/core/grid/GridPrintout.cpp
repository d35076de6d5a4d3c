#include "core/grid/GridPrintout.h"

#include "core/Clock.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString kFamily = QStringLiteral("宋体");

QFont printFont(double points, bool bold = false)
{
    QFont f(kFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Text widths as the sum of the characters' advances, each taken once from
// the font: a hundred times faster than shaping every value, and never less
// than the shaped width (kerning only brings letters closer). A character
// outside the basic plane is measured with its text.
class Advances
{
public:
    Advances(const QFont &font, QPaintDevice *device) : m_fm(font, device), m_table(0x10000, -1) { }

    qreal horizontalAdvance(QChar c) const
    {
        float &a = m_table[c.unicode()];
        if (a < 0)
            a = float(m_fm.horizontalAdvance(c));
        return a;
    }
    qreal horizontalAdvance(const QString &text) const
    {
        qreal w = 0;
        for (QChar c : text) {
            if (c.isSurrogate())
                return m_fm.horizontalAdvance(text);
            w += horizontalAdvance(c);
        }
        return w;
    }
    const QFontMetricsF &metrics() const { return m_fm; }

private:
    QFontMetricsF m_fm;
    mutable std::vector<float> m_table;
};

bool isCjk(QChar c)
{
    const ushort u = c.unicode();
    return c.script() == QChar::Script_Han || (u >= 0x3000 && u <= 0x30FF) || (u >= 0xFF00 && u <= 0xFFEF)
        || c.isSurrogate();
}

// A text that wraps: it holds Chinese or blanks to break at.
bool breakable(const QString &text)
{
    for (QChar c : text) {
        if (c.isSpace() || isCjk(c))
            return true;
    }
    return false;
}

// The widest stretch a line break must not split: a run of letters, digits and
// signs (a number, a date, an ISBN); a Chinese character stands alone.
template <class Measure> qreal widestToken(const QString &text, const Measure &fm)
{
    qreal widest = 0;
    int start = -1;
    auto close = [&](int end) {
        if (start >= 0)
            widest = std::max(widest, fm.horizontalAdvance(text.mid(start, end - start)));
        start = -1;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            close(i);
        } else if (isCjk(c)) {
            close(i);
            widest = std::max(widest, fm.horizontalAdvance(c));
        } else if (start < 0) {
            start = i;
        }
    }
    close(int(text.size()));
    return widest;
}

// The width a title needs on two lines, split where a line may break.
qreal twoLineWidth(const QString &title, const QFontMetricsF &fm)
{
    qreal best = fm.horizontalAdvance(title);
    for (int i = 1; i < title.size(); ++i) {
        const bool may = isCjk(title.at(i - 1)) || isCjk(title.at(i)) || title.at(i - 1).isSpace();
        if (may)
            best = std::min(best, std::max(fm.horizontalAdvance(title.left(i)), fm.horizontalAdvance(title.mid(i))));
    }
    return std::max(best, widestToken(title, fm));
}

// The lines of a text in a column of that inner width: broken between words
// (or Chinese characters) and, only for a word wider than the column, inside it.
QStringList wrapped(const QString &text, const QFont &font, qreal width, QPaintDevice *device)
{
    if (text.isEmpty())
        return { QString() };
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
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

// One font's glyphs for the printout's texts: the font as the paint engine
// takes it, and for the texts that come again on every page (the heading,
// the header lines, the titles) each one's glyphs and advances worked out
// once: a bold font the family lacks is made up glyph by glyph at every
// look-up. The values, mostly different from row to row, are looked up as
// they come.
class GlyphSet
{
public:
    struct Shaped
    {
        QVector<quint32> glyphs;
        QVector<qreal> advances;
        qreal width = 0;
        bool whole = false; // every character has its glyph
    };

    GlyphSet(const QFont &font, qreal pixelSize, bool keep) : m_font(font), m_keep(keep)
    {
        m_raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
        if (m_raw.isValid())
            m_raw.setPixelSize(pixelSize);
    }

    const QFont &font() const { return m_font; }
    const QRawFont &raw() const { return m_raw; }

    const Shaped &shape(const QString &text)
    {
        if (m_keep) {
            auto it = m_shaped.constFind(text);
            if (it != m_shaped.constEnd())
                return *it;
        }
        Shaped &s = m_keep ? m_shaped[text] : m_last;
        s = Shaped();
        if (m_raw.isValid())
            s.glyphs = m_raw.glyphIndexesForString(text);
        s.whole = !s.glyphs.isEmpty();
        for (quint32 g : std::as_const(s.glyphs))
            s.whole = s.whole && g != 0;
        if (s.whole) {
            const QVector<QPointF> advances = m_raw.advancesForGlyphIndexes(s.glyphs);
            s.advances.reserve(advances.size());
            for (const QPointF &a : advances) {
                s.advances.append(a.x());
                s.width += a.x();
            }
        }
        return s;
    }

private:
    QFont m_font;
    bool m_keep;
    QRawFont m_raw;
    QHash<QString, Shaped> m_shaped;
    Shaped m_last;
};

const qreal kSlack = 1.02; // measures scaled to a smaller size, rounded up

// One slice of a row on a page: its lines from first to last (exclusive);
// row -1 is the footer line.
struct Slice
{
    int row;
    int first;
    int last;
};

} // namespace

struct GridPrintout::Layout
{
    int dpi = 0;
    QRect page; // the printable area, at dpi
    QRect paper; // the whole sheet
    double points = kLargestFont;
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
    QStringList cellLines(const Advances &m, int column, const QString &text, const QFont &f,
                          QPaintDevice *on, bool always = false) const
    {
        const qreal inner = widths.at(column) - 2 * pad;
        if ((!always && !wrap.at(column)) || m.horizontalAdvance(text) * scale * kSlack <= inner)
            return { text };
        return wrapped(text, f, inner, on);
    }
};

GridPrintout::GridPrintout() = default;
GridPrintout::~GridPrintout() = default;

void GridPrintout::setSource(DBGridEh *grid)
{
    m_source = gridRows(grid);
    m_layout.reset();
    m_rows.clear();
    m_error.clear();
    m_titles = m_source->titles();
    m_numeric = QVector<bool>(m_titles.size(), false);
    // The rows hold the visible columns with a field, in order; the grid adds
    // the row number (printed first), the formats that put amounts at the
    // right, and the footer line of counts and sums.
    const GridColumns columns = grid->columns();
    QStringList footers;
    m_anyFooter = false;
    int numberColumn = -1;
    int shown = 0;
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn &col = columns.at(c);
        if (!col.visible)
            continue;
        if (col.isRowNumber()) {
            if (numberColumn < 0)
                numberColumn = c;
            continue;
        }
        if (!col.format.isEmpty() && shown < m_numeric.size())
            m_numeric[shown] = true;
        footers.append(grid->showFooter() ? grid->footerText(c) : QString());
        m_anyFooter = m_anyFooter || !footers.last().isEmpty();
        ++shown;
    }
    m_numbered = numberColumn >= 0;
    if (m_numbered) {
        m_titles.prepend(columns.at(numberColumn).title);
        m_numeric.prepend(true);
        footers.prepend(QString());
    }
    m_footers = m_anyFooter ? footers : QStringList();
}

bool GridPrintout::readRows(int count)
{
    if (!m_source)
        return false;
    QVector<ExportCell> cells;
    const int offset = m_numbered ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        if (!m_source->next(cells)) {
            m_error = m_source->error();
            m_source.reset();
            return false;
        }
        QStringList texts;
        texts.reserve(cells.size() + offset);
        if (m_numbered)
            texts.append(QString::number(m_rows.size() + 1));
        for (int k = 0; k < cells.size(); ++k) {
            texts.append(cells.at(k).text);
            if (cells.at(k).numeric && k + offset < m_numeric.size())
                m_numeric[k + offset] = true;
        }
        m_rows.append(texts);
    }
    return true;
}

void GridPrintout::stopReading()
{
    m_source.reset();
}

void GridPrintout::load(DBGridEh *grid)
{
    setSource(grid);
    while (readRows(4096)) { }
}

QStringList GridPrintout::rightLines() const
{
    const QDate d = m_date.isValid() ? m_date : Clock::today();
    return { QStringLiteral(" "), QStringLiteral("打印日期：") + d.toString(QStringLiteral("yyyy-MM-dd")),
             QStringLiteral(" ") };
}

void GridPrintout::beginLayout(QPagedPaintDevice *device)
{
    m_layout = std::make_unique<Layout>();
    Layout &l = *m_layout;
    const int dpi = device->logicalDpiX();
    l.dpi = dpi;
    l.device = device;
    const qreal mm = dpi / 25.4;
    l.page = device->pageLayout().paintRectPixels(dpi);
    l.paper = device->pageLayout().fullRectPixels(dpi);
    const qreal pageWidth = l.page.width();
    const int columns = int(m_titles.size());
    l.pad = mm;

    // Everything is measured once at the largest size; widths shrink with the
    // font (a little slack covers the rounding of smaller sizes).
    l.measured = std::make_unique<Advances>(printFont(kLargestFont), device);
    l.measuredBold = std::make_unique<Advances>(printFont(kLargestFont, true), device);
    const Advances &fm = *l.measured;
    const Advances &bold = *l.measuredBold;
    const qreal em = fm.horizontalAdvance(QChar(0x4E2D));
    QVector<qreal> whole(columns, 0), token(columns, 0), title(columns, 0), titleMin(columns, 0);
    QVector<qreal> widths(columns, 0);
    QVector<bool> breaks(columns, false); // holds text that can go on a second line
    for (int c = 0; c < columns; ++c) {
        auto measure = [&](const QString &text) {
            if (text.isEmpty())
                return;
            const qreal w = fm.horizontalAdvance(text);
            whole[c] = std::max(whole[c], w);
            if (!m_numeric.value(c) && breakable(text)) {
                breaks[c] = true;
                if (w > token[c])
                    token[c] = std::max(token[c], widestToken(text, fm));
            } else {
                token[c] = std::max(token[c], w);
            }
        };
        for (const QStringList &row : std::as_const(m_rows))
            measure(row.value(c));
        measure(m_footers.value(c));
        title[c] = bold.horizontalAdvance(m_titles.at(c));
        titleMin[c] = twoLineWidth(m_titles.at(c), bold.metrics());
    }

    // What each column needs at a font scale: natural (one line everywhere),
    // titles on two lines, values wrapped as well.
    const qreal longestWord = 60 * mm; // a longer word (an address) may break
    auto need = [&](int c, qreal k, int stage) -> qreal {
        qreal w;
        if (stage == 0)
            w = std::max(whole[c], title[c]);
        else if (stage == 1 || !breaks[c])
            w = std::max(whole[c], titleMin[c]);
        else
            w = std::max({ std::min(token[c], longestWord / k), std::min(whole[c], 5 * em), titleMin[c] });
        return w * k * kSlack + 2 * l.pad;
    };
    auto needs = [&](qreal k, int stage) {
        QVector<qreal> out(columns);
        for (int c = 0; c < columns; ++c)
            out[c] = need(c, k, stage);
        return out;
    };
    auto sum = [](const QVector<qreal> &v, const QVector<int> &cols) {
        qreal s = 0;
        for (int c : cols)
            s += v.at(c);
        return s;
    };
    QVector<int> all(columns);
    std::iota(all.begin(), all.end(), 0);

    // The first that fits the page: one line everywhere at a font from the
    // largest to the smallest; then, at the smallest, titles on two lines;
    // then text values wrapped as well; else the columns go on over further
    // pages, every value on one line again.
    bool placed = false;
    for (double points = kLargestFont; points >= kSmallestFont - 0.01 && !placed; points -= 0.5) {
        const QVector<qreal> natural = needs(points / kLargestFont, 0);
        if (sum(natural, all) <= pageWidth) {
            l.points = points;
            widths = natural;
            placed = true;
        }
    }
    l.parts = { all };
    const qreal k = kSmallestFont / kLargestFont;
    const QVector<qreal> natural = needs(k, 0);
    const QVector<qreal> unwrapped = needs(k, 1);
    for (int stage = 1; stage <= 2 && !placed; ++stage) {
        widths = needs(k, stage);
        if (sum(widths, all) <= pageWidth) {
            l.points = kSmallestFont;
            const qreal extra = widen(widths, unwrapped, all, pageWidth - sum(widths, all));
            widen(widths, natural, all, extra);
            placed = true;
        }
    }
    if (!placed) {
        l.points = kSmallestFont;
        widths = natural;
        // Long text keeps to a third of the page, wrapped, beside other
        // columns; a column too wide for a page beside the first one wraps.
        const qreal room = pageWidth - (columns > 1 ? widths.at(0) : 0);
        const QVector<qreal> narrowest = needs(k, 2);
        for (int c = 1; c < columns; ++c) {
            if (breaks.at(c))
                widths[c] = std::min(widths.at(c), std::max(narrowest.at(c), pageWidth / 3));
            widths[c] = std::min(widths.at(c), room);
        }
        l.parts.clear();
        QVector<int> part { 0 };
        for (int c = 1; c < columns; ++c) {
            if (part.size() > 1 && sum(widths, part) + widths.at(c) > pageWidth) {
                l.parts.append(part);
                part = { 0 };
            }
            part.append(c);
        }
        l.parts.append(part);
    }
    // A column narrower than its longest value wraps.
    l.wrap = QVector<bool>(columns, false);
    for (int c = 0; c < columns; ++c) {
        l.wrap[c] = widths.at(c) < whole.at(c) * l.points / kLargestFont * kSlack + 2 * l.pad - 0.01;
        l.anyWrap = l.anyWrap || l.wrap[c];
    }
    l.widths = widths;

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
        l.titleTexts.append(l.cellLines(bold, c, m_titles.at(c), titleFont, device, true));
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
}

bool GridPrintout::layOutRows(int count)
{
    if (!m_layout || m_layout->done)
        return false;
    Layout &l = *m_layout;
    auto place = [&l](int row, int lines) {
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
                l.wrappedCells.insert(Layout::cellKey(row, c), std::move(parts));
            }
        }
        return n;
    };
    const int end = int(std::min<qint64>(m_rows.size(), qint64(l.next) + count));
    for (; l.next < end; ++l.next)
        place(l.next, linesOf(l.next, m_rows.at(l.next)));
    if (l.next < m_rows.size())
        return true;
    if (!m_footers.isEmpty())
        place(-1, linesOf(-1, m_footers));
    l.bands.append(l.band);
    l.band.clear();
    l.done = true;
    l.device = nullptr;
    return false;
}

bool GridPrintout::laidOut() const
{
    return m_layout && m_layout->done;
}

int GridPrintout::pageCount() const
{
    return m_layout ? int(m_layout->bands.size() * m_layout->parts.size()) : 0;
}

QRectF GridPrintout::paperRect() const
{
    return m_layout ? QRectF(m_layout->paper) : QRectF();
}

QRectF GridPrintout::printableRect() const
{
    return m_layout ? QRectF(m_layout->page) : QRectF();
}

int GridPrintout::layoutDpi() const
{
    return m_layout ? m_layout->dpi : 0;
}

namespace {

// The texts of a page drawn as glyph runs, all in one per font: a cell
// each would cost the printer's engine a text object, a page of them most
// of the time a page takes. Text the font lacks a glyph for (or that holds
// a line break) is drawn the ordinary way, with the fonts' fallbacks.
class PageText
{
public:
    PageText(QPainter &p, GlyphSet &glyphs, qreal fontScale) : m_p(p), m_set(glyphs), m_font(glyphs.font())
    {
        // Fonts given in points are resolved at the painter's device.
        m_font.setPointSizeF(m_font.pointSizeF() * fontScale);
    }
    ~PageText() { flush(); }

    void draw(const QRectF &at, int align, const QString &text)
    {
        if (text.isEmpty())
            return;
        const GlyphSet::Shaped &shaped = m_set.shape(text);
        if (!shaped.whole) {
            const QFont before = m_p.font();
            m_p.setFont(m_font);
            m_p.drawText(at, align, text);
            m_p.setFont(before);
            return;
        }
        qreal x = at.left();
        if (align & Qt::AlignRight)
            x = at.right() - shaped.width;
        else if (align & Qt::AlignHCenter)
            x = at.left() + (at.width() - shaped.width) / 2;
        const QRawFont &raw = m_set.raw();
        // Whole device units (a fiftieth of a millimetre at the printer's
        // resolution): the PDF writer spells every glyph's position with
        // all its decimals, and short numbers make the page a third smaller.
        const qreal y = std::round(at.top() + (at.height() - (raw.ascent() + raw.descent())) / 2 + raw.ascent());
        for (int i = 0; i < shaped.glyphs.size(); ++i) {
            m_glyphs.append(shaped.glyphs.at(i));
            m_positions.append(QPointF(std::round(x), y));
            x += shaped.advances.at(i);
        }
    }

    void flush()
    {
        if (m_glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setGlyphIndexes(m_glyphs);
        const QTransform t = m_p.worldTransform();
        if (t.type() == QTransform::TxScale && t.m11() < 1) {
            // A scaled-down page (the preview): a made-up bold drawn through
            // the scale keeps the stroke of its full size and fills the
            // glyphs in, so the glyphs are drawn at their shown size instead,
            // at the same places.
            QRawFont shown = m_set.raw();
            shown.setPixelSize(shown.pixelSize() * t.m11());
            for (QPointF &at : m_positions)
                at = t.map(at);
            run.setRawFont(shown);
            run.setPositions(m_positions);
            m_p.save();
            m_p.resetTransform();
            m_p.drawGlyphRun(QPointF(0, 0), run);
            m_p.restore();
        } else {
            run.setRawFont(m_set.raw());
            run.setPositions(m_positions);
            m_p.drawGlyphRun(QPointF(0, 0), run);
        }
        m_glyphs.clear();
        m_positions.clear();
    }

private:
    QPainter &m_p;
    GlyphSet &m_set;
    QFont m_font;
    QVector<quint32> m_glyphs;
    QVector<QPointF> m_positions;
};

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

int GridPrintout::paint(QPagedPaintDevice *device, const std::function<bool(int)> &keepGoing)
{
    beginLayout(device);
    while (layOutRows(4096)) { }
    return paintPages(device, keepGoing);
}

bool printGridToPdf(DBGridEh *grid, const QString &heading, const QString &path, QString *error)
{
    GridPrintout report;
    report.setHeading(heading);
    report.load(grid);
    if (!report.error().isEmpty()) {
        if (error)
            *error = report.error();
        return false;
    }
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                  QPageLayout::Millimeter));
    pdf.setTitle(heading);
    if (report.paint(&pdf) == 0) {
        if (error)
            *error = QStringLiteral("无法写入文件【%1】").arg(path);
        return false;
    }
    return true;
}
