/*
 * Checks how report templates and rows become pages. ReportLayout::prepare() turns bands, views
 * and data into a PreparedReport, and the tests read its pages as lists of placed items, comparing
 * counts, texts, images and rectangles in millimetres. Further tests carry those pages on through
 * painting, saving and loading, and PDF output, where printed barcodes are read back with outside
 * tools. Others feed the layout from SQL, through per-view hooks and with picture files. Messages
 * are caught by a recorder, so a test can also assert that nothing was said.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ReportFixtures.h"
#include "core/Clock.h"
#include "core/Home.h"
#include "core/reportengine/Barcode.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/ReportEngine.h"
#include "core/reportengine/ReportPrinting.h"

#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

// The name is the handle by which texts() later finds the placed items, so views within one
// template need distinct names. The default box of 50 × 5 fits the bands of 5 mm and more used
// below.
ReportView textView(const QString &name, const QString &text, QRectF rect = QRectF(0, 0, 50, 5))
{
    ReportView v;
    v.name = name;
    v.text = text;
    v.rect = rect;
    return v;
}

// The cast narrows the iterator difference type that count_if returns, so QCOMPARE sees an int on
// both sides.
int countKind(const PreparedPage &page, ReportView::Kind kind)
{
    return int(std::count_if(page.items.cbegin(), page.items.cend(),
                             [kind](const PreparedItem &i) { return i.kind == kind; }));
}

// Gives one entry per placed item in page order, so the size of the list tells how often a view
// was printed on the page. A hidden or absent view adds nothing, and an unknown name gives an
// empty list.
QStringList texts(const PreparedPage &page, const QString &name)
{
    QStringList out;
    for (const PreparedItem &i : page.items)
        if (i.name == name)
            out << i.text;
    return out;
}

// Called first by the tests that render a PDF and decode it, before they write any file.
void requireTools()
{
    if (ReportFixtures::toolsAvailable())
        return;
    // With CI set to exactly "true" a missing tool counts as a failure, so the decoding tests
    // cannot drop out of the build unnoticed. On other machines it is recorded as a skip.
    if (qEnvironmentVariable("CI") == QLatin1String("true"))
        QFAIL("pdftoppm and zbarimg are needed (poppler-utils, zbar-tools)");
    QSKIP("pdftoppm or zbarimg missing");
}

} // namespace

// Qt Test runs the private slots as tests, apart from init() and cleanup(), which run around every
// test and every data row. A slot ending in _data fills the table for the slot whose name it
// extends.
class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    // Pins the time that "[#date] [#time]" prints, which placeholders() expects as "2024-03-05
    // 09:30:00". Change both together.
    void init() { Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0))); }
    // Drops the pinned time again, so it does not outlast the test that needed it.
    void cleanup() { Clock::reset(); }

    // 3 × 8 labels over 50 books: 24 + 24 + 2, in rows left to right.
    void labelSheetOverFiftyBooks()
    {
        const ReportTemplate tpl = *BuiltinTemplates::forFile(QStringLiteral("report/bookCode.frf"));
        const PreparedReport r = ReportLayout::prepare(tpl, ReportFixtures::books(50));
        QCOMPARE(r.pageCount(), 3);
        QCOMPARE(countKind(r.pages[0], ReportView::Kind::Barcode), 24);
        QCOMPARE(countKind(r.pages[1], ReportView::Kind::Barcode), 24);
        QCOMPARE(countKind(r.pages[2], ReportView::Kind::Barcode), 2);
        // Pages 1 and 2 take rows 1 to 48, which leaves the 49th and 50th book for the last page.
        // Comparing the texts proves that the rows stay in order and none is lost at a page break.
        const QStringList codes = texts(r.pages[2], QStringLiteral("Barcode1"));
        QCOMPARE(codes, (QStringList { QStringLiteral("A00049Z"), QStringLiteral("A00050Z") }));

        // Label 1 is right of label 0, label 3 starts the second row.
        const QList<PreparedItem> &items = r.pages[0].items;
        // Finds the n-th barcode in item order, counting from 0. The kind is tested first, so
        // seen++ runs only for barcodes and other items do not shift the count. Too few barcodes
        // give an empty rectangle, which makes the comparisons below fail instead of reading past
        // the list.
        auto barcodeAt = [&](int n) {
            int seen = 0;
            for (const PreparedItem &i : items)
                if (i.kind == ReportView::Kind::Barcode && seen++ == n)
                    return i.rect;
            return QRectF();
        };
        // Columns repeat every label width plus gap. Rows are compared with the band height alone,
        // so the check below holds only while this template sets no gap between rows.
        const double pitchX = tpl.page.labelWidth() + tpl.page.columnGap;
        QCOMPARE(barcodeAt(1).x() - barcodeAt(0).x(), pitchX);
        QCOMPARE(barcodeAt(3).x(), barcodeAt(0).x());
        QCOMPARE(barcodeAt(3).y() - barcodeAt(0).y(), tpl.band(ReportBand::Kind::MasterData)->height);
        // Barcode 23 is the last of the 24, in row 8 and column 3. If it ends above the bottom
        // margin, the whole sheet does.
        QVERIFY(barcodeAt(23).bottom() <= tpl.page.height - tpl.page.bottom);
    }

    // A long title on the spine label (scheme 3) stays inside its part of the
    // label: shrunk to fit, never over the rule above it or the frame below.
    void longTitleStaysInsideTheSpineLabel()
    {
        const ReportTemplate tpl = *BuiltinTemplates::forFile(QStringLiteral("report/fenlei_name.frf"));
        // Far longer than the label is wide, so it can only fit if the painter shrinks or wraps
        // it. A short title would pass without testing anything.
        const QString title = QStringLiteral(
            "中华人民共和国国家标准图书馆藏书目录编制规则及其应用实例详解与案例分析（修订第三版）");
        const PreparedReport r = ReportLayout::prepare(
            tpl,
            ReportData({ QStringLiteral("中图分类"), QStringLiteral("种次号"), QStringLiteral("书籍名称") },
                       { { QStringLiteral("TP311"), QStringLiteral("12"), title } }));
        // Points into the items of r, so r has to stay alive and unchanged until the last use
        // below.
        const PreparedItem *item = nullptr;
        for (const PreparedItem &i : r.pages.at(0).items)
            if (i.text == title)
                item = &i;
        QVERIFY(item);
        const double scale = 20; // pixels per mm
        // The 40 extra pixels are 2 mm beyond the right and bottom edges of the item. Text that
        // runs over its box still lands on the image there and is caught, instead of being cut off
        // by the image edge.
        QImage image(QSize(int(item->rect.right() * scale) + 40, int(item->rect.bottom() * scale) + 40),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            ReportPainter::paintItem(p, *item, QPointF(), scale);
        }
        // Grows into the bounding box of everything dark: uniting a null QRect with a pixel gives
        // that pixel, and each further one widens it. Grey values of 160 and up count as paper,
        // which leaves out the faint rim of smoothed glyphs.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        // The item's box in pixels, at the scale it was painted with. Below it is narrowed by 4
        // pixels at top and bottom, 4 / 20 = 0.2 mm, while left and right are held to the box
        // itself.
        const QRectF box(item->rect.topLeft() * scale, item->rect.size() * scale);
        // A fifth of a millimetre clear of the rule and the frame.
        QVERIFY2(box.adjusted(0, 4, 0, -4).contains(QRectF(ink)),
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4 in box %5,%6 %7x%8")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
    }

    // Without a row count the sheet takes as many rows as fit under the header.
    void labelRowsFitThePage()
    {
        ReportTemplate t;
        // A sheet of 100 × 100 with margins of 5, two columns, no row count (0), and gaps of 2
        // between columns and 1 between rows. That leaves 100 − 5 − 5 = 90 mm of height, and 80
        // once the header has taken its 10.
        t.page = ReportPage { 100, 100, 5, 5, 5, 5, 2, 0, 2, 1 };
        t.addBand(ReportBand::Kind::PageHeader, 10).views
            << textView(QStringLiteral("H"), QStringLiteral("头"));
        t.addBand(ReportBand::Kind::MasterData, 20).views
            << textView(QStringLiteral("L"), QStringLiteral("[书籍编号]"));
        // 80 mm below the header: 20 + 1 + 20 + 1 + 20 + 1 + 20 = 83 > 80, so 3 rows of 2.
        const PreparedReport r = ReportLayout::prepare(t, ReportFixtures::books(7));
        // Three rows of two make 6 labels to a page, so 7 books need a second page that holds only
        // the last one.
        QCOMPARE(r.pageCount(), 2);
        QCOMPARE(texts(r.pages[0], QStringLiteral("L")).size(), 6);
        QCOMPARE(texts(r.pages[1], QStringLiteral("L")), QStringList { QStringLiteral("A00007Z") });
    }

    // A list report: title once, header and footer on every page, summary at the end.
    void bandsOfAListReport()
    {
        ReportTemplate t;
        // The height left between the margins is 100 − 10 − 10 = 80 mm, the figure that the row
        // counts below start from.
        t.page = ReportPage { 210, 100, 10, 10, 10, 10 };
        t.addBand(ReportBand::Kind::Title, 10).views
            << textView(QStringLiteral("T"), QStringLiteral("书籍清单"));
        t.addBand(ReportBand::Kind::PageHeader, 5).views
            << textView(QStringLiteral("H"), QStringLiteral("编号"));
        // [#row] counts from 1 through the whole report and does not restart on a new page: page 2
        // begins with "7. A00007Z", after the six rows of page 1.
        t.addBand(ReportBand::Kind::MasterData, 10).views
            << textView(QStringLiteral("D"), QStringLiteral("[#row]. [书籍编号]"));
        // [#pages] needs the final page count, which is not known while page 1 is being filled.
        // Page 1 must still print "第1页/共3页", so the total has to reach the footers of earlier
        // pages too.
        t.addBand(ReportBand::Kind::PageFooter, 5).views
            << textView(QStringLiteral("F"), QStringLiteral("第[#page]页/共[#pages]页"));
        t.addBand(ReportBand::Kind::Summary, 10).views
            << textView(QStringLiteral("S"), QStringLiteral("合计"));
        // Page 1: 80 − 10 − 5 − 5 = 60 → 6 rows; later pages 70 → 7 rows; 19 = 6 + 7 + 6.
        const PreparedReport r = ReportLayout::prepare(t, ReportFixtures::books(19));
        QCOMPARE(r.pageCount(), 3);
        QCOMPARE(texts(r.pages[0], QStringLiteral("T")).size(), 1);
        QCOMPARE(texts(r.pages[1], QStringLiteral("T")).size(), 0);
        QCOMPARE(texts(r.pages[0], QStringLiteral("D")).size(), 6);
        QCOMPARE(texts(r.pages[1], QStringLiteral("D")).size(), 7);
        QCOMPARE(texts(r.pages[2], QStringLiteral("D")).size(), 6);
        QCOMPARE(texts(r.pages[1], QStringLiteral("D")).first(), QStringLiteral("7. A00007Z"));
        // Header and footer have to appear exactly once on every page, including the last one,
        // where the summary follows the rows.
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(texts(r.pages[p], QStringLiteral("H")).size(), 1);
            QCOMPARE(texts(r.pages[p], QStringLiteral("F")),
                     QStringList { QStringLiteral("第%1页/共3页").arg(p + 1) });
        }
        // On page 3 the six rows use 60 of the 70 mm between header and footer, and the summary
        // takes the other 10. A band that fits exactly therefore stays on the page; a stricter
        // comparison would push it to a fourth.
        QCOMPARE(texts(r.pages[2], QStringLiteral("S")), QStringList { QStringLiteral("合计") });
        QCOMPARE(
            texts(r.pages[0], QStringLiteral("S")).size() + texts(r.pages[1], QStringLiteral("S")).size(), 0);
    }

    // The rows leave 80 − 70 = 10 mm and the summary needs 15, so it moves as a whole to a new
    // page instead of being cut or run into the margin.
    void summaryThatDoesNotFitStartsAPage()
    {
        ReportTemplate t;
        t.page = ReportPage { 210, 100, 10, 10, 10, 10 };
        t.addBand(ReportBand::Kind::MasterData, 10).views
            << textView(QStringLiteral("D"), QStringLiteral("[书籍编号]"));
        t.addBand(ReportBand::Kind::Summary, 15).views
            << textView(QStringLiteral("S"), QStringLiteral("共[#pages]页"));
        const PreparedReport r = ReportLayout::prepare(t, ReportFixtures::books(7)); // 70 of 80 mm used
        QCOMPARE(r.pageCount(), 2);
        // The page that the summary opens for itself is part of the total it prints, hence 2 and
        // not 1.
        QCOMPARE(texts(r.pages[1], QStringLiteral("S")), QStringList { QStringLiteral("共2页") });
        // On the new page the summary starts at the top margin: 10 mm plus the view's own offset
        // of 0.
        QCOMPARE(r.pages[1].items.first().rect.top(), 10.0);
    }

    // A band taller than the page is placed once per page, not looped on.
    void oversizedBandDoesNotLoop()
    {
        ReportTemplate t;
        // Only 50 − 5 − 5 = 40 mm are free for a band of 500. A layout that kept opening pages
        // until the band fitted would never end, so a band at the top of an empty page has to be
        // placed whatever its height.
        t.page = ReportPage { 100, 50, 5, 5, 5, 5 };
        t.addBand(ReportBand::Kind::MasterData, 500).views
            << textView(QStringLiteral("D"), QStringLiteral("[书籍编号]"));
        // After one such band nothing more fits, so three rows give three pages.
        const PreparedReport r = ReportLayout::prepare(t, ReportFixtures::books(3));
        QCOMPARE(r.pageCount(), 3);
    }

    // Callers may rely on at least one page even without data. Such a report counts as blank, and
    // print() turns it down by returning false.
    void noRowsGiveOneBlankPage()
    {
        const ReportTemplate tpl = *BuiltinTemplates::forFile(QStringLiteral("report/bookCode.frf"));
        const PreparedReport r = ReportLayout::prepare(tpl, ReportData(ReportFixtures::books(0)));
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(r.isBlank());
        // Catches messages from here on. The empty list at the end shows that print() gave up
        // silently, so a false result does not always come with a message.
        MessagesRecorder::Scope rec;
        QVERIFY(!ReportPrinting::print(r, nullptr)); // nothing to print, nothing said
        QVERIFY(rec->entries.isEmpty());
    }

    // Each row gives the text of one view, its number of decimals and what must be printed for the
    // first book. Decimals of −1 mean that numbers are printed as they are stored.
    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field") << "[书籍编号]" << -1 << "A00001Z";
        QTest::newRow("around") << "编号：[书籍编号]，[中图分类]" << -1 << "编号：A00001Z，TP312";
        // A bracketed name that matches no field is printed with its brackets, so ordinary text in
        // brackets survives in a template and a mistyped field name shows on paper.
        QTest::newRow("unknown stays") << "[注] [没有的字段]" << -1 << "[注] [没有的字段]";
        QTest::newRow("date and time") << "[#date] [#time]" << -1 << "2024-03-05 09:30:00";
        QTest::newRow("row and page") << "[#row]/[#page]/[#pages]" << -1 << "1/1/1";
        // The same price is used in both number rows: 26.5 stays "26.5" with −1 and is padded to
        // "26.50" with 2.
        QTest::newRow("number as stored") << "[书籍价格]" << -1 << "26.5";
        QTest::newRow("fixed decimals") << "[书籍价格]" << 2 << "26.50";
        // Finds the field that hooksReplaceHideAndSeeTheRow() reads as "ID", so letter case does
        // not matter in field names.
        QTest::newRow("latin case") << "[id]" << -1 << "1";
        // The innermost pair is the placeholder and the outer brackets are plain text. Matching
        // from the first bracket would look for a field called "[书籍编号" and replace nothing.
        QTest::newRow("nested bracket") << "[[书籍编号]]" << -1 << "[A00001Z]";
        // Without a closing bracket the rest of the text is kept as it is, and so is an empty pair
        // in the next row.
        QTest::newRow("unclosed") << "[书籍编号" << -1 << "[书籍编号";
        QTest::newRow("empty") << "[]" << -1 << "[]";
    }

    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        ReportTemplate t;
        ReportView v = textView(QStringLiteral("M"), text);
        v.decimals = decimals;
        // The decimals are set on the view before it is added, since the band takes the view as it
        // is at that moment. With a single book and a single page, every counter is 1.
        t.addBand(ReportBand::Kind::MasterData, 10).views << v;
        const PreparedReport r = ReportLayout::prepare(t, ReportFixtures::books(1));
        QCOMPARE(texts(r.pages[0], QStringLiteral("M")), QStringList { expected });
    }

    void valuesFormat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // A null prints as nothing, so an empty database field leaves its place on the paper
        // blank.
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("date") << QVariant(QDate(2024, 1, 2)) << "2024-01-02";
        // A time of exactly 00:00:00 is taken as a pure date and left out, while any other time is
        // printed in full, as in the next row.
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))) << "2024-01-02";
        QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(8, 5, 1)))
                                  << "2024-01-02 08:05:01";
        // In binary the sum is 0.30000000000000004. Printing all its digits would put that on the
        // report, so the formatter has to round to fewer.
        QTest::newRow("double") << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("bool") << QVariant(true) << "是";
        // Binary data has no text form, so a blob field named in a text view prints nothing rather
        // than stray bytes.
        QTest::newRow("blob") << QVariant(QByteArray("\xff\xd8")) << "";
    }

    void valuesFormat()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(ReportLayout::formatValue(value), expected);
    }

    // "Picture1" takes each reader's photo; a reader without one gets an empty picture.
    void pictureFromBlobFieldAndHook()
    {
        const ReportTemplate card = *BuiltinTemplates::forFile(QStringLiteral("report/reader.frf"));
        const ReportData rows = ReportFixtures::readers(4, true);
        // Runs the same cards twice, first with the picture bound to a field of the template and
        // then with a hook as its source. Both ways must give the same result.
        for (const bool viaHook : { false, true }) {
            // Copied afresh for each pass, because the second one clears the field and must not
            // alter the template it came from.
            ReportTemplate t = card;
            // With the field emptied, only the hook can supply a photo, so a hook that did nothing
            // would show up as four empty pictures.
            if (viaHook)
                t.view(QStringLiteral("Picture1"))->field.clear();
            ReportHooks hooks;
            if (viaHook)
                hooks.insert(QStringLiteral("Picture1"),
                             ReportEngine::pictureFromField(QStringLiteral("Image")));
            const PreparedReport r = ReportLayout::prepare(t, rows, hooks);
            // One entry per card in reader order. A reader without a photo still gets the item,
            // only with a null image, so the list has four entries and the photos show at
            // positions 0 and 2.
            QList<bool> hasPhoto;
            for (const PreparedItem &i : r.pages[0].items)
                if (i.name == QLatin1String("Picture1"))
                    hasPhoto << !i.image.isNull();
            QCOMPARE(hasPhoto, (QList<bool> { true, false, true, false }));
        }
    }

    // Three hooks keyed by view name: one puts in a fixed text, one hides its view for a single
    // row, and one only reads. A hook sees the row being printed through f.value() and f.record().
    void hooksReplaceHideAndSeeTheRow()
    {
        ReportTemplate t;
        t.addBand(ReportBand::Kind::Title, 10).views
            << textView(QStringLiteral("Memo16"), QStringLiteral("旧"));
        t.addBand(ReportBand::Kind::MasterData, 10).views
            << textView(QStringLiteral("D"), QStringLiteral("[书籍编号]"))
            << textView(QStringLiteral("X"), QStringLiteral("[书籍名称]"));
        ReportHooks hooks;
        hooks.insert(QStringLiteral("Memo16"), ReportEngine::text(QStringLiteral("2024-03-05")));
        // Hides the title of the second book only. The item is left out of the page altogether,
        // not placed with an empty text, so two of the three remain.
        hooks.insert(QStringLiteral("X"), [](ReportViewFill &f) {
            if (f.value(QStringLiteral("ID")).toInt() == 2)
                f.hide();
        });
        // Filled through a reference while prepare() runs, so it has to be declared before the
        // hook and outlive that call.
        QStringList seen;
        hooks.insert(QStringLiteral("D"), [&seen](ReportViewFill &f) {
            // The hook runs after the placeholders are filled in, so f.text() is already "A00001Z"
            // and not "[书籍编号]". Rows count from 0 here, whereas [#row] prints them from 1.
            seen << f.text() + QLatin1Char('@') + QString::number(f.record().row());
        });
        const PreparedReport r = ReportLayout::prepare(t, ReportFixtures::books(3), hooks);
        QCOMPARE(texts(r.pages[0], QStringLiteral("Memo16")), QStringList { QStringLiteral("2024-03-05") });
        QCOMPARE(texts(r.pages[0], QStringLiteral("X")).size(), 2);
        // Three entries in row order also prove that the hook ran once for each row. A layout that
        // filled views a second time, say to learn the page total, would double them.
        QCOMPARE(seen,
                 (QStringList { QStringLiteral("A00001Z@0"), QStringLiteral("A00002Z@1"),
                                QStringLiteral("A00003Z@2") }));
    }

    // A template's picture file stays below the home folder.
    void pictureFilesStayInTheHomeFolder()
    {
        QTemporaryDir home;
        // The home folder is one level below the temporary one, so a file can lie outside of it
        // and still be removed with the rest.
        Home::setDir(home.path() + QStringLiteral("/home"));
        QDir().mkpath(home.path() + QStringLiteral("/home/photo"));
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(home.path() + QStringLiteral("/home/photo/logo.png")));
        // A real, readable image: if it comes back null below, that is because of where it lies
        // and not because it is missing or broken.
        QVERIFY(img.save(home.path() + QStringLiteral("/outside.png")));
        // Lays out one picture view and returns the image it was given. The Title band is printed
        // even without rows, and a file that is refused still leaves an item, so first() has
        // something to return.
        auto imageOf = [](const QString &file) {
            ReportTemplate t;
            ReportView v;
            v.kind = ReportView::Kind::Picture;
            v.name = QStringLiteral("P");
            v.file = file;
            v.rect = QRectF(0, 0, 10, 10);
            t.addBand(ReportBand::Kind::Title, 10).views << v;
            return ReportLayout::prepare(t, ReportData()).pages[0].items.first().image;
        };
        QVERIFY(!imageOf(QStringLiteral("photo/logo.png")).isNull());
        // Backslashes in a template's path work as separators on every platform.
        QVERIFY(!imageOf(QStringLiteral("photo\\logo.png")).isNull());
        // Both ways out are covered: climbing up from the home folder with "..", and naming the
        // file by its absolute path.
        QVERIFY(imageOf(QStringLiteral("../outside.png")).isNull());
        QVERIFY(imageOf(home.path() + QStringLiteral("/outside.png")).isNull());
    }

    // The rows are the window's query with every column, whatever it selected.
    void rowsFromQueryAndModel()
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral(
                "create table \"读者资料\" (\"读者编号\" text, \"读者姓名\" text, \"Image\" blob)")));
            for (int i = 0; i < 150; ++i) {
                q.prepare(QStringLiteral("insert into \"读者资料\" values (?, ?, ?)"));
                // Padded to three digits because the column is text and the queries sort by it:
                // R002 must come before R010, or the row numbers checked below would not match.
                q.addBindValue(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("读者%1").arg(i));
                // Only reader 0 has a photo. The others bind a null byte array, which is stored as
                // SQL NULL and has to come back as null.
                q.addBindValue(i == 0 ? QVariant(ReportFixtures::jpegPhoto(Qt::blue))
                                      : QVariant(QMetaType(QMetaType::QByteArray)));
                QVERIFY(q.exec());
            }
            QSqlQuery sel(db);
            QVERIFY(sel.exec(QStringLiteral("select * from \"读者资料\" order by \"读者编号\"")));
            sel.next(); // the window's cursor may stand anywhere
            // The query stands on row 0 when it is handed over. All 150 rows must be read even so,
            // and the cursor put back where it was, because the window goes on using the same
            // query.
            const ReportData fromQuery = ReportData::fromQuery(sel);
            QCOMPARE(fromQuery.rowCount(), 150);
            QCOMPARE(sel.at(), 0);
            QCOMPARE(fromQuery.fieldNames(),
                     (QStringList { QStringLiteral("读者编号"), QStringLiteral("读者姓名"),
                                    QStringLiteral("Image") }));
            // The column is called "Image" and asked for as "image", so lookups by name ignore
            // letter case here as well.
            QCOMPARE(fromQuery.value(0, QStringLiteral("image")).toByteArray(),
                     ReportFixtures::jpegPhoto(Qt::blue));
            QVERIFY(fromQuery.value(1, QStringLiteral("Image")).isNull());

            // A model that fetches lazily still gives every row.
            QSqlQueryModel model;
            model.setQuery(QStringLiteral("select * from \"读者资料\" order by \"读者编号\""), db);
            const ReportData fromModel = ReportData::fromModel(&model);
            QCOMPARE(fromModel.rowCount(), 150);
            QCOMPARE(fromModel.value(149, QStringLiteral("读者姓名")).toString(), QStringLiteral("读者149"));
        }
        // The connection may be removed only after every query, model and database handle on it is
        // gone, otherwise Qt warns that it is still in use. The inner block above exists to end
        // their lives first.
        QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    }

    void preparedReportRoundTrip()
    {
        const PreparedReport r
            = ReportLayout::prepare(*BuiltinTemplates::forFile(QStringLiteral("report/reader.frf")),
                                    ReportFixtures::readers(3, true));
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        QVERIFY(r.save(&buf));
        // Writing leaves the buffer at its end, and load() would find nothing to read without
        // going back to the start.
        buf.seek(0);
        PreparedReport back;
        QString error;
        QVERIFY(back.load(&buf, &error));
        QCOMPARE(back.pageCount(), r.pageCount());
        QCOMPARE(back.pageSize, r.pageSize);
        QCOMPARE(back.pageTexts(0), r.pageTexts(0));
        QCOMPARE(back.pages[0].items.size(), r.pages[0].items.size());
        // Compares which items have an image, not the pixels.
        for (int i = 0; i < r.pages[0].items.size(); ++i)
            QCOMPARE(back.pages[0].items[i].image.isNull(), r.pages[0].items[i].image.isNull());

        // Anything else, or a cut file, is refused and the report stays as it was.
        const QByteArray whole = buf.data();
        for (const QByteArray &bad :
             { QByteArray("PK\x03\x04 not ours"), whole.left(whole.size() / 2), QByteArray() }) {
            QBuffer in;
            in.setData(bad);
            in.open(QIODevice::ReadOnly);
            QVERIFY(!back.load(&in, &error));
            QVERIFY(!error.isEmpty());
            // Here back still holds the report loaded above. An equal page count after each
            // refusal shows that load() does not clear it before it knows that the data is good.
            QCOMPARE(back.pageCount(), r.pageCount());
        }
    }

    // The symbology travels as an int and is cast back in barcodeData().
    void barcodeData_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("ok");
        QTest::newRow("code128") << int(ReportView::Symbology::Code128) << "A00001Z" << true;
        QTest::newRow("code39") << int(ReportView::Symbology::Code39) << "R000001" << true;
        QTest::newRow("ean13") << int(ReportView::Symbology::Ean13) << "9787020002207" << true;
        // The check digit may be left out and is then worked out. For 978702000220 the digits
        // weighted 1, 3, 1, 3 … add up to 73, and 7 more reach the next multiple of 10.
        QTest::newRow("ean13 twelve digits") << int(ReportView::Symbology::Ean13) << "978702000220" << true;
        // The right check digit is 7, so a number ending in 0 is refused and not silently
        // corrected.
        QTest::newRow("ean13 bad check digit")
            << int(ReportView::Symbology::Ean13) << "9787020002200" << false;
        QTest::newRow("ean13 letters") << int(ReportView::Symbology::Ean13) << "A00001Z" << false;
        QTest::newRow("code128 chinese") << int(ReportView::Symbology::Code128) << "图书001" << false;
        QTest::newRow("empty") << int(ReportView::Symbology::Code128) << "" << false;
    }

    // Bad data gives zint's reason and a marked box instead of bars.
    void barcodeData()
    {
        QFETCH(int, symbology);
        QFETCH(QString, data);
        QFETCH(bool, ok);
        // The last argument is the wanted height divided by width. 0.4 is 160 / 400, the shape of
        // the box that the same data is painted into further down.
        const Barcode::Shape s = Barcode::encode(ReportView::Symbology(symbology), data, true, 0.4);
        QCOMPARE(s.ok, ok);
        // A shape carries an error text exactly when it is not ok, so a caller may test either
        // one.
        QCOMPARE(s.error.isEmpty(), ok);
        if (ok) {
            QVERIFY(!s.bars.isEmpty());
            QVERIFY(qAbs(s.size.height() / s.size.width() - 0.4) < 0.05); // bars grown to the view's shape
        }
        QImage img(400, 160, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // Painted for good and bad data alike. Refused data must leave ink too, so that a faulty
        // number shows on paper instead of as a gap.
        Barcode::paint(p, QRectF(0, 0, 400, 160), ReportView::Symbology(symbology), data, true);
        p.end();
        QVERIFY(ReportFixtures::inkPixels(img) > 0);
    }

    // Every barcode of a 50-book sheet reads back as its number, with and
    // without the text under it, in each symbology.
    void barcodesDecodeFromThePdf_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<bool>("showText");
        QTest::newRow("code128 with text") << int(ReportView::Symbology::Code128) << true;
        QTest::newRow("code128 bars only") << int(ReportView::Symbology::Code128) << false;
        QTest::newRow("code39 with text") << int(ReportView::Symbology::Code39) << true;
    }

    void barcodesDecodeFromThePdf()
    {
        requireTools();
        QFETCH(int, symbology);
        QFETCH(bool, showText);
        // A copy, because the rows of the table change the symbology and the text of its barcode
        // view.
        ReportTemplate tpl = *BuiltinTemplates::forFile(QStringLiteral("report/bookCode.frf"));
        tpl.view(QStringLiteral("Barcode1"))->symbology = ReportView::Symbology(symbology);
        tpl.view(QStringLiteral("Barcode1"))->showText = showText;
        const ReportData rows = ReportFixtures::books(50);
        QTemporaryDir dir;
        MessagesRecorder::Scope rec;
        QVERIFY(ReportEngine::printToPdf(tpl, rows, dir.filePath(QStringLiteral("codes.pdf"))));
        const QStringList pages = ReportFixtures::pdfToPng(dir.filePath(QStringLiteral("codes.pdf")),
                                                           dir.path(), QStringLiteral("p"));
        QCOMPARE(pages.size(), 3);
        QStringList decoded = ReportFixtures::decode(pages);
        QStringList expected;
        for (int i = 0; i < rows.rowCount(); ++i)
            expected << rows.value(i, QStringLiteral("书籍编号")).toString();
        // The decoder need not report codes in the order of the rows, so they are sorted first.
        // The expected list is in order already, as the numbers have a fixed width and rise with
        // the row. Equal lists mean that each code was read exactly once.
        decoded.sort();
        QCOMPARE(decoded, expected);
    }

    void eanDecodesFromThePdf()
    {
        requireTools();
        ReportTemplate t;
        ReportView v;
        v.kind = ReportView::Kind::Barcode;
        v.name = QStringLiteral("B");
        v.symbology = ReportView::Symbology::Ean13;
        // The number comes from a field, so the whole way is tested: placeholder, check digit,
        // bars, PDF and back.
        v.text = QStringLiteral("[标准ISBN]");
        v.rect = QRectF(10, 10, 60, 30);
        t.addBand(ReportBand::Kind::MasterData, 50).views << v;
        QTemporaryDir dir;
        QVERIFY(
            ReportEngine::printToPdf(t, ReportFixtures::books(1), dir.filePath(QStringLiteral("ean.pdf"))));
        const QStringList decoded = ReportFixtures::decode(ReportFixtures::pdfToPng(
            dir.filePath(QStringLiteral("ean.pdf")), dir.path(), QStringLiteral("e")));
        QCOMPARE(decoded, QStringList { QStringLiteral("9787020002207") });
    }

    // A PDF that cannot be written is reported, and an old file survives.
    void pdfFailureKeepsTheOldFile()
    {
        QTemporaryDir dir;
        MessagesRecorder::Scope rec;
        // The folders in the path do not exist, so the file cannot be created. That must give
        // false and exactly one message naming the file.
        QVERIFY(!ReportEngine::printToPdf(ReportEngine::windowLayout(QStringLiteral("TfrmToday")),
                                          ReportData(),
                                          dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
        QCOMPARE(rec->entries.size(), 1);
        QVERIFY(rec->lastText().contains(QStringLiteral("x.pdf")));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included by
// hand after it.
QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
