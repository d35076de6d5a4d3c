// The Excel import of 10,000 reader rows: reading the workbook (.xls, as our
// export writes it) and storing the rows, on SQLite and, when
// TUSHUGUAN_TEST_PG names a server, on PostgreSQL. Goal: 20,000 rows/s.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "TestDb.h"
#include "core/grid/XlsWriter.h"
#include "sources/excel/ExcelImport.h"

using namespace sources;

namespace {

const int kRows = 10000;

// Writes the workbook and returns its path. The titles are the reader table's own column names,
// and each row gives its cells in the same order.
QString writeSheet(const QString &dir)
{
    XlsWriter writer;
    writer.setTitles({ QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者性别"),
                       QStringLiteral("单位部门"), QStringLiteral("出生日期"), QStringLiteral("押金金额"),
                       QStringLiteral("联系电话"), QStringLiteral("备注信息") });
    for (int i = 1; i <= kRows; ++i) {
        // A cell is its text, a flag and a number; only the deposit sets the flag and carries a
        // value. Birth days run from 01 to 28, so every date is valid: i = 27 gives 28 and i = 28
        // gives 01.
        writer.addRow({ { QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')), false, 0 },
                        { QStringLiteral("读者%1").arg(i), false, 0 },
                        { i % 2 ? QStringLiteral("男") : QStringLiteral("女"), false, 0 },
                        { QStringLiteral("部门%1").arg(i % 50), false, 0 },
                        { QStringLiteral("1990-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), false, 0 },
                        { QString::number(i % 100), true, double(i % 100) },
                        { QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')), false, 0 },
                        { QStringLiteral("备注"), false, 0 } });
    }
    const QString file = dir + QStringLiteral("/readers.xls");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !writer.save(&out))
        qFatal("cannot write the workbook");
    // The QFile is closed as it goes out of scope here, so everything is on disk before run()
    // opens the workbook.
    return file;
}

void run(TestDb::Engine engine)
{
    TestDb t(engine);
    const QString file = writeSheet(t.dir());
    QElapsedTimer timer;
    // Started after the workbook is written, so making the test data is not counted.
    timer.start();
    ExcelSheet sheet;
    QString error;
    if (!readExcelSheet(file, &sheet, &error))
        qFatal("%s", qPrintable(error));
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    const ExcelImportResult r = importExcelRows(t.db(), QStringLiteral("读者资料"), sheet, [](int) {});
    const double importMs = double(timer.nsecsElapsed()) / 1e6;
    // Any failed row ends the program, so no rate is printed for a partial import.
    if (r.failed)
        qFatal("import failed at row %d: %s", r.failedRow, qPrintable(r.error));
    // The goal applies to reading and storing together: 200 ms and 300 ms for 10,000 rows make
    // exactly 20,000 rows/s.
    const double total = readMs + importMs;
    std::printf("[%s] %d rows: read %.0f ms, stored %.0f ms, %.0f rows/s (goal 20000)\n",
                qPrintable(TestDb::engineName(engine)), r.stored, readMs, importMs,
                r.stored / (total / 1000.0));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    run(TestDb::Engine::SQLite);
    if (TestDb::postgresAvailable())
        run(TestDb::Engine::PostgreSQL);
    return 0;
}
