#include <QtTest>

#include "GridFixture.h"
#include "MessagesRecorder.h"
#include "PdfText.h"
#include "TestDb.h"
#include "Waits.h"
#include "core/Clock.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridPrintout.h"
#include "core/grid/GridReport.h"
#include "core/grid/TfrmDaoChu.h"
#include "core/grid/TfrmYulan2.h"
#include "platform/Printer.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QProgressBar>
#include <QPushButton>

namespace {

GridColumns columns()
{
    return { GridColumn::rowNumber(), GridColumn::of(u"书籍编号"_qs),
             GridColumn::of(u"书籍名称"_qs, QString(), 180), GridColumn::of(u"出版社名"_qs, QString(), 140),
             GridColumn::of(u"书籍价格"_qs).withFormat(u"0.00"_qs) };
}

// The share of dark pixels in the box around the page's first line of text
// (the heading), with the page drawn at `scale` as the preview draws it.
qreal headingInk(const GridPrintout &report, qreal scale)
{
    const QRectF paper = report.paperRect();
    QImage img((paper.size() * scale).toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.translate(report.printableRect().topLeft() - paper.topLeft());
        report.paintPage(p, 0);
    }
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    int top = -1, bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height() && (top < 0 || bottom < 0); ++y) {
        bool any = false;
        for (int x = 0; x < img.width(); ++x) {
            if (dark(x, y)) {
                any = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (any && top < 0)
            top = y;
        else if (!any && top >= 0)
            bottom = y;
    }
    if (top < 0 || bottom <= top || right < left)
        return 0;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x <= right; ++x)
            count += dark(x, y);
    return qreal(count) / ((bottom - top) * (right - left + 1));
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init() { Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    void printoutHasTheHeaderAndTitlesOnEveryPage()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
            QSKIP("pdftotext is not installed");
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 120);
        DBGridEh grid;
        grid.setDesignedColumns(columns());
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\""_qs));
        const QString pdf = t.dir() + u"/grid.pdf"_qs;
        QString error;
        QVERIFY2(printGridToPdf(&grid, u"书籍资料报表"_qs, pdf, &error), qPrintable(error));
        const QStringList pages = pdfPages(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        for (int i = 0; i < pages.size(); ++i) {
            const QString &page = pages.at(i);
            QVERIFY(page.contains(u"书籍资料报表"_qs));
            QVERIFY(page.contains(u"打印日期:2024-03-05"_qs)); // NFKC folds the full-width colon
            QVERIFY(page.contains(u"书籍编号"_qs));
            QVERIFY(QString(page)
                        .remove(QLatin1Char(' '))
                        .contains(u"第%1页/共%2页"_qs.arg(i + 1).arg(pages.size())));
        }
        // Every row of the result, once, in order.
        const QString all = pages.join(QString());
        QVERIFY(all.contains(u"数据结构第1册"_qs));
        QVERIFY(all.contains(u"数据结构第120册"_qs));
        QVERIFY(all.indexOf(u"B00001"_qs) < all.indexOf(u"B00120"_qs));
        QCOMPARE(all.count(u"B00077"_qs), 1);
    }

    // A text longer than a page goes on at the next page, and a word wider
    // than the page breaks inside: nothing is left out or cut with "…".
    void textTallerOrWiderThanAPageIsPrintedWhole()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
            QSKIP("pdftotext is not installed");
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        if (!Dialect::of(t.db()).isSqlite()) // the fixture's columns hold 100 characters there
            Db::exec(t.db(), u"ALTER TABLE \"书籍资料\" ALTER COLUMN \"书籍名称\" TYPE text, "
                             u"ALTER COLUMN \"出版社名\" TYPE text"_qs);
        // Pieces that no page header or title holds: a page's longest run of
        // them is the part of the text that the page shows.
        QString tall;
        for (int i = 0; i < 3000; ++i)
            tall += u"藏"_qs + QChar(u'a' + i / 676) + QChar(u'a' + i / 26 % 26) + QChar(u'a' + i % 26) + u"。"_qs;
        const QString wide = QString(300, QLatin1Char('X')) + u"END"_qs;
        GridFixture::addBook(t.db(), { u"B1"_qs, tall, wide, 12.5, 1, 1, u"在馆"_qs, QDate(2024, 3, 1) });
        GridFixture::addBook(t.db(), { u"B2"_qs, u"短"_qs, u"清华"_qs, 1.005, 1, 1, u"在馆"_qs, QDate(2024, 3, 2) });
        DBGridEh grid;
        grid.setDesignedColumns(columns());
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\""_qs));
        const QString pdf = t.dir() + u"/tall.pdf"_qs;
        QString error;
        QVERIFY2(printGridToPdf(&grid, u"书籍资料报表"_qs, pdf, &error), qPrintable(error));
        const QStringList pages = pdfPages(pdf);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        const QString all = pages.join(QString());
        QVERIFY(!all.contains(QChar(0x2026)));
        QString drawn, shown;
        const QRegularExpression pieces(u"[藏。a-z]+"_qs);
        for (const QString &page : pdfPages(pdf, true)) {
            const QString text = QString(page).remove(QRegularExpression(u"\\s"_qs));
            drawn += text;
            QString longest;
            for (const QRegularExpressionMatch &m : pieces.globalMatch(text))
                longest = m.captured().size() > longest.size() ? m.captured() : longest;
            shown += longest;
        }
        QCOMPARE(shown, tall);
        QVERIFY(drawn.contains(wide));
        QVERIFY(all.contains(u"12.50"_qs));
        QVERIFY(all.contains(u"1.01"_qs)); // 1.005 as written
        QVERIFY(drawn.indexOf(u"END"_qs) < drawn.indexOf(u"B2"_qs));
    }

    void previewWindowPagesAndPrintsToPdfWithoutAPrinter()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 120);
        DBGridEh grid;
        grid.setDesignedColumns(columns());
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\""_qs));
        TfrmYulan2 w;
        QSignalSpy finished(&w, &TfrmYulan2::layoutFinished);
        QVERIFY(w.setReport(&grid, u"书籍资料报表"_qs));
        QCOMPARE(w.windowTitle(), u"预览"_qs);
        QCOMPARE(w.report().rightLines(), (QStringList { u" "_qs, u"打印日期：2024-03-05"_qs, u" "_qs }));
        w.show();
        QVERIFY(finished.wait(Waits::kLimitMs));
        QCOMPARE(w.report().rowCount(), 120);
        QVERIFY(w.pageCount() >= 2);
        QStringList visible, hidden;
        for (QPushButton *b : w.findChildren<QPushButton *>())
            (b->isVisibleTo(&w) ? visible : hidden).append(b->text());
        QCOMPARE(visible,
                 (QStringList { u"上页"_qs, u"下页"_qs, u"停止"_qs, u"设置"_qs, u"打印"_qs, u"关闭"_qs }));
        QCOMPARE(hidden.size(), 6);
        QCOMPARE(w.currentPage(), 1);
        w.findChild<QPushButton *>(u"NextButton"_qs)->click();
        QCOMPARE(w.currentPage(), 2);
        w.PriorClick();
        w.PriorClick();
        QCOMPARE(w.currentPage(), 1);
        // The page shown is painted: some of the box is white paper.
        const QImage shot = w.previewBox()->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::white));
        // The bold heading stays readable on the scaled-down sheet: drawn
        // smaller, its glyphs keep their share of ink and do not fill in.
        const qreal large = headingInk(w.report(), 0.3);
        const qreal small = headingInk(w.report(), 0.08);
        QVERIFY2(large > 0.05 && small < large * 1.15, qPrintable(u"%1 %2"_qs.arg(large).arg(small)));
        if (!platform::printerNames().isEmpty())
            QSKIP("a printer is installed here; the no-printer path is not reachable");
        MessagesRecorder::Scope rec;
        const QString pdf = t.dir() + u"/printed"_qs;
        rec->answers.enqueue(Messages::Answer::Yes);
        rec->fileNames.enqueue(pdf);
        w.PrintClick();
        QCOMPARE(rec->entries.first().text, u"没有找到可用的打印机！是否打印到PDF文件？"_qs);
        QVERIFY(QFileInfo(pdf + u".pdf"_qs).size() > 1000);
        w.CloseClick();
        QVERIFY(!w.isVisible());
    }

    // "停止" during the layout of a large result ends it before the last
    // page; the window answers meanwhile, and the pages laid out stay to be
    // looked at and printed.
    void stopEndsTheLayoutOfALargeResult()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
            QSKIP("pdftotext is not installed");
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 100000);
        DBGridEh grid;
        grid.setDesignedColumns(columns());
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\""_qs));
        TfrmYulan2 w;
        QSignalSpy finished(&w, &TfrmYulan2::layoutFinished);
        QVERIFY(w.setReport(&grid, u"书籍资料报表"_qs));
        w.show();
        // The layout goes on from the event loop, and the window answers
        // meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(w.report().rowCount() >= 2000, Waits::kLimitMs);
        QVERIFY(w.layingOut());
        w.findChild<QPushButton *>(u"StopButton"_qs)->click();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!w.layingOut());
        const int pages = w.pageCount();
        QVERIFY(pages >= 2);
        QVERIFY(w.report().rowCount() < 100000);
        // Nothing more is laid out afterwards, whatever was queued; the
        // pages can be looked at.
        Waits::settle();
        QCOMPARE(w.pageCount(), pages);
        w.NextClick();
        QCOMPARE(w.currentPage(), 2);
        const QString pdf = t.dir() + u"/stopped.pdf"_qs;
        QVERIFY(w.printToPdf(pdf));
        const QStringList printed = pdfPages(pdf);
        QCOMPARE(printed.size(), pages);
        QVERIFY(printed.first().contains(u"B00001"_qs));
        QVERIFY(!printed.last().contains(u"数据结构第100000册"_qs));
        QVERIFY(QString(printed.last()).remove(QLatin1Char(' ')).contains(u"共%1页"_qs.arg(pages)));
    }

    void waitWindowOneAtATime()
    {
        std::unique_ptr<TfrmDaoChu> w = TfrmDaoChu::begin();
        QVERIFY(w);
        QCOMPARE(TfrmDaoChu::current(), w.get());
        QCOMPARE(w->size(), QSize(361, 108));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->text(), u"系统正在执行操作,请稍后......"_qs);
        // A second job does not get one.
        QVERIFY(!TfrmDaoChu::begin());
        w->setText(u"系统正在将Marc数据导入数据库... 3"_qs);
        w->setMaximum(4);
        w->step();
        w->step();
        QCOMPARE(w->position(), 2);
        QCOMPARE(w->findChild<QProgressBar *>(u"pb"_qs)->value(), 2);
        // A click on the picture hides it; the job goes on and its end releases it.
        QTest::mouseClick(w->findChild<QLabel *>(u"Image2"_qs), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        w->step();
        QCOMPARE(w->position(), 3);
        w.reset();
        QVERIFY(!TfrmDaoChu::current());
        std::unique_ptr<TfrmDaoChu> next = TfrmDaoChu::begin();
        QVERIFY(next);
        QCOMPARE(next->maximum(), 100);
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
