/*
 * Turns a grid's visible columns and rows into plain texts, has them laid out for a device and
 * paints the pages. The order is setSource(), readRows() until it returns false, beginLayout(),
 * layOutRows() until false, then painting; load() and paint() run these batches to the end. The
 * layout refers to rows of m_table by index, so the table must stay as measured until painting is
 * done.
 */
#include "core/grid/GridPrintout.h"

#include "core/Clock.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridPrintPages.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

GridPrintout::GridPrintout() = default;
GridPrintout::~GridPrintout() = default;

void GridPrintout::setSource(DBGridEh *grid)
{
    m_source = gridRows(grid);
    m_layout.reset();
    m_table.rows.clear();
    m_error.clear();
    m_table.titles = m_source->titles();
    m_table.numeric = QVector<bool>(m_table.titles.size(), false);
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
        // `shown` counts the printed fields without the row number, which is put in front
        // afterwards: row number, name, amount with a format gives {false, true}, then {true,
        // false, true}.
        if (!col.format.isEmpty() && shown < m_table.numeric.size())
            m_table.numeric[shown] = true;
        footers.append(grid->showFooter() ? grid->footerText(c) : QString());
        m_anyFooter = m_anyFooter || !footers.last().isEmpty();
        ++shown;
    }
    m_numbered = numberColumn >= 0;
    if (m_numbered) {
        m_table.titles.prepend(columns.at(numberColumn).title);
        m_table.numeric.prepend(true);
        footers.prepend(QString());
    }
    // No footer text at all leaves the list empty, and place() then adds no footer line.
    m_table.footers = m_anyFooter ? footers : QStringList();
}

// False means the end or a failure, told apart by m_error. The end shows only when a further row
// is asked for, so 8192 rows in batches of 4096 take a third call.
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
            texts.append(QString::number(m_table.rows.size() + 1));
        for (int k = 0; k < cells.size(); ++k) {
            texts.append(cells.at(k).text);
            // One numeric cell puts its whole column at the right, earlier rows too, so reading
            // has to end before beginLayout() takes its measures.
            if (cells.at(k).numeric && k + offset < m_table.numeric.size())
                m_table.numeric[k + offset] = true;
        }
        m_table.rows.append(texts);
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
    // The blanks above and below keep the date on the middle one of three header lines.
    return { QStringLiteral(" "), QStringLiteral("打印日期：") + d.toString(QStringLiteral("yyyy-MM-dd")),
             QStringLiteral(" ") };
}

void GridPrintout::beginLayout(QPagedPaintDevice *device)
{
    m_layout = GridPrintLayout::begin(device, m_table);
}

bool GridPrintout::layOutRows(int count)
{
    // False also when no layout was begun; laidOut() tells that from a finished one.
    return m_layout && m_layout->place(m_table, count);
}

bool GridPrintout::laidOut() const
{
    return m_layout && m_layout->done;
}

int GridPrintout::pageCount() const
{
    return m_layout ? m_layout->pageCount() : 0;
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

void GridPrintout::paintPage(QPainter &p, int page) const
{
    if (m_layout && page >= 0 && page < pageCount())
        GridPrintPages::paintPage(p, *m_layout, m_table, m_heading, rightLines(), page);
}

int GridPrintout::paintPages(QPagedPaintDevice *device, const std::function<bool(int)> &keepGoing) const
{
    const GridPrintPages::HeapKeptWhilePrinting heap;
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
            // Asked before newPage(), so stopping leaves no empty page at the end.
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
    // Rows read before a failure stay in the table, so this check keeps a cut-off printout from
    // being written.
    if (!report.error().isEmpty()) {
        if (error)
            *error = report.error();
        return false;
    }
    QPdfWriter pdf(path);
    // beginLayout() takes resolution and page area from the device, so both are set before
    // paint().
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                  QPageLayout::Millimeter));
    pdf.setTitle(heading);
    // Even a table without rows lays out to one page, so 0 here means the painter could not start
    // on the file.
    if (report.paint(&pdf) == 0) {
        if (error)
            *error = QStringLiteral("无法写入文件【%1】").arg(path);
        return false;
    }
    return true;
}
