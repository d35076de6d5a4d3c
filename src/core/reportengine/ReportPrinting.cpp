/*
 * Turns a prepared report into paper, a PDF file, plain text, a web page or a workbook. Paper and
 * PDF share one path: a full-page printer is created, given the report's page layout, then
 * painted, in that order because painting takes the paper size from the device. The text formats
 * start from a page's text items instead, and the web page and the workbook are both built from
 * the same rows of cells. No state is kept between calls.
 */
#include "core/reportengine/ReportPrinting.h"

#include "core/Messages.h"
#include "core/grid/XlsWriter.h"
#include "platform/Printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ReportPrinting {

QString noPrinterText()
{
    return QStringLiteral("没有安装打印机，无法打印！");
}

// Drops the error text, so a module that cannot be loaded looks like an empty printer list;
// print() asks for the error to tell the two apart.
bool hasPrinter()
{
    return !platform::printerNames().isEmpty();
}

QPageLayout pageLayout(const QSizeF &mm)
{
    // QPageSize takes the upright size and the orientation turns it: 297 × 210 mm becomes 210 ×
    // 297 with Landscape. A square page stays Portrait.
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    // ExactMatch keeps an odd label size from being swapped for a standard size close to it.
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

namespace {

// A printer for a report: its margins are part of its pages, which start at
// the paper's corner (a full-page printer) on paper of their size.
platform::PrinterOptions fullPage(platform::PrinterOptions options)
{
    options.fullPage = true;
    return options;
}

// Must run before paint(), which reads the paper size back from the device.
void setupPrinter(platform::Printer &printer, const PreparedReport &report)
{
    printer.device()->setPageLayout(pageLayout(report.pageSize));
}

// Paints pages from..to (1-based, 0 = last) on a set-up printer.
bool paint(platform::Printer &printer, const PreparedReport &report, int from = 1, int to = 0)
{
    QPagedPaintDevice *device = printer.device();
    const int last = report.pageCount();
    // With 5 pages, 2..9 prints 2 to 5, and 0..0 prints 1 to 5.
    from = std::max(1, from);
    to = to <= 0 ? last : std::min(to, last);
    QPainter p;
    if (!p.begin(device))
        return false;
    const QRectF paper = device->pageLayout().fullRectPixels(printer.resolution());
    for (int page = from; page <= to; ++page) {
        // The painter starts on a first page already, so a new one is asked for only between
        // pages; otherwise a blank sheet would lead.
        if (page > from)
            device->newPage();
        ReportPainter::paintPage(p, report, page - 1, QRectF(QPointF(0, 0), paper.size()));
    }
    return p.end();
}

} // namespace

// Fills error on each failure, so it must not be null. An early return leaves the target
// untouched, and tmp deletes its own file as it goes out of scope.
bool toPdf(const PreparedReport &report, const QString &path, QString *error)
{
    const QFileInfo info(path);
    // Write beside the target, then put it in place: a failure leaves the old file.
    QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/.report-XXXXXX.pdf"));
    if (!tmp.open()) {
        *error = tmp.errorString();
        return false;
    }
    // Closing keeps the file and its name, so the printer can write to that path.
    tmp.close();
    {
        // The inner block destroys the printer before the file is read back and renamed below.
        platform::PrinterOptions pdf;
        pdf.pdf = true;
        pdf.outputFileName = tmp.fileName();
        pdf.creator = QStringLiteral("图书馆管理系统");
        platform::Printer printer(fullPage(pdf));
        if (!printer.device()) {
            *error = printer.error();
            return false;
        }
        setupPrinter(printer, report);
        if (!paint(printer, report)) {
            *error = QStringLiteral("无法写入PDF文件");
            return false;
        }
    }
    // The PDF engine does not report a failed write (a full disk): a file
    // that does not end as every PDF ends was not written whole.
    QFile written(tmp.fileName());
    // The marker has 5 characters, so the last 8 bytes hold it together with a line end after it.
    // A file shorter than 8 bytes fails before the seek.
    if (!written.open(QIODevice::ReadOnly) || written.size() < 8 || !written.seek(written.size() - 8)
        || !written.read(8).contains("%%EOF")) {
        *error = QStringLiteral("无法写入“%1”：文件没有写完整（磁盘已满？）").arg(path);
        return false;
    }
    written.close();
    // One step that replaces the old file; on failure it stays.
    std::error_code ec;
    // The rename works in one step because the temporary file lies in the target's folder, and so
    // on the same file system.
    std::filesystem::rename(QFile::encodeName(tmp.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), ec);
    if (ec) {
        *error = QStringLiteral("无法写入“%1”").arg(path);
        return false;
    }
    // The file now lives under the target's name, so tmp has nothing left to remove.
    tmp.setAutoRemove(false);
    return true;
}

// False does not always come with a message: a blank report and a dialog that returns false end
// silently.
bool print(const PreparedReport &report, QWidget *parent)
{
    if (report.isBlank())
        return false;
    QString error;
    const bool printers = !platform::printerNames(&error).isEmpty();
    // Tested before the empty list, since a failed query would otherwise be reported as no printer
    // installed.
    if (!error.isEmpty()) {
        Messages::instance().error(error);
        return false;
    }
    if (!printers) {
        Messages::instance().warning(noPrinterText());
        return false;
    }
    platform::Printer printer(fullPage({}));
    if (!printer.device()) {
        Messages::instance().error(printer.error());
        return false;
    }
    setupPrinter(printer, report);
    if (!printer.printDialog(parent, 1, report.pageCount()))
        return false;
    if (!paint(printer, report, printer.fromPage(), printer.toPage())) {
        Messages::instance().warning(QStringLiteral("打印失败！"));
        return false;
    }
    return true;
}

namespace {

// The texts of a page in reading order, top to bottom, then left to right.
QList<PreparedItem> readingOrder(const PreparedPage &page)
{
    // Pictures, barcodes, lines, frames and charts drop out here, and so from all the text
    // formats.
    QList<PreparedItem> items;
    for (const PreparedItem &i : page.items)
        if (i.kind == ReportView::Kind::Text && !i.text.isEmpty())
            items.append(i);
    std::stable_sort(items.begin(), items.end(), [](const PreparedItem &a, const PreparedItem &b) {
        if (std::abs(a.rect.top() - b.rect.top()) > 1)
            return a.rect.top() < b.rect.top();
        return a.rect.left() < b.rect.left();
    });
    return items;
}

// Takes the page from 0 and shows it from 1. toHtml() recognises page marks by this wording, so
// change both together.
QString pageMark(int page)
{
    return QStringLiteral("—— 第%1页 ——").arg(page + 1);
}

} // namespace

// Puts one item on a line, even where items stand side by side on the page; toLines() is the one
// that groups them. A page without text still gives its mark.
QString toText(const PreparedReport &report)
{
    QString out;
    for (int p = 0; p < report.pageCount(); ++p) {
        out += pageMark(p) + QStringLiteral("\r\n");
        for (const PreparedItem &i : readingOrder(report.pages.at(p)))
            out += i.text + QStringLiteral("\r\n");
    }
    return out;
}

QVector<QStringList> toLines(const PreparedReport &report)
{
    QVector<QStringList> out;
    for (int p = 0; p < report.pageCount(); ++p) {
        out.append({ pageMark(p) });
        bool lineOpen = false;
        double top = 0;
        for (const PreparedItem &i : readingOrder(report.pages.at(p))) {
            // Compares with the item that opened the row, not the one before: tops of 10, 10.8 and
            // 11.5 mm give a row with the first two and a new row for the third.
            if (!lineOpen || std::abs(i.rect.top() - top) > 1) {
                out.append(QStringList());
                top = i.rect.top();
                lineOpen = true;
            }
            out.last().append(i.text);
        }
    }
    return out;
}

QString toHtml(const PreparedReport &report)
{
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>报表</title></head><body>\n");
    // A page mark closes the table before it and opens the next. toLines() starts a page with its
    // mark, so rows always fall inside a table; a report without pages gives an empty body.
    bool inTable = false;
    for (const QStringList &line : toLines(report)) {
        if (line.size() == 1 && line.first().startsWith(QStringLiteral("—— 第"))
            && line.first().endsWith(QStringLiteral("页 ——"))) {
            if (inTable)
                out += QStringLiteral("</table>\n");
            out += QStringLiteral("<h3>%1</h3>\n<table border=\"1\" cellspacing=\"0\">\n")
                       .arg(line.first().toHtmlEscaped());
            inTable = true;
            continue;
        }
        out += QStringLiteral("<tr>");
        for (const QString &cell : line)
            out += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        out += QStringLiteral("</tr>\n");
    }
    if (inTable)
        out += QStringLiteral("</table>\n");
    return out + QStringLiteral("</body></html>\n");
}

bool toXls(const PreparedReport &report, QIODevice *device, QString *error)
{
    XlsWriter xls;
    QVector<ExportCell> cells;
    for (const QStringList &line : toLines(report)) {
        // The vector is reused from row to row, so it must shrink as well as grow: a page mark
        // after a row of four cells leaves one cell.
        cells.resize(line.size());
        for (int c = 0; c < line.size(); ++c)
            cells[c] = { line.at(c), false, 0 };
        xls.addRow(cells);
    }
    return xls.save(device, error);
}

} // namespace ReportPrinting
