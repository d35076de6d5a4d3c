/*
 * Lays out report templates with sample rows, prints them to PDF, turns the pages into images and
 * checks the result by ink, decoded barcodes and page texts. One data-driven test takes the
 * template files and fills them from rows; the other takes the window layouts and fills them from
 * hooks, with no rows at all. Both send their output through render() and also prepare the report
 * in memory, where texts and pictures can be read directly. They depend on initTestCase() for the
 * output folder, the fixed clock and the home folder that template files are loaded from.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ReportFixtures.h"
#include "core/Clock.h"
#include "core/Home.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/ReportEngine.h"
#include "core/reportengine/TemplateStore.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>

// Renders every shipped template and every window layout to PDF and PNG
// (kept under the build folder's report-renders/ for a person to look at)
// and checks what can be checked by machine: ink on the page, barcodes that
// read back, the views the windows fill.
class TestReportDefaults : public QObject
{
    Q_OBJECT

    QString m_out;

    // Gives the image files of the printed pages, or an empty list when the PDF could not be
    // written, so callers check the list before they open its first image. The name serves for the
    // PDF and the images alike, and both tests write to one folder, so it has to differ from case
    // to case.
    QStringList render(const ReportTemplate &tpl, const ReportData &rows, const ReportHooks &hooks,
                       const QString &name)
    {
        const QString pdf = m_out + QLatin1Char('/') + name + QStringLiteral(".pdf");
        if (!ReportEngine::printToPdf(tpl, rows, pdf, hooks))
            return {};
        return ReportFixtures::pdfToPng(pdf, m_out, name);
    }

    // Builds a chart in a window of its own and keeps the drawing as a QPicture. The chart is gone
    // when this returns; the hooks hold only the recorded picture.
    static QPicture pieChart(const QString &title, const QList<QPair<QString, double>> &slices)
    {
        // Neither the series nor the chart needs a delete: addSeries() hands the series to the
        // chart, and the view takes the chart and destroys it at the end of this function. The
        // snapshot therefore has to be taken before the return.
        auto *series = new QPieSeries;
        for (const auto &[label, value] : slices)
            series->append(label, value)->setLabelVisible(true);
        auto *chart = new QChart;
        chart->addSeries(series);
        chart->setTitle(title);
        QChartView view(chart);
        view.resize(680, 380);
        view.show(); // as the window's chart is when it prints
        // The wait lets the window appear before it is drawn. Its result decides nothing: if the
        // window is not exposed in time, the snapshot is taken all the same.
        const bool exposed = QTest::qWaitForWindowExposed(&view);
        Q_UNUSED(exposed)
        return ReportEngine::snapshot(&view);
    }

private slots:
    void initTestCase()
    {
        if (!ReportFixtures::toolsAvailable()) {
            // On the build server a missing tool is a failure, because a skip there would let a
            // run pass with no page checked. Elsewhere the whole class is skipped, since a skip or
            // a failure in initTestCase() keeps the test functions from running.
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL("pdftoppm and zbarimg are needed (poppler-utils, zbar-tools)");
            QSKIP("pdftoppm or zbarimg missing");
        }
        m_out = QStringLiteral(TSG_BINARY_DIR "/report-renders");
        // Pages of an earlier run go first, so the folder holds nothing but this run's output.
        QDir(m_out).removeRecursively();
        QVERIFY(QDir().mkpath(m_out));
        // The time stands still at 10:00 on 5 March 2024 for both tests, until cleanupTestCase()
        // gives the clock back.
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // The shipped files, read as a new home folder has them.
        Home::setDir(QStringLiteral(TSG_SOURCE_DIR "/resources/home"));
    }

    void cleanupTestCase() { Clock::reset(); }

    // Each row names a template, the column its barcodes are made from and the number of sample
    // records. An empty column name turns the barcode check off for that template.
    void templateFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("numberField"); // the barcode's column, empty for none
        QTest::addColumn<int>("rows");
        QTest::newRow("bookCode") << "report/bookCode.frf"
                                  << "书籍编号" << 30;
        QTest::newRow("suoshuhao") << "report/suoshuhao.frf"
                                   << "" << 30;
        QTest::newRow("fenlei_bianhao") << "report/fenlei_bianhao.frf"
                                        << "" << 30;
        QTest::newRow("fenlei_name") << "report/fenlei_name.frf"
                                     << "" << 30;
        QTest::newRow("fenlei_zdy") << "report/fenlei_zdy.frf"
                                    << "书籍编号" << 30;
        QTest::newRow("qikanCode") << "report/qikanCode.frf"
                                   << "期刊编号" << 30;
        QTest::newRow("readercode") << "report/readercode.frf"
                                    << "读者编号" << 30;
        QTest::newRow("reader") << "report/reader.frf"
                                << "读者编号" << 12;
        QTest::newRow("zdy") << "report/zdy.frf"
                             << "条形码" << 30;
        QTest::newRow("yxCode") << "report/yxCode.frf"
                                << "编号" << 30;
    }

    void templateFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, numberField);
        QFETCH(int, rows);
        MessagesRecorder::Scope rec;
        ReportData data;
        // The sample rows are picked by a part of the path. The slash in "/zdy.frf" matters:
        // report/fenlei_zdy.frf also ends in "zdy.frf", but it must fall through to the books,
        // whose 书籍编号 its barcodes carry.
        if (file.contains(QLatin1String("qikan")))
            data = ReportFixtures::periodicals(rows);
        else if (file.contains(QLatin1String("reader")))
            data = ReportFixtures::readers(rows, true);
        else if (file.contains(QLatin1String("yx")))
            data = ReportFixtures::audioVisual(rows);
        else if (file.endsWith(QLatin1String("/zdy.frf")))
            data = ReportFixtures::selfCodes(rows);
        else
            data = ReportFixtures::books(rows);

        TemplateStore::Origin origin;
        // The origin tells where the template came from. Without the check below, a layout from
        // another source could pass in place of a file that failed to load.
        const ReportTemplate tpl = TemplateStore::load(file, &origin);
        QCOMPARE(origin, TemplateStore::Origin::File);
        const QStringList pages = render(tpl, data, {}, QFileInfo(file).completeBaseName());
        QVERIFY(!pages.isEmpty());
        QVERIFY(rec->entries.isEmpty());
        const QImage first(pages.first());
        // Catches a first page that came out blank or nearly so, which a successful PDF export
        // would not show.
        QVERIFY(ReportFixtures::inkPixels(first) > 1000);

        // Every placeholder found a column: nothing is printed in brackets.
        const PreparedReport prepared = ReportEngine::prepare(tpl, data);
        for (const QString &t : prepared.pageTexts(0))
            QVERIFY2(!t.contains(QLatin1Char('[')), qPrintable(t));

        // The codes are read back from the page images and matched with the column's values.
        // Sorting both lists removes the order in which the decoder finds them but keeps the
        // count: with 30 rows, one unread or doubled code makes the lists differ.
        if (!numberField.isEmpty()) {
            QStringList expected;
            for (int i = 0; i < data.rowCount(); ++i)
                expected << data.value(i, numberField).toString();
            QStringList decoded = ReportFixtures::decode(pages);
            decoded.sort();
            expected.sort();
            QCOMPARE(decoded, expected);
        }
    }

    // The windows that keep their layout: the views they fill by name exist,
    // and a filled report shows the figures and the charts.
    void windowLayouts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("views");
        QTest::newRow("TfrmToday") << "TfrmToday"
                                   << QStringList { "Memo1",  "Memo4",  "Memo10", "Memo11", "Memo12",
                                                    "Memo13", "Memo14", "Memo15", "Memo16", "Memo17",
                                                    "Memo18", "Memo19", "Memo29", "Line1",  "Line2" };
        QTest::newRow("TfrmFaKuan") << "TfrmFaKuan"
                                    << QStringList { "Memo1",  "Memo2",  "Memo3",  "Memo4",  "Memo5",
                                                     "Memo6",  "Memo7",  "Memo11", "Memo12", "Memo13",
                                                     "Memo16", "Memo17", "Memo19", "Chart1", "Chart2",
                                                     "Line1",  "Line2" };
        // These windows fill the same four views, so one loop adds a row for each, tagged with the
        // window's name.
        for (const QString &w : { QStringLiteral("TfrmBookSort"), QStringLiteral("Tfrmqikansort"),
                                  QStringLiteral("TfrmReaderSort"), QStringLiteral("TfrmReaderSortType"),
                                  QStringLiteral("TfrmReaderSortDep") })
            QTest::newRow(qPrintable(w)) << w << QStringList { "Memo4", "Memo15", "Memo16", "Chart1" };
    }

    // A window layout gets its figures by view name: each hook is stored under the name of the
    // view it fills. A renamed view would leave its hook without a target, which is why the names
    // are checked first.
    void windowLayouts()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, views);
        const ReportTemplate tpl = ReportEngine::windowLayout(window);
        for (const QString &v : views)
            QVERIFY2(tpl.view(v), qPrintable(v));

        ReportHooks hooks;
        hooks.insert(QStringLiteral("Memo16"), ReportEngine::text(QStringLiteral("2024-03-05")));
        QString expectText = QStringLiteral("2024-03-05");
        if (window == QLatin1String("TfrmToday")) {
            // Each memo gets a number of its own, from 3 in Memo10 up to 11 in Memo29.
            int n = 3;
            for (const char *m :
                 { "Memo10", "Memo11", "Memo12", "Memo13", "Memo14", "Memo17", "Memo18", "Memo19", "Memo29" })
                hooks.insert(QString::fromLatin1(m), ReportEngine::text(QString::number(n++)));
            hooks.insert(QStringLiteral("Memo1"), ReportEngine::text(QStringLiteral("2024-03-05")));
            // No hook supplies this text, so finding it on the page shows that the layout's own
            // captions are printed beside the filled views.
            expectText = QStringLiteral("今日丢失罚款");
        } else if (window == QLatin1String("TfrmFaKuan")) {
            hooks.insert(QStringLiteral("Memo1"), ReportEngine::text(QStringLiteral("2024-01-01")));
            hooks.insert(QStringLiteral("Memo3"), ReportEngine::text(QStringLiteral("2024-03-05")));
            for (const char *m :
                 { "Memo13", "Memo5", "Memo6", "Memo7", "Memo11", "Memo12", "Memo17", "Memo19" })
                hooks.insert(QString::fromLatin1(m), ReportEngine::text(QStringLiteral("12.5")));
            hooks.insert(QStringLiteral("Chart1"),
                         ReportEngine::picture(pieChart(QStringLiteral("租金金额统计"),
                                                        { { QStringLiteral("书籍租金金额"), 30 },
                                                          { QStringLiteral("期刊租金金额"), 10 },
                                                          { QStringLiteral("共计租金金额"), 40 } })));
            hooks.insert(QStringLiteral("Chart2"),
                         ReportEngine::picture(pieChart(QStringLiteral("罚款金额统计"),
                                                        { { QStringLiteral("书籍超期罚款"), 5 },
                                                          { QStringLiteral("期刊超期罚款"), 15 },
                                                          { QStringLiteral("共计超期罚款"), 20 } })));
        } else {
            hooks.insert(QStringLiteral("Chart1"),
                         ReportEngine::picture(pieChart(QString(),
                                                        { { QStringLiteral("红楼梦"), 7 },
                                                          { QStringLiteral("三国演义"), 5 },
                                                          { QStringLiteral("水浒传"), 2 } })));
        }
        // Even with no rows the layout must give exactly one page.
        const PreparedReport r = ReportEngine::prepare(tpl, ReportData(), hooks);
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(r.pageTexts(0).join(QLatin1Char('|')).contains(expectText));
        for (const PreparedItem &i : r.pages[0].items)
            if (i.kind == ReportView::Kind::Chart)
                QVERIFY2(!i.picture.isNull(), qPrintable(i.name));
        // Prints the same layout and hooks again, this time through the PDF, since the checks
        // above saw only the prepared items.
        const QStringList pages = render(tpl, ReportData(), hooks, window);
        QCOMPARE(pages.size(), 1);
        QVERIFY(ReportFixtures::inkPixels(QImage(pages.first())) > 1000);
    }
};

// The charts are widgets and need a QApplication, which this macro creates when the test is built
// with Qt Widgets.
QTEST_MAIN(TestReportDefaults)
#include "tst_reportdefaults.moc"
