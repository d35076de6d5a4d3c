/*
 * Checks the window of today's figures and the window of rent and fine totals against rows written
 * for known days, then their printouts and pies. Most tests insert rows, run the window's own
 * handlers directly and compare the text of its boxes. Printouts are prepared from the values that
 * frReport1BeforePrint returns, and pies are read back through chartContent, which gives labels,
 * values, legend and mark rectangles. The clock is fixed, so "today", "yesterday" and the default
 * period stay the same on every run.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "StatsFixture.h"
#include "TestDb.h"
#include "Waits.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/reportengine/ReportEngine.h"
#include "reports/statistics/Amounts.h"
#include "reports/statistics/StatCharts.h"
#include "reports/statistics/fakuanDlg.h"
#include "reports/statistics/todayDlg.h"

#include <QLabel>
#include <QLineEdit>

using fixture::insertRow;

namespace {
const QDate kToday(2026, 3, 10);

// The separator keeps neighbouring texts from running together, so a search cannot match across
// the end of one and the start of the next.
QString allText(const PreparedReport &r)
{
    QStringList t;
    for (int p = 0; p < r.pageCount(); ++p)
        t << r.pageTexts(p);
    return t.join(QLatin1Char('|'));
}

// An amount passed as an invalid QVariant leaves its column out of the insert altogether, which is
// how a return without a fine or rent is made.
void bookReturn(const QSqlDatabase &db, const QDate &day, const QVariant &fine, const QVariant &rent = {})
{
    QVariantMap row { { u"读者索引"_qs, u"R1"_qs }, { u"书籍索引"_qs, 1 }, { u"归还日期"_qs, day } };
    if (fine.isValid())
        row.insert(u"罚款金额"_qs, fine);
    if (rent.isValid())
        row.insert(u"租金金额"_qs, rent);
    insertRow(db, u"书籍归还清单"_qs, row);
}

// The periodical twin of bookReturn, with the same rule for amounts left out; only the table and
// the item's index column differ.
void periodicalReturn(const QSqlDatabase &db, const QDate &day, const QVariant &fine,
                      const QVariant &rent = {})
{
    QVariantMap row { { u"读者索引"_qs, u"R1"_qs }, { u"期刊索引"_qs, 1 }, { u"归还日期"_qs, day } };
    if (fine.isValid())
        row.insert(u"罚款金额"_qs, fine);
    if (rent.isValid())
        row.insert(u"租金金额"_qs, rent);
    insertRow(db, u"期刊归还清单"_qs, row);
}
// Why a pie cannot be read, or nothing: every mark written lies inside the
// view and clear of the others, and the legend lists every slice with its value.
QString unreadable(const QWidget *view, const reports::ChartSeriesContent &pie)
{
    // The sizes are compared first because the loop below uses one index for labels, marks and
    // legend.
    if (pie.marks.size() != pie.labels.size() || pie.legend.size() != pie.labels.size())
        return u"%1 marks and %2 legend entries for %3 slices"_qs.arg(pie.marks.size())
            .arg(pie.legend.size())
            .arg(pie.labels.size());
    // Marks are measured in the view's own coordinates, from its top left corner. One that just
    // touches the edge still counts as inside.
    const QRectF inside(QPointF(0, 0), QSizeF(view->size()));
    for (int i = 0; i < pie.labels.size(); ++i) {
        // The legend text is the label, a space and the number in QString's default form of up to
        // six significant digits: 3 gives "3" and 1000.01 gives "1000.01".
        const QString entry = pie.labels[i] + u' ' + QString::number(pie.values[i]);
        if (pie.legend[i] != entry)
            return u"legend \"%1\", not \"%2\""_qs.arg(pie.legend[i], entry);
        // A null rectangle stands for a mark that was left out; that alone is no fault, and the
        // tests decide separately how many marks they expect.
        if (pie.marks[i].isNull())
            continue;
        if (!inside.contains(pie.marks[i]))
            return pie.labels[i] + u" is written outside the chart"_qs;
        // Starting after i looks at each pair once. Rectangles that only share an edge do not
        // intersect and pass.
        for (int j = i + 1; j < pie.labels.size(); ++j) {
            if (!pie.marks[j].isNull() && pie.marks[i].intersects(pie.marks[j]))
                return pie.labels[i] + u" runs into "_qs + pie.labels[j];
        }
    }
    return {};
}

int marked(const reports::ChartSeriesContent &pie)
{
    return int(
        std::count_if(pie.marks.begin(), pie.marks.end(), [](const QRectF &r) { return !r.isNull(); }));
}
} // namespace

// Today's figures and the rent and fine totals, with their printouts.
class TestTodayFines : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data: every test below runs once for each engine listed, and
    // currentEngine() tells which one it is.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init() { Clock::setNow(QDateTime(kToday, QTime(10, 0))); }
    void cleanup() { Clock::reset(); }

    // A half goes away from zero on both sides: 0.05 to one decimal is 0.1, and -0.125 to two is
    // -0.13. Cut to no decimals, 2.25 is below the half and gives 2. Missing decimals are filled
    // up, so 1.8 shows as 1.80.
    void fixedTextRoundsHalvesAway()
    {
        using reports::fixedText;
        const struct
        {
            const char *amount;
            int decimals;
            const char *shown;
        } cases[] = { { "4.1", 1, "4.1" },    { "0", 1, "0.0" },          { "0.05", 1, "0.1" },
                      { "1.8", 2, "1.80" },   { "1234.5", 2, "1234.50" }, { "-0.125", 2, "-0.13" },
                      { "0.004", 2, "0.00" }, { "2.25", 0, "2" } };
        // The result of parse is dereferenced unchecked, so each amount in the table has to be a
        // well-formed number.
        for (const auto &c : cases)
            QCOMPARE(fixedText(*Money::parse(QString::fromLatin1(c.amount)), c.decimals),
                     QString::fromLatin1(c.shown));
    }

    // Each kind of row that also exists for yesterday carries a different amount there (9 copies,
    // fines of 7 and 30), so a query that forgot its date would show a clearly wrong figure.
    void todayCountsTheDayOnly()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        const QDate yesterday = kToday.addDays(-1);
        insertRow(db, u"书籍资料"_qs,
                  { { u"书籍编号"_qs, u"B1"_qs }, { u"藏书总量"_qs, 3 }, { u"入库时间"_qs, kToday } });
        insertRow(db, u"书籍资料"_qs,
                  { { u"书籍编号"_qs, u"B2"_qs }, { u"藏书总量"_qs, 2 }, { u"入库时间"_qs, kToday } });
        insertRow(db, u"书籍资料"_qs,
                  { { u"书籍编号"_qs, u"B3"_qs }, { u"藏书总量"_qs, 9 }, { u"入库时间"_qs, yesterday } });
        insertRow(db, u"期刊资料"_qs,
                  { { u"期刊编号"_qs, u"Q1"_qs }, { u"馆藏总量"_qs, 4 }, { u"入库时间"_qs, kToday } });
        insertRow(db, u"读者资料"_qs, { { u"读者编号"_qs, u"R1"_qs }, { u"办证日期"_qs, kToday } });
        insertRow(db, u"读者资料"_qs, { { u"读者编号"_qs, u"R2"_qs }, { u"办证日期"_qs, yesterday } });
        insertRow(db, u"书籍借阅清单"_qs,
                  { { u"读者索引"_qs, u"R1"_qs }, { u"书籍索引"_qs, 1 }, { u"借阅日期"_qs, kToday } });
        insertRow(db, u"期刊借阅清单"_qs,
                  { { u"读者索引"_qs, u"R1"_qs }, { u"期刊索引"_qs, 1 }, { u"借阅日期"_qs, kToday } });
        bookReturn(db, kToday, u"1.25"_qs);
        bookReturn(db, kToday, u"2.5"_qs);
        bookReturn(db, kToday, QVariant()); // no fine, still a return
        bookReturn(db, yesterday, u"7"_qs);
        periodicalReturn(db, kToday, u"0.35"_qs);
        insertRow(
            db, u"丢失罚款"_qs,
            { { u"读者编号"_qs, u"R1"_qs }, { u"罚款金额"_qs, u"12.5"_qs }, { u"罚款日期"_qs, kToday } });
        insertRow(
            db, u"丢失罚款"_qs,
            { { u"读者编号"_qs, u"R1"_qs }, { u"罚款金额"_qs, u"30"_qs }, { u"罚款日期"_qs, yesterday } });

        TfrmToday w(db);
        w.FormShow();
        QCOMPARE(w.Label17->text(), u"今天日期:2026-03-10"_qs);
        // Copies are summed, 3 + 2 = 5 for books and 4 for periodicals, while readers, loans and
        // returns are counted. The three book returns include the one without a fine. Edit8 adds
        // overdue fines of both kinds, 1.25 + 2.5 + 0.35 = 4.10, and shows one decimal; Edit9
        // holds the lost fine of 12.5.
        const QStringList shown
            = { w.Edit1->text(), w.Edit2->text(), w.Edit3->text(), w.Edit4->text(), w.Edit5->text(),
                w.Edit6->text(), w.Edit7->text(), w.Edit8->text(), w.Edit9->text() };
        QCOMPARE(shown,
                 (QStringList { u"5"_qs, u"4"_qs, u"1"_qs, u"1"_qs, u"3"_qs, u"1"_qs, u"1"_qs, u"4.1"_qs,
                                u"12.5"_qs }));

        // The printout copies the boxes.
        const QString printed = allText(ReportEngine::prepare(ReportEngine::windowLayout(u"TfrmToday"_qs),
                                                              ReportData(), w.frReport1BeforePrint()));
        // The report data passed in is empty, so the date and the amounts found here can only come
        // from the values that frReport1BeforePrint supplies.
        for (const QString &s : { u"2026-03-10"_qs, u"4.1"_qs, u"12.5"_qs, u"今日超期罚款："_qs })
            QVERIFY2(printed.contains(s), qPrintable(printed));
    }

    void todayWithoutActivityShowsZeros()
    {
        TestDb t(TestDb::currentEngine());
        TfrmToday w(t.db());
        // A leftover figure is planted first to prove that FormShow writes the zero itself and
        // does not rely on an empty box.
        w.Edit4->setText(u"99"_qs);
        w.FormShow();
        for (QLineEdit *e : { w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit7, w.Edit9 })
            QCOMPARE(e->text(), u"0"_qs);
        // The overdue fines go through one-decimal formatting even when nothing was returned,
        // unlike the plain "0" of the other boxes.
        QCOMPARE(w.Edit8->text(), u"0.0"_qs);
    }

    void todayFailureKeepsUnfilledBoxes()
    {
        TestDb t(TestDb::currentEngine());
        // Without the loans table the query for Edit4 fails, in the middle of the sequence that
        // fills the boxes.
        Db::exec(t.db(), u"DROP TABLE \"书籍借阅清单\""_qs);
        MessagesRecorder::Scope rec;
        TfrmToday w(t.db());
        w.Edit5->setText(u"old"_qs);
        w.FormShow();
        // Exactly one message shows that filling stops at the first failure; the box after it
        // keeps its old text and is neither cleared nor computed.
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(w.Edit3->text(), u"0"_qs); // filled before the failure
        QCOMPARE(w.Edit5->text(), u"old"_qs);
    }

    void totalsOfOneReturn()
    {
        TestDb t(TestDb::currentEngine());
        bookReturn(t.db(), kToday, u"1.5"_qs, u"0.3"_qs);
        TfrmFaKuan w(t.db());
        w.FormShow();
        // A plain "0" marks a window that has not computed yet; computed amounts have two
        // decimals, so an empty result reads "0.00".
        QCOMPARE(w.Edit7->text(), u"0"_qs); // before the first run
        QCOMPARE(w.DateTimePicker1->date(), kToday);
        w.BitBtn1Click();
        // The boxes run fine of books, of periodicals and their sum, then rent in the same order,
        // then the grand total and the lost fines. Here 1.50 + 0.30 = 1.80.
        const QList<QPair<QLineEdit *, QString>> expected = {
            { w.Edit1, u"1.50"_qs }, { w.Edit2, u"0.00"_qs }, { w.Edit3, u"1.50"_qs },
            { w.Edit4, u"0.30"_qs }, { w.Edit5, u"0.00"_qs }, { w.Edit6, u"0.30"_qs },
            { w.Edit7, u"1.80"_qs }, { w.Edit8, u"0.00"_qs },
        };
        for (const auto &[edit, text] : expected)
            QVERIFY2(edit->text() == text,
                     qPrintable(edit->objectName() + QStringLiteral(": ") + edit->text()));
    }

    void totalsPeriodAndExactSums()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        // Ten fines of 0.1 have to come to exactly 1.00; added as binary floating-point numbers
        // they would fall slightly short.
        for (int i = 0; i < 10; ++i)
            bookReturn(db, kToday, u"0.1"_qs);
        bookReturn(db, kToday.addDays(1), u"100"_qs); // after the to-date
        bookReturn(db, kToday.addDays(-3), u"1000"_qs); // before the from-date
        periodicalReturn(db, kToday.addDays(-2), u"1"_qs, u"0.2"_qs); // on the from-date
        insertRow(db, u"丢失罚款"_qs, { { u"罚款金额"_qs, u"2"_qs }, { u"罚款日期"_qs, kToday } });
        TfrmFaKuan w(db);
        w.FormShow();
        // Only the from-date moves, so the period runs from 8 to 10 March with both ends included.
        w.DateTimePicker1->setDate(kToday.addDays(-2));
        w.BitBtn1Click();
        QCOMPARE(w.Edit1->text(), u"1.00"_qs);
        QCOMPARE(w.Edit2->text(), u"1.00"_qs);
        QCOMPARE(w.Edit3->text(), u"2.00"_qs);
        QCOMPARE(w.Edit5->text(), u"0.20"_qs);
        QCOMPARE(w.Edit8->text(), u"2.00"_qs);
        // The grand total takes in everything: overdue fines 2.00, rent 0.20 and lost fines 2.00.
        QCOMPARE(w.Edit7->text(), u"4.20"_qs);

        // A from-date after the to-date is no error: nothing lies between.
        w.DateTimePicker1->setDate(kToday.addDays(5));
        w.BitBtn1Click();
        QCOMPARE(w.Edit7->text(), u"0.00"_qs);
    }

    void totalsPiesAndPrintout()
    {
        TestDb t(TestDb::currentEngine());
        bookReturn(t.db(), kToday, u"3"_qs, u"0.5"_qs);
        periodicalReturn(t.db(), kToday, u"1"_qs);
        TfrmFaKuan w(t.db());
        w.FormShow();
        w.BitBtn1Click();
        const QList<reports::ChartSeriesContent> fines = reports::chartContent(w.Chart1);
        QCOMPARE(fines.size(), 1);
        QCOMPARE(fines[0].name, u"Series1"_qs);
        QCOMPARE(fines[0].labels,
                 (QStringList { u"书籍超期罚款"_qs, u"期刊超期罚款"_qs, u"共计超期罚款"_qs }));
        // The third slice is the sum of the other two, so the pie as a whole adds up to twice the
        // fines.
        QCOMPARE(fines[0].values, (QList<double> { 3, 1, 4 }));
        const QList<reports::ChartSeriesContent> rents = reports::chartContent(w.Chart2);
        QCOMPARE(rents[0].name, u"BarSeries1"_qs);
        // The periodical return was written without a rent, and it counts as 0 here.
        QCOMPARE(rents[0].values, (QList<double> { 0.5, 0, 0.5 }));

        const PreparedReport r = ReportEngine::prepare(ReportEngine::windowLayout(u"TfrmFaKuan"_qs),
                                                       ReportData(), w.frReport1BeforePrint());
        const QString printed = allText(r);
        // The amounts looked for are the fines 4.00, the rent 0.50 and the grand total 4.50.
        for (const QString &s : { u"2026-03-10"_qs, u"4.00"_qs, u"4.50"_qs, u"0.50"_qs })
            QVERIFY2(printed.contains(s), qPrintable(printed));
        const QString pdf = t.dir() + u"/fakuan.pdf"_qs;
        QVERIFY(ReportEngine::printToPdf(ReportEngine::windowLayout(u"TfrmFaKuan"_qs), ReportData(), pdf,
                                         w.frReport1BeforePrint()));
        // A rough lower bound, which only tells a document with content from an empty or broken
        // one.
        QVERIFY(QFileInfo(pdf).size() > 1000);

        // A new showing resets the boxes and clears both pies.
        w.FormShow();
        QCOMPARE(w.Edit1->text(), u"0"_qs);
        QVERIFY(reports::chartContent(w.Chart1).isEmpty());
    }

    // The fine pie with empty and tiny parts: a slice's value is written
    // beside it where it can be read, an empty slice has no mark, and the
    // legend holds every value.
    void finePieStaysReadable_data()
    {
        // Amounts travel as text and reach the database in the form they are written here.
        QTest::addColumn<QString>("bookFine");
        QTest::addColumn<QString>("periodicalFine");
        QTest::addColumn<int>("marks"); // -1: as they fit
        // The total is a slice of its own. With fines of 3 and 1 there are three marks; with 0 and
        // 2 the empty part has none, and two remain.
        QTest::newRow("all zero") << u"0"_qs << u"0"_qs << 0;
        QTest::newRow("both parts") << u"3"_qs << u"1"_qs << 3;
        QTest::newRow("one part empty") << u"0"_qs << u"2"_qs << 2;
        QTest::newRow("a tiny part") << u"1000"_qs << u"0.01"_qs << -1;
    }
    void finePieStaysReadable()
    {
        QFETCH(QString, bookFine);
        QFETCH(QString, periodicalFine);
        QFETCH(int, marks);
        TestDb t(TestDb::currentEngine());
        bookReturn(t.db(), kToday, bookFine);
        periodicalReturn(t.db(), kToday, periodicalFine);
        TfrmFaKuan w(t.db());
        w.show();
        // The mark rectangles are compared with the size of the view, so the window must really be
        // on screen before the pie is drawn and read.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.BitBtn1Click();
        // value(0) gives an empty content when there is no series, so the size check below fails
        // cleanly instead of the test reading past the end.
        const reports::ChartSeriesContent pie = reports::chartContent(w.Chart1).value(0);
        QCOMPARE(pie.values.size(), 3);
        const QString why = unreadable(w.Chart1, pie);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        if (marks >= 0)
            QCOMPARE(marked(pie), marks);
        // The total is half the pie whenever there is a fine: it is marked.
        QCOMPARE(!pie.marks[2].isNull(), pie.values[2] > 0);
        // Pictures are saved only when the variable is set; its value is the target folder, and
        // the row's name goes into the file name.
        if (qEnvironmentVariableIsSet("TSG_SAVE_CHARTS"))
            w.grab().save(u"%1/fakuan-%2.png"_qs.arg(qEnvironmentVariable("TSG_SAVE_CHARTS"),
                                                     QString::fromLatin1(QTest::currentDataTag())));
    }

    // Many thin slices side by side: marks that would run into each other
    // are left out, and the marks follow the chart when it is resized.
    void thinSlicesLeaveTheirMarksOut()
    {
        QWidget host;
        host.resize(600, 320);
        QWidget *view = reports::makeChartView(&host, "Chart1");
        view->resize(host.size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Each thin slice is 1 of 1005, about a third of a degree, so five marks beside each other
        // cannot all find room.
        reports::setPie(view, u"Series1"_qs,
                        { { u"大"_qs, 1000 },
                          { u"一"_qs, 1 },
                          { u"二"_qs, 1 },
                          { u"三"_qs, 1 },
                          { u"四"_qs, 1 },
                          { u"五"_qs, 1 } });
        reports::ChartSeriesContent pie = reports::chartContent(view).value(0);
        QString why = unreadable(view, pie);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(!pie.marks[0].isNull());
        // At least one of the six marks has to be missing, while the legend check in unreadable
        // still demands an entry for every slice.
        QVERIFY(marked(pie) < 6);

        const QRectF before = pie.marks[0];
        view->resize(360, 220);
        // The new layout may come only with a later event, so the test waits until the large
        // slice's mark has moved before it checks the smaller chart.
        QTRY_VERIFY_WITH_TIMEOUT(reports::chartContent(view).value(0).marks.value(0) != before,
                                 Waits::kLimitMs);
        pie = reports::chartContent(view).value(0);
        why = unreadable(view, pie);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
};

QTEST_MAIN(TestTodayFines)
#include "tst_todayfines.moc"
