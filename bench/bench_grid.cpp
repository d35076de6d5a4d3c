// The list grid on a 100,000-row book table (times TSG_BENCH_SCALE): first
// page shown, a title click's first page, and exporting every row to each
// format. SQLite always, PostgreSQL too when TUSHUGUAN_TEST_PG names a server.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchScale.h"
#include "TestDb.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridPrintout.h"

namespace {

const int kRows = 100000 * benchScale();

// Creates the table as well as its rows, so the database must not have one of this name yet.
void createBooks(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    const QString t = d.textType(200);
    Db::exec(db,
             QStringLiteral(
                 "CREATE TABLE \"书籍资料\" (\"ID\" %1, \"书籍编号\" %2, \"书籍名称\" %2, \"标准ISBN\" %2, "
                 "\"作者信息\" %2, \"书籍价格\" %3, \"中图分类\" %2, \"分类名称\" %2, \"出版社名\" %2, "
                 "\"出版地点\" %2, \"出版日期\" %2, \"藏书总量\" %4, \"馆内剩余\" %4, \"在馆状态\" %2, "
                 "\"入库时间\" %5, \"备注信息\" %2, \"选中\" %6)")
                 .arg(d.autoNumberPrimaryKey(), t, d.numberType(), d.integerType(), d.dateType(),
                      d.booleanType()));
    // PostgreSQL's lpad() cuts longer text down to the given length, so a fixed 6 would turn row
    // 1,234,567 into B123456. Taking the greater length keeps the numbers distinct at larger
    // scales, as printf does on SQLite.
    const QString number = d.isSqlite() ? QStringLiteral("printf('B%06d', i)")
                                        : QStringLiteral("'B' || lpad(i::text, greatest(6, length(i::text)), '0')");
    // Spreads the dates over 1,000 days: i = 999 gives 2022-09-26 and i = 1000 is back at
    // 2020-01-01. SQLite needs the offset as text, while PostgreSQL adds an integer to a date.
    const QString day = d.isSqlite() ? QStringLiteral("date('2020-01-01', '+' || (i % 1000) || ' days')")
                                     : QStringLiteral("date '2020-01-01' + (i % 1000)");
    // The row count is filled in first and the other three markers in one arg() call, which does
    // not scan inserted text again, so the %06d inside number is left as it is.
    Db::exec(
        db,
        QStringLiteral(
            "INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"标准ISBN\", \"作者信息\", \"书籍价格\", "
            "\"中图分类\", \"分类名称\", \"出版社名\", \"出版地点\", \"出版日期\", \"藏书总量\", "
            "\"馆内剩余\", \"在馆状态\", \"入库时间\", \"备注信息\", \"选中\") "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT %2, '计算机程序设计第' || i || '卷', '978711' || (1000000 + i), '作者' || (i % 977), "
            "(i % 300) + 0.8, 'TP31' || (i % 9), '程序设计', '清华大学出版社', '北京', '2019', 3, i % 4, "
            "CASE WHEN i % 7 = 0 THEN '借出' ELSE '在馆' END, %3, '', %4 FROM n")
            .arg(kRows)
            .arg(number, day, d.boolLiteral(false)));
}

GridColumns bookColumns()
{
    GridColumns c { GridColumn::rowNumber() };
    for (const char *f :
         { "书籍编号", "书籍名称", "标准ISBN", "作者信息", "书籍价格", "中图分类", "分类名称", "出版社名",
           "出版地点", "出版日期", "藏书总量", "馆内剩余", "在馆状态", "入库时间" })
        c.append(GridColumn::of(QString::fromUtf8(f)));
    // The row number column is index 0, so the fields start at 1: 2 is the title and 5 the price.
    // The title clicks in run() use the same indexes and must change with this list.
    c[2].footer = GridColumn::Footer::Count;
    c[5].footer = GridColumn::Footer::Sum;
    c[5].format = QStringLiteral("￥,0.00");
    return c;
}

// Does not restart the clock, so a caller has to do so before each new figure; without it the
// readings add up.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The printout: every row read, laid out and painted, as the preview's
// "打印" to a PDF file does it.
void printout(DBGridEh &grid, const QTemporaryDir &dir, const QString &keep)
{
    QElapsedTimer timer;
    timer.start();
    GridPrintout report;
    report.load(&grid);
    const double read = ms(timer);
    // Without a given path the PDF goes into the temporary folder and is deleted with it.
    const QString pdf = keep.isEmpty() ? dir.filePath(QStringLiteral("books.pdf")) : keep;
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    report.setHeading(QStringLiteral("书籍资料报表"));
    const int pages = report.paint(&writer);
    // Counted from the start of the load, so it includes the reading time printed beside it.
    const double total = ms(timer);
    // max() avoids a division by zero when no page was painted.
    std::printf("printout of %d rows to PDF: %d pages in %.0f ms (rows read in %.0f ms), %.2f ms a page "
                "(target <= 2 ms), %.1f MB\n",
                report.rowCount(), pages, total, read, total / std::max(1, pages),
                QFileInfo(pdf).size() / 1048576.0);
}

// Takes the grid through its steps in a fixed order, reopening the query where a step needs only
// the first rows loaded. With printOnly set, it makes the printout and leaves before anything is
// shown.
void run(TestDb::Engine engine, bool printOnly, const QString &keep)
{
    TestDb t(engine, false);
    QElapsedTimer timer;
    timer.start();
    createBooks(t.db());
    std::printf("\n[%s] %d rows generated in %.0f ms\n", qPrintable(TestDb::engineName(engine)), kRows,
                ms(timer));

    // Declared after the database, so it is destroyed first and never outlives the connection it
    // reads from.
    DBGridEh grid;
    grid.resize(1200, 700);
    grid.setDesignedColumns(bookColumns());
    QTemporaryDir dir;
    if (printOnly) {
        grid.open(t.db(), QStringLiteral("SELECT * FROM \"书籍资料\" ORDER BY \"ID\""));
        printout(grid, dir, keep);
        return;
    }
    timer.restart();
    grid.open(t.db(), QStringLiteral("SELECT * FROM \"书籍资料\" ORDER BY \"ID\""));
    grid.show();
    // show() only queues the painting; handling the events here brings it into the measured time.
    QApplication::processEvents();
    std::printf("first page shown (query, footers over all rows, paint): %.1f ms, %d rows loaded of %lld\n",
                ms(timer), grid.loadedRows(), static_cast<long long>(grid.totalRows()));

    timer.restart();
    grid.DBGridEh1TitleClick(2); // 书籍名称, pinyin order
    QApplication::processEvents();
    std::printf("sort by title, the first page (%d rows) shown: %.1f ms\n", grid.loadedRows(), ms(timer));
    {
        // A read-only window's grid: the first page from the top rows alone,
        // the whole sorted result held behind it.
        DBGridEh query;
        query.resize(1200, 700);
        query.setDesignedColumns(bookColumns());
        // Set before open(), so that the first query already runs in this mode.
        query.setFootersInBackground(true);
        query.open(t.db(), QStringLiteral("SELECT * FROM \"书籍资料\" ORDER BY \"ID\""));
        query.show();
        QApplication::processEvents();
        // The opening and first painting of this second grid are left out; only the title click
        // and its repaint are compared with the figure above.
        timer.restart();
        query.DBGridEh1TitleClick(2);
        QApplication::processEvents();
        std::printf("the same in the background mode, the first page shown: %.1f ms\n", ms(timer));
    }

    // Fetched from an offset chunk after chunk, as the view scrolls on.
    grid.open(t.db(), QStringLiteral("SELECT * FROM \"书籍资料\" ORDER BY \"ID\""));
    // Restarted after open(), so the figure covers the remaining rows and not the first ones.
    timer.restart();
    grid.queryModel()->fetchAll();
    std::printf("fetch every row into the grid: %.0f ms\n", ms(timer));
    // Every row loaded, a sort still runs over the whole result in the
    // database and shows it from its first page again.
    timer.restart();
    grid.DBGridEh1TitleClick(2);
    std::printf("with every row loaded, sort by title: %.0f ms\n", ms(timer));
    timer.restart();
    // The previous sort has put the grid back to its first page, which is the state the label
    // names. Events are not processed here, so queued painting is not in the figure.
    grid.DBGridEh1TitleClick(5);
    std::printf("with the first page loaded, sort by price: %.0f ms\n", ms(timer));

    // Exports run from a grid that holds only its first rows.
    grid.open(t.db(), QStringLiteral("SELECT * FROM \"书籍资料\" ORDER BY \"ID\""));
    for (ExportKind kind : { ExportKind::Excel, ExportKind::Word, ExportKind::Text, ExportKind::Web }) {
        const QString path = dir.filePath(QStringLiteral("books") + GridExport::kindOf(kind).extension);
        timer.restart();
        // Made anew for each format and after the restart, so every figure includes reading the
        // rows and no export starts from a source already used up.
        auto rows = gridRows(&grid);
        QString error;
        const qint64 n = GridExport::writeFile(kind, *rows, path, &error);
        // An error is added to the line and the next format still runs. The temporary strings
        // behind qPrintable() live until the end of this statement, so they may be passed straight
        // to printf.
        std::printf("export %lld rows to %s: %.0f ms%s, %.1f MB%s\n", static_cast<long long>(n),
                    qPrintable(GridExport::kindOf(kind).extension), ms(timer),
                    kind == ExportKind::Excel ? " (target <= 1000 ms)" : "",
                    QFileInfo(path).size() / 1048576.0,
                    error.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + error + QLatin1Char(')')));
    }

    printout(grid, dir, keep);
}

} // namespace

int main(int argc, char *argv[])
{
    // Applies only when the variable is unset, so a caller can still choose a real display. It has
    // to come before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // --print [FILE]: only the printout, for profiling it; the PDF is kept in FILE
    const QStringList args = app.arguments();
    // Index 0 is the program's own name and -1 means not found, so above 0 means the option was
    // given. With nothing after it, value() returns an empty string and the PDF goes to the
    // temporary folder.
    const qsizetype print = args.indexOf(QStringLiteral("--print"));
    const QString keep = print > 0 ? args.value(print + 1) : QString();
    run(TestDb::Engine::SQLite, print > 0, keep);
    if (TestDb::postgresAvailable())
        run(TestDb::Engine::PostgreSQL, print > 0, keep);
    return 0;
}
