#include "core/grid/GridReport.h"

#include "core/Clock.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/TfrmYulan2.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

void GridReport::load(DBGridEh *grid)
{
    const std::unique_ptr<ExportRows> rows = gridRows(grid);
    load(*rows);
}

void GridReport::load(ExportRows &rows)
{
    m_titles = rows.titles();
    m_widths = rows.widths();
    m_numeric = QVector<bool>(m_titles.size(), false);
    m_rows.clear();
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

int GridReport::paint(QPagedPaintDevice *device, const std::function<bool(int)> &keepGoing) const
{
    QPainter p;
    if (!p.begin(device))
        return 0;
    const QRect page = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const int dpi = device->logicalDpiX();
    const qreal mm = dpi / 25.4;
    const QRect area(0, 0, page.width(), page.height());

    QFont headingFont(QStringLiteral("宋体"));
    headingFont.setBold(true);
    headingFont.setPointSizeF(16);
    QFont small(QStringLiteral("宋体"));
    small.setPointSizeF(9);
    QFont titleFont = small;
    titleFont.setBold(true);

    p.setFont(headingFont);
    const int headingHeight = QFontMetrics(headingFont, device).height();
    p.setFont(small);
    const QFontMetrics fm(small, device);
    const int line = fm.height();
    const int rowHeight = int(line * 1.5);
    const int headerHeight = std::max(headingHeight, line * 3) + int(2 * mm);
    const int footerHeight = line + int(2 * mm);

    // Grid widths are screen pixels at 96 dpi; a table wider than the page
    // is scaled down to fit it.
    QVector<int> widths;
    qreal total = 0;
    for (int w : m_widths)
        total += std::max(w, 20) * dpi / 96.0;
    const qreal scale = total > area.width() ? area.width() / total : 1.0;
    for (int w : m_widths)
        widths.append(int(std::max(w, 20) * dpi / 96.0 * scale));
    int tableWidth = 0;
    for (int w : std::as_const(widths))
        tableWidth += w;

    const int bodyTop = headerHeight + rowHeight;
    const int rowsPerPage = std::max(1, (area.height() - bodyTop - footerHeight) / rowHeight);
    const int pages = std::max(1, int((m_rows.size() + rowsPerPage - 1) / rowsPerPage));
    const QStringList right = rightLines();

    auto drawRow = [&](int y, const QStringList &texts, bool title) {
        int x = 0;
        for (int c = 0; c < widths.size(); ++c) {
            const QRect cell(x, y, widths.at(c), rowHeight);
            if (title)
                p.fillRect(cell, QColor(230, 230, 230));
            p.drawRect(cell);
            const QString text = c < texts.size() ? texts.at(c) : QString();
            const QRect inner = cell.adjusted(int(mm), 0, -int(mm), 0);
            const int align
                = (!title && m_numeric.value(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            p.drawText(inner, align,
                       QFontMetrics(p.font(), device).elidedText(text, Qt::ElideRight, inner.width()));
            x += widths.at(c);
        }
    };

    int painted = 0;
    for (int pageNo = 0; pageNo < pages; ++pageNo) {
        if (pageNo > 0) {
            if (keepGoing && !keepGoing(pageNo))
                break;
            device->newPage();
        }
        p.setPen(Qt::black);
        p.setFont(headingFont);
        p.drawText(QRect(0, 0, area.width(), headerHeight), Qt::AlignHCenter | Qt::AlignVCenter, m_heading);
        p.setFont(small);
        for (int i = 0; i < right.size(); ++i)
            p.drawText(QRect(0, int(mm) + i * line, area.width(), line), Qt::AlignRight | Qt::AlignVCenter,
                       right.at(i));
        p.setFont(titleFont);
        drawRow(headerHeight, m_titles, true);
        p.setFont(small);
        const int first = pageNo * rowsPerPage;
        const int last = std::min<int>(first + rowsPerPage, int(m_rows.size()));
        for (int r = first; r < last; ++r)
            drawRow(bodyTop + (r - first) * rowHeight, m_rows.at(r), false);
        p.drawText(QRect(0, area.height() - footerHeight, std::max(tableWidth, area.width()), footerHeight),
                   Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("第 %1 页 / 共 %2 页").arg(pageNo + 1).arg(pages));
        ++painted;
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
