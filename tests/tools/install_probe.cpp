// Run by tst_install from the bin folder of an installed tree: uses the
// modules the way the program does there, then says which module files the
// process loaded.
//   tsg_install_probe SHEET URL OUTFILE (and OUTFILE.pdf)

#include "platform/InstallTree.h"
#include "platform/Printer.h"
#include "platform/UrlDownload.h"
#include "platform/VideoCapture.h"
#include "sources/z3950/Z3950Client.h"
#include "reports/statistics/StatCharts.h"
#include "sources/excel/ExcelSheet.h"

#include <QApplication>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSet>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QString &line)
{
    // The text goes out as UTF-8 whatever the locale is. The temporary byte array lives until the
    // whole statement ends, so fputs reads memory that still exists.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

// Ignores progress and records and never asks for a stop, so a search given this object ends by
// its own result.
class NoEvents : public sources::Z3950Events
{
public:
    void searched(std::size_t) override { }
    void fetching(std::size_t, std::size_t) override { }
    void record(const QByteArray &) override { }
    bool stopped() override { return false; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // Three arguments after the program's name. Exit code 2 means a wrong call, 1 means that the
    // list of mapped files could not be read.
    if (args.size() != 4)
        return 2;
    say(QStringLiteral("installed %1").arg(int(platform::InstallTree::isInstalled())));

    sources::ExcelSheet sheet;
    QString error;
    // A failure is printed and the run goes on, so one bad module does not hide what the others
    // do.
    if (sources::readExcelSheet(args.at(1), &sheet, &error))
        say(QStringLiteral("excel %1 %2").arg(sheet.cell(0, 0), sheet.cell(1, 1)));
    else
        say(QStringLiteral("excel failed: ") + error);

    QWidget window;
    QWidget *chart = reports::makeChartView(&window, "Chart1");
    reports::setPie(chart, QStringLiteral("借阅"), { { QStringLiteral("甲"), 2.0 }, { QStringLiteral("乙"), 3.0 } });
    // Read back from the chart itself, not from the values passed in: the pie above gives "chart
    // 借阅 甲,乙".
    for (const reports::ChartSeriesContent &series : reports::chartContent(chart))
        say(QStringLiteral("chart %1 %2").arg(series.name, series.labels.join(QLatin1Char(','))));

    const platform::DownloadResult got = platform::downloadUrlToFile(QUrl(args.at(2)), args.at(3));
    say(QStringLiteral("download %1").arg(int(got)));

    say(QStringLiteral("camera %1").arg(platform::VideoCapture::create() ? 1 : 0));

    platform::PrinterOptions pdf;
    pdf.pdf = true;
    pdf.outputFileName = args.at(3) + QStringLiteral(".pdf");
    platform::Printer printer(pdf);
    QPainter painter;
    // A null device skips begin(), and the line below then reports 0 with the printer's error.
    bool printed = printer.device() && painter.begin(printer.device());
    if (printed) {
        painter.drawText(QPointF(100, 100), QStringLiteral("打印"));
        printed = painter.end();
    }
    say(QStringLiteral("print %1 %2").arg(int(printed)).arg(printer.error()));

    // Nothing listens on port 1: the module connects and fails there.
    NoEvents events;
    QString moduleError;
    const sources::Z3950Result z
        = sources::z3950Search({ "127.0.0.1", 1, {}, "@attr 1=7 x" }, 1, events, &moduleError);
    // tst_install expects "z3950 1 " with nothing after the last space: the connection fails, but
    // moduleError stays empty.
    say(QStringLiteral("z3950 %1 %2").arg(int(z.failedAt)).arg(moduleError));

    // Read last, because the calls above are what bring the modules into the process.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 1;
    QSet<QString> seen;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The first slash in a line starts the file's path; anonymous mappings have none. A
        // library is mapped in several pieces, so its path comes up more than once and is printed
        // once.
        const int at = line.indexOf('/');
        if (at < 0 || !line.contains("/libtsg_"))
            continue;
        const QString path = QString::fromUtf8(line.mid(at));
        if (!seen.contains(path)) {
            seen.insert(path);
            say(QStringLiteral("loaded ") + path);
        }
    }
    return 0;
}
