// Lays out 1,000 book labels (3 × 8 sheets with a Code 128 barcode each) and
// renders them to PDF, the preview's screen painting and the prepared-report file.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include "ReportFixtures.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/ReportLayout.h"
#include "core/reportengine/ReportPrinting.h"

namespace {
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int n = 1000;
    const ReportData rows = ReportFixtures::books(n);
    const ReportTemplate tpl = *BuiltinTemplates::forFile(QStringLiteral("report/bookCode.frf"));

    // Layout: best of five, as it runs on every refresh of the label windows.
    double layoutMs = 1e9;
    PreparedReport report;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        report = ReportLayout::prepare(tpl, rows);
        layoutMs = std::min(layoutMs, ms(t));
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    QElapsedTimer t;
    t.start();
    QString error;
    if (!ReportPrinting::toPdf(report, pdf, &error)) {
        std::printf("PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    const double pdfMs = ms(t);

    // One page painted as the preview paints it (page width on a 1000-pixel view).
    QImage screen(1000, 1414, QImage::Format_RGB32);
    t.restart();
    for (int page = 0; page < report.pageCount(); ++page) {
        screen.fill(Qt::white);
        QPainter p(&screen);
        ReportPainter::paintPage(p, report, page, QRectF(0, 0, 1000, 1414));
    }
    const double screenMs = ms(t) / report.pageCount();

    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    t.restart();
    report.save(&buf);
    const double saveMs = ms(t);

    std::printf("labels: %d on %d pages\n", n, report.pageCount());
    std::printf("layout:            %8.1f ms\n", layoutMs);
    std::printf("render to PDF:     %8.1f ms (%lld KiB)\n", pdfMs, QFileInfo(pdf).size() / 1024);
    std::printf("paint one page:    %8.1f ms (screen, average over the pages)\n", screenMs);
    std::printf("save prepared:     %8.1f ms (%lld KiB)\n", saveMs, qint64(buf.size()) / 1024);
    return 0;
}
