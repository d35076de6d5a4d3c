#include "core/grid/GridReport.h"

#include "core/Clock.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/TfrmYulan2.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace {

const QString kFamily = QStringLiteral("宋体");

QFont printFont(double points, bool bold = false)
{
    QFont f(kFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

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

// The widest piece a line break must not split: a run of letters, digits and
// signs (a number, a date, an ISBN); a Chinese character stands alone.
qreal widestToken(const QString &text, const QFontMetricsF &fm)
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

struct GridReport::Layout
{
    double points = kLargestFont;
    qreal scale = 1; // of the measures taken at the largest size
    QVector<qreal> widths;
    QVector<bool> wrap;
    QVector<QVector<int>> parts; // the columns of each page across
    QVector<QVector<Slice>> bands; // the rows of each page down
    QVector<int> lines; // per row, then the footer last
    int titleLines = 1;
    qreal line = 0;
    qreal pad = 0; // inside a cell, left and right
    qreal rowPad = 0; // above and below the lines
    qreal headerHeight = 0;
    qreal footerHeight = 0;
};

// The lines of a cell as laid out and as painted: one when the text fits (or
// its column never wraps), else the wrapped lines.
QStringList GridReport::cellLines(const Layout &l, const QFontMetricsF &measured, int column, const QString &text,
                                  const QFont &font, QPaintDevice *device)
{
    const qreal inner = l.widths.at(column) - 2 * l.pad;
    if (!l.wrap.at(column) || measured.horizontalAdvance(text) * l.scale * kSlack <= inner)
        return { text };
    return wrapped(text, font, inner, device);
}

void GridReport::load(DBGridEh *grid)
{
    const std::unique_ptr<ExportRows> rows = gridRows(grid);
    load(*rows);
    // The rows hold the visible columns with a field, in order; the grid adds
    // the row number (printed first), the formats that put amounts at the
    // right, and the footer line of counts and sums.
    const GridColumns columns = grid->columns();
    QStringList footers;
    bool anyFooter = false;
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
        anyFooter = anyFooter || !footers.last().isEmpty();
        ++shown;
    }
    if (numberColumn >= 0) {
        m_titles.prepend(columns.at(numberColumn).title);
        m_numeric.prepend(true);
        for (int r = 0; r < m_rows.size(); ++r)
            m_rows[r].prepend(QString::number(r + 1));
        footers.prepend(QString());
    }
    m_footers = anyFooter ? footers : QStringList();
}

void GridReport::load(ExportRows &rows)
{
    m_titles = rows.titles();
    m_numeric = QVector<bool>(m_titles.size(), false);
    m_rows.clear();
    m_footers.clear();
    QVector<ExportCell> cells;
    while (rows.next(cells)) {
        QStringList texts;
        texts.reserve(cells.size());
        for (int i = 0; i < cells.size(); ++i) {
            texts.append(cells.at(i).text);
            if (cells.at(i).numeric && i < m_numeric.size())
                m_numeric[i] = true;
        }
        m_rows.append(texts);
    }
    m_error = rows.error();
}

QStringList GridReport::rightLines() const
{
    const QDate d = m_date.isValid() ? m_date : Clock::today();
    return { QStringLiteral(" "), QStringLiteral("打印日期：") + d.toString(QStringLiteral("yyyy-MM-dd")),
             QStringLiteral(" ") };
}

GridReport::Layout GridReport::layOut(QPagedPaintDevice *device) const
{
    Layout l;
    const int dpi = device->logicalDpiX();
    const qreal mm = dpi / 25.4;
    const QRect page = device->pageLayout().paintRectPixels(dpi);
    const qreal pageWidth = page.width();
    const int columns = int(m_titles.size());
    l.pad = mm;

    // Everything is measured once at the largest size; widths shrink with the
    // font (a little slack covers the rounding of smaller sizes).
    const QFontMetricsF fm(printFont(kLargestFont), device);
    const QFontMetricsF bold(printFont(kLargestFont, true), device);
    const qreal em = fm.horizontalAdvance(QChar(0x4E2D));
    QVector<qreal> whole(columns, 0), token(columns, 0), title(columns, 0), titleMin(columns, 0);
    QVector<qreal> widths(columns, 0);
    QVector<bool> breaks(columns, false); // holds text that can go on a second line
    for (int c = 0; c < columns; ++c) {
        QHash<QString, qreal> seen;
        auto measure = [&](const QString &text) {
            if (text.isEmpty() || seen.contains(text))
                return;
            const qreal w = fm.horizontalAdvance(text);
            seen.insert(text, w);
            whole[c] = std::max(whole[c], w);
            if (!m_numeric.value(c) && breakable(text)) {
                breaks[c] = true;
                if (w > token[c])
                    token[c] = std::max(token[c], widestToken(text, fm));
            } else {
                token[c] = std::max(token[c], w);
            }
        };
        for (const QStringList &row : m_rows)
            measure(row.value(c));
        measure(m_footers.value(c));
        title[c] = bold.horizontalAdvance(m_titles.at(c));
        titleMin[c] = twoLineWidth(m_titles.at(c), bold);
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
    for (int c = 0; c < columns; ++c)
        l.wrap[c] = widths.at(c) < whole.at(c) * l.points / kLargestFont * kSlack + 2 * l.pad - 0.01;
    l.widths = widths;

    // Heights: the lines of every cell at the widths chosen.
    const QFont font = printFont(l.points);
    const QFont titleFont = printFont(l.points, true);
    const QFontMetricsF small(font, device);
    l.line = small.height();
    l.rowPad = l.line / 4;
    l.scale = l.points / kLargestFont;
    // Titles may wrap in any column.
    Layout titles = l;
    titles.wrap.fill(true);
    l.titleLines = 1;
    for (int c = 0; c < columns; ++c)
        l.titleLines
            = std::max<int>(l.titleLines, int(cellLines(titles, bold, c, m_titles.at(c), titleFont, device).size()));
    l.lines.reserve(m_rows.size() + 1);
    for (const QStringList &row : m_rows) {
        int n = 1;
        for (int c = 0; c < columns; ++c)
            n = std::max(n, int(cellLines(l, fm, c, row.value(c), font, device).size()));
        l.lines.append(n);
    }
    int footerLines = 1;
    for (int c = 0; c < m_footers.size(); ++c)
        footerLines = std::max(footerLines, int(cellLines(l, fm, c, m_footers.at(c), font, device).size()));
    l.lines.append(footerLines);

    const QFontMetricsF headerMetrics(printFont(kLargestFont), device);
    l.headerHeight = std::max(QFontMetricsF(printFont(16, true), device).height(), headerMetrics.height() * 3)
        + 2 * mm;
    l.footerHeight = headerMetrics.height() + 2 * mm;

    // Pages down: as many rows as fit below the titles; a row taller than a
    // page goes on at the top of the next.
    const qreal titleHeight = l.titleLines * l.line + 2 * l.rowPad;
    const qreal room = page.height() - l.headerHeight - titleHeight - l.footerHeight;
    const int perPage = std::max(1, int((room - 2 * l.rowPad) / l.line));
    QVector<Slice> band;
    qreal used = 0;
    auto place = [&](int row, int count) {
        for (int first = 0; first < count;) {
            int take = std::min(count - first, perPage);
            const qreal height = take * l.line + 2 * l.rowPad;
            if (!band.isEmpty() && used + height > room) {
                // Start a new page; a row split anyway fills the page first.
                const int fits = int((room - used - 2 * l.rowPad) / l.line);
                if (count > perPage && fits > 0) {
                    take = fits;
                } else {
                    l.bands.append(band);
                    band.clear();
                    used = 0;
                    continue;
                }
            }
            band.append({ row, first, first + take });
            used += take * l.line + 2 * l.rowPad;
            first += take;
        }
    };
    for (int r = 0; r < m_rows.size(); ++r)
        place(r, l.lines.at(r));
    if (!m_footers.isEmpty())
        place(-1, l.lines.last());
    l.bands.append(band);
    return l;
}

int GridReport::paint(QPagedPaintDevice *device, const std::function<bool(int)> &keepGoing) const
{
    const Layout l = layOut(device);
    QPainter p;
    if (!p.begin(device))
        return 0;
    const int dpi = device->logicalDpiX();
    const qreal mm = dpi / 25.4;
    const QRect page = device->pageLayout().paintRectPixels(dpi);
    const QRectF area(0, 0, page.width(), page.height());
    const QFont headingFont = printFont(16, true);
    const QFont headerFont = printFont(kLargestFont);
    const QFont font = printFont(l.points);
    const QFont titleFont = printFont(l.points, true);
    const qreal headerLine = QFontMetricsF(headerFont, device).height();
    const QStringList right = rightLines();
    const int pages = int(l.bands.size() * l.parts.size());
    const qreal titleHeight = l.titleLines * l.line + 2 * l.rowPad;

    const QFontMetricsF measured(printFont(kLargestFont), device);
    const QFontMetricsF measuredBold(printFont(kLargestFont, true), device);
    Layout titles = l;
    titles.wrap.fill(true);

    // One cell: its lines from first to last, top-aligned.
    auto drawCell = [&](const QRectF &cell, int c, const QString &text, int first, int last, bool numeric) {
        const QStringList lines = cellLines(l, measured, c, text, font, device);
        const int align = (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        for (int i = first; i < last && i < lines.size(); ++i) {
            const QRectF at(cell.left() + l.pad, cell.top() + l.rowPad + (i - first) * l.line,
                            cell.width() - 2 * l.pad, l.line);
            p.drawText(at, align, lines.at(i));
        }
    };

    int painted = 0;
    for (int band = 0; band < l.bands.size(); ++band) {
        for (int part = 0; part < l.parts.size(); ++part) {
            const int pageNo = band * int(l.parts.size()) + part;
            if (pageNo > 0) {
                if (keepGoing && !keepGoing(pageNo)) {
                    p.end();
                    return painted;
                }
                device->newPage();
            }
            const QVector<int> &cols = l.parts.at(part);
            p.setPen(Qt::black);
            p.setFont(headingFont);
            p.drawText(QRectF(0, 0, area.width(), l.headerHeight), Qt::AlignHCenter | Qt::AlignVCenter, m_heading);
            p.setFont(headerFont);
            for (int i = 0; i < right.size(); ++i)
                p.drawText(QRectF(0, mm + i * headerLine, area.width(), headerLine), Qt::AlignRight | Qt::AlignVCenter,
                           right.at(i));

            qreal x = 0;
            p.setFont(titleFont);
            for (int c : cols) {
                const QRectF cell(x, l.headerHeight, l.widths.at(c), titleHeight);
                p.fillRect(cell, QColor(230, 230, 230));
                p.drawRect(cell);
                const QStringList lines = cellLines(titles, measuredBold, c, m_titles.at(c), titleFont, device);
                const qreal top = cell.top() + (titleHeight - lines.size() * l.line) / 2;
                for (int i = 0; i < lines.size(); ++i)
                    p.drawText(QRectF(cell.left() + l.pad, top + i * l.line, cell.width() - 2 * l.pad, l.line),
                               Qt::AlignHCenter | Qt::AlignVCenter, lines.at(i));
                x += l.widths.at(c);
            }

            p.setFont(font);
            qreal y = l.headerHeight + titleHeight;
            for (const Slice &s : l.bands.at(band)) {
                const qreal height = (s.last - s.first) * l.line + 2 * l.rowPad;
                const bool footer = s.row < 0;
                x = 0;
                for (int c : cols) {
                    const QRectF cell(x, y, l.widths.at(c), height);
                    if (footer)
                        p.fillRect(cell, QColor(240, 240, 240));
                    p.drawRect(cell);
                    const QString text = footer ? m_footers.value(c) : m_rows.at(s.row).value(c);
                    drawCell(cell, c, text, s.first, s.last, m_numeric.value(c));
                    x += l.widths.at(c);
                }
                y += height;
            }
            p.drawText(QRectF(0, area.height() - l.footerHeight, area.width(), l.footerHeight),
                       Qt::AlignHCenter | Qt::AlignBottom,
                       QStringLiteral("第 %1 页 / 共 %2 页").arg(pageNo + 1).arg(pages));
            ++painted;
        }
    }
    p.end();
    return painted;
}

bool printGridToPdf(DBGridEh *grid, const QString &heading, const QString &path, QString *error)
{
    GridReport report;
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

void PrintGridReport(DBGridEh *grid, const QString &heading)
{
    auto preview = std::make_unique<TfrmYulan2>();
    preview->setReport(grid, heading);
    preview->exec();
}
