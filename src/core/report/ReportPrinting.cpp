/*
 * Sends a prepared report to a printer, to a PDF file or into plain text. The first two routes
 * share one path: a QPrinter is given the report's paper size by setupPrinter, then paint opens a
 * QPainter on it and draws page after page through ReportPainter. The size has to be set before
 * paint begins, because paint reads the paper rectangle back from the printer. The text route uses
 * no printer and reads the page items directly.
 */
#include "core/report/ReportPrinting.h"

#include "core/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace ReportPrinting {

QString noPrinterText()
{
    return QStringLiteral("没有安装打印机，无法打印！");
}

bool hasPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QPageLayout pageLayout(const QSizeF &mm)
{
    // The size is handed over in portrait form with the orientation kept apart: 297 × 210 becomes
    // 210 × 297 plus Landscape. Passing the wide size together with Landscape would turn it twice.
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void setupPrinter(QPrinter &printer, const PreparedReport &report)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(report.pageSize));
}

bool paint(QPrinter &printer, const PreparedReport &report, int from, int to)
{
    const int last = report.pageCount();
    from = std::max(1, from);
    // Pages count from 1, and a last page of 0 or less means the end of the report. With 5 pages,
    // 2 to 9 becomes 2 to 5, and 0 to 0 becomes 1 to 5.
    to = to <= 0 ? last : std::min(to, last);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    for (int page = from; page <= to; ++page) {
        // Beginning the painter already opens the first sheet, so a new one is needed only from
        // the second page on.
        if (page > from)
            printer.newPage();
        ReportPainter::paintPage(p, report, page - 1, QRectF(QPointF(0, 0), paper.size()));
    }
    return p.end();
}

bool toPdf(const PreparedReport &report, const QString &path, QString *error)
{
    const QFileInfo info(path);
    // Write beside the target, then put it in place: a failure leaves the old file.
    QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/.report-XXXXXX.pdf"));
    if (!tmp.open()) {
        *error = tmp.errorString();
        return false;
    }
    // Only the name is needed from here on; the printer opens the file itself.
    tmp.close();
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tmp.fileName());
        printer.setCreator(QStringLiteral("图书馆管理系统"));
        setupPrinter(printer, report);
        if (!paint(printer, report)) {
            *error = QStringLiteral("无法写入PDF文件");
            return false;
        }
    }
    // QFile::rename does not replace an existing file, so the target has to go first.
    QFile::remove(path);
    if (!QFile::rename(tmp.fileName(), path)) {
        *error = QStringLiteral("无法写入“%1”").arg(path);
        return false;
    }
    // The file now lives under its final name. On the failure paths above, auto-removal stays on
    // and deletes the temporary file.
    tmp.setAutoRemove(false);
    return true;
}

bool print(const PreparedReport &report, QWidget *parent)
{
    if (report.isBlank())
        return false;
    if (!hasPrinter()) {
        Messages::instance().warning(noPrinterText());
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, report);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // These values mean the whole report to paint; they change only when the user picked a page
    // range in the dialog.
    int from = 1, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    if (!paint(printer, report, from, to)) {
        Messages::instance().warning(QStringLiteral("打印失败！"));
        return false;
    }
    return true;
}

QString toText(const PreparedReport &report)
{
    QString out;
    for (int p = 0; p < report.pageCount(); ++p) {
        out += QStringLiteral("—— 第%1页 ——\r\n").arg(p + 1);
        // Sorting works on a copy, so the report keeps its own item order.
        QList<PreparedItem> items = report.pages.at(p).items;
        std::stable_sort(items.begin(), items.end(), [](const PreparedItem &a, const PreparedItem &b) {
            if (std::abs(a.rect.top() - b.rect.top()) > 1)
                return a.rect.top() < b.rect.top();
            return a.rect.left() < b.rect.left();
        });
        for (const PreparedItem &i : items)
            if (i.kind == ReportView::Kind::Text && !i.text.isEmpty())
                out += i.text + QStringLiteral("\r\n");
    }
    return out;
}

} // namespace ReportPrinting
