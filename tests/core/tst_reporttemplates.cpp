/*
 * Tests report templates at three levels: the XML reader and writer alone, the store that turns a
 * template name into a file in the home folder, and the default files kept in the source tree. The
 * built-in layouts are the reference throughout: they are written and read back, expected again
 * when a stored file cannot be used, and compared byte for byte with the shipped files. Tests of
 * the store first point Home at a temporary folder, because template names are resolved against
 * it. Slots ending in _data supply the rows for the slot of the same name, which Qt Test then runs
 * once per row.
 */
#include <QtTest>

#include "FullDisk.h"
#include "MessagesRecorder.h"
#include "core/Home.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/TemplateStore.h"
#include "core/reportengine/TemplateXml.h"

namespace {

using Status = TemplateXml::Result::Status;

// Wraps a fragment in a root element and version that the reader accepts, so the outcome of a row
// depends on the fragment alone.
QByteArray doc(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tsg-report version=\"1\">" + body + "</tsg-report>";
}

// QVERIFY leaves only the function it stands in, so after a failed open the calling test is marked
// as failed but still runs on. The bytes reach the file when f is destroyed at the end, before the
// caller reads the file back.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing it with non-empty bytes fails as a
// normal test failure.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Dereferences each lookup without a check, which relies on files() and windows() listing only
// names that forFile() and forWindow() can find.
QList<ReportTemplate> allBuiltins()
{
    QList<ReportTemplate> out;
    for (const QString &f : BuiltinTemplates::files())
        out << *BuiltinTemplates::forFile(f);
    for (const QString &w : BuiltinTemplates::windows())
        out << *BuiltinTemplates::forWindow(w);
    return out;
}

} // namespace

// No slot sets Home back when it ends, so a new test that touches the store has to make its own
// temporary folder and call setDir itself.
class TestReportTemplates : public QObject
{
    Q_OBJECT
private slots:
    // Writing and reading back loses nothing, for every layout we carry.
    void builtinsRoundTrip()
    {
        for (const ReportTemplate &t : allBuiltins()) {
            const QByteArray xml = TemplateXml::write(t);
            const TemplateXml::Result r = TemplateXml::read(xml);
            QVERIFY2(r.ok(), qPrintable(t.name + QLatin1Char(' ') + r.error));
            // The reader can return Ok and still have corrected something, so for our own output a
            // warning counts as a failure too.
            QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
            // Writing the template that was read must give the same bytes again. This shows a
            // value lost in reading only if the writer puts it out, so everyViewKindRoundTrips
            // compares the structures themselves.
            QCOMPARE(TemplateXml::write(r.tpl), xml);
            QCOMPARE(r.tpl.viewNames(), t.viewNames());
        }
    }

    void everyViewKindRoundTrips()
    {
        ReportTemplate t;
        // The neighbouring values 3, 4, 5 and 6 all differ, so a value read back into the wrong
        // one of these fields shows up.
        t.page = ReportPage { 148, 105, 3, 4, 5, 6, 2, 3, 1.5, 2.5 };
        ReportBand &b = t.addBand(ReportBand::Kind::Summary, 30);
        ReportView text;
        text.name = QStringLiteral("Memo1");
        text.rect = QRectF(1, 2, 30, 8);
        // Mixes Chinese text with the characters XML has to escape, so both the encoding and the
        // escaping are needed to get the same string back.
        text.text = QStringLiteral("合计 <&> \"[书籍价格]\"");
        text.font = ReportFont { QStringLiteral("WenQuanYi Micro Hei"), 11.5, true, true, true };
        text.align = Qt::AlignRight | Qt::AlignBottom;
        text.wrap = text.border = true;
        text.lineWidth = 0.5;
        text.decimals = 2;
        ReportView code;
        code.kind = ReportView::Kind::Barcode;
        code.name = QStringLiteral("Barcode1");
        code.rect = QRectF(0, 10, 40, 15);
        code.text = QStringLiteral("[标准ISBN]");
        code.symbology = ReportView::Symbology::Ean13;
        code.showText = false;
        ReportView pic;
        pic.kind = ReportView::Kind::Picture;
        pic.name = QStringLiteral("Picture1");
        pic.rect = QRectF(40, 0, 20, 25);
        pic.field = QStringLiteral("Image");
        pic.file = QStringLiteral("photo/logo.png");
        pic.keepAspect = false;
        pic.border = true;
        ReportView line;
        line.kind = ReportView::Kind::Line;
        line.name = QStringLiteral("Line1");
        // The line starts at (60, 20) and ends at (30, 15). A reader that refused negative sizes,
        // or normalised the rectangle, would turn its direction round.
        line.rect = QRectF(60, 20, -30, -5); // runs up and left
        line.lineWidth = 1;
        ReportView frame;
        frame.kind = ReportView::Kind::Frame;
        frame.rect = QRectF(0, 0, 100, 30);
        ReportView chart;
        chart.kind = ReportView::Kind::Chart;
        chart.name = QStringLiteral("Chart1");
        chart.rect = QRectF(60, 0, 40, 30);
        b.views = { text, code, pic, line, frame, chart };
        const TemplateXml::Result r = TemplateXml::read(TemplateXml::write(t));
        QVERIFY(r.ok());
        QCOMPARE(r.tpl, t);
    }

    // The expected status falls into three groups. NotOurs is for data that is not accepted as a
    // template at all, Damaged for a file with our root element that cannot be used, and Ok for a
    // template that loads after the reader has dropped or corrected something and said so in a
    // warning.
    void defensiveReading_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("warning"); // a text one warning holds, or empty for none
        QTest::newRow("binary") << QByteArray("\x00\x01\x02FRF\xff\xfe", 9) << int(Status::NotOurs) << "";
        QTest::newRow("empty") << QByteArray() << int(Status::NotOurs) << "";
        QTest::newRow("other xml") << QByteArray("<html><body/></html>") << int(Status::NotOurs) << "";
        // Root element and version are right here, so it is the document type declaration that
        // makes the reader refuse the file.
        QTest::newRow("entities") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaa\">]><tsg-report version=\"1\"/>")
                                  << int(Status::NotOurs) << "";
        // The root element is read before the data ends, which is why this is Damaged and not
        // NotOurs.
        QTest::newRow("cut off") << QByteArray("<tsg-report version=\"1\"><page width=\"100\"")
                                 << int(Status::Damaged) << "";
        QTest::newRow("newer version")
            << QByteArray("<tsg-report version=\"9\"/>") << int(Status::Damaged) << "";
        QTest::newRow("no version") << QByteArray("<tsg-report/>") << int(Status::Damaged) << "";
        // The unknown element comes before the band and has text inside. The reader must skip it
        // whole and still find view A in the band that follows.
        QTest::newRow("unknown element") << doc("<script>x()</script><band kind=\"masterData\" "
                                                "height=\"10\"><text name=\"A\">a</text><video/></band>")
                                         << int(Status::Ok) << "<script>";
        QTest::newRow("unknown band")
            << doc("<band kind=\"detail2\" height=\"10\"/>") << int(Status::Ok) << "detail2";
        // The two heights differ so that defensiveReading can tell which band was kept: it expects
        // 10, the first one.
        QTest::newRow("duplicate band")
            << doc("<band kind=\"title\" height=\"10\"/><band kind=\"title\" height=\"20\"/>")
            << int(Status::Ok) << "重复";
        // Both sizes are out of range but only the warning about the width is looked for. The
        // bounds checked in defensiveReading cover the height as well.
        QTest::newRow("huge page") << doc("<page width=\"1e9\" height=\"-4\"/>") << int(Status::Ok)
                                   << "width";
        QTest::newRow("not a number") << doc("<page columns=\"three\"/>") << int(Status::Ok) << "columns";
        // Qt's text-to-number conversion accepts "nan", so a check for failed conversion is not
        // enough. Any comparison with NaN is false, so if it got through, the band height check in
        // defensiveReading would fail.
        QTest::newRow("nan") << doc("<band kind=\"title\" height=\"nan\"/>") << int(Status::Ok) << "height";
        // Margins of 60 and 60 take 120 from a page 100 wide, leaving -20 to print on. The reader
        // has to correct this until at least 5 remains.
        QTest::newRow("margins eat the page")
            << doc("<page width=\"100\" left=\"60\" right=\"60\"/>") << int(Status::Ok) << "页边距";
        QTest::newRow("band taller than page")
            << doc("<band kind=\"masterData\" height=\"1500\"/>") << int(Status::Ok) << "高于页面";
        // Fifty columns have 49 gaps of 10 between them, 490 in all on a page 100 wide, so no
        // width would be left for a label.
        QTest::newRow("too many columns")
            << doc("<page width=\"100\" columns=\"50\" column-gap=\"10\"/>") << int(Status::Ok) << "列";
        QTest::newRow("unknown symbology")
            << doc("<band kind=\"masterData\" height=\"10\"><barcode symbology=\"qr\">1</barcode></band>")
            << int(Status::Ok) << "qr";
    }

    void defensiveReading()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, status);
        QFETCH(QString, warning);
        const TemplateXml::Result r = TemplateXml::read(data);
        QCOMPARE(int(r.status), status);
        // A refused file only has to give a reason. Its template is not examined, so nothing is
        // promised here about what it holds.
        if (status != int(Status::Ok)) {
            QVERIFY(!r.error.isEmpty());
            return;
        }
        const ReportPage def;
        // These bounds hold for every row that loads, whatever its input was: a printable area of
        // at least 5 by 5, labels at least 1 wide, and no band taller than the printable height.
        QVERIFY(r.tpl.page.printableWidth() >= 5 && r.tpl.page.printableHeight() >= 5);
        QVERIFY(r.tpl.page.labelWidth() >= 1);
        for (const ReportBand &b : r.tpl.bands)
            QVERIFY(b.height <= r.tpl.page.printableHeight());
        if (warning.isEmpty())
            QVERIFY(r.warnings.isEmpty());
        else
            QVERIFY2(r.warnings.join(QLatin1Char('\n')).contains(warning),
                     qPrintable(r.warnings.join(QLatin1Char('\n'))));
        // currentDataTag() returns a plain char pointer. Wrapping the name in a QByteArray makes
        // this compare the text and not two addresses.
        if (QTest::currentDataTag() == QByteArray("unknown element")) {
            QCOMPARE(r.tpl.viewNames(), QStringList { QStringLiteral("A") });
            // The row has no page element, so the page must keep the width of a default
            // ReportPage.
            QCOMPARE(r.tpl.page.width, def.width);
        }
        if (QTest::currentDataTag() == QByteArray("duplicate band"))
            QCOMPARE(r.tpl.band(ReportBand::Kind::Title)->height, 10.0);
    }

    void tooManyViewsIsDamaged()
    {
        QByteArray body = "<band kind=\"masterData\" height=\"10\">";
        // The loop includes its upper bound, so the band gets kMaxViews + 1 lines, one more than
        // allowed. Going over the limit refuses the whole file; the views are not cut off at the
        // limit.
        for (int i = 0; i <= TemplateXml::kMaxViews; ++i)
            body += "<line/>";
        body += "</band>";
        QCOMPARE(TemplateXml::read(doc(body)).status, Status::Damaged);
    }

    // A missing file is the built-in layout, silently; a file that is not
    // ours, or is damaged, says so once and prints the built-in layout.
    void loadingFromTheHomeFolder()
    {
        QTemporaryDir home;
        Home::setDir(home.path());
        MessagesRecorder::Scope rec;
        const ReportTemplate builtin = *BuiltinTemplates::forFile(QStringLiteral("report/bookCode.frf"));
        TemplateStore::Origin origin;

        QCOMPARE(TemplateStore::load(QStringLiteral("report/bookCode.frf"), &origin), builtin);
        QCOMPARE(origin, TemplateStore::Origin::Builtin);
        QVERIFY(rec->entries.isEmpty());

        // Works on a copy, because the untouched built-in layout is still needed for the
        // comparisons further down.
        ReportTemplate mine = builtin;
        mine.view(QStringLiteral("Memo2"))->text = QStringLiteral("[书籍编号]");
        QString error;
        // Saved with a backslash in the name and loaded with a slash, so both spellings must lead
        // to the same file.
        QVERIFY(TemplateStore::save(QStringLiteral("report\\bookCode.frf"), mine, &error));
        QCOMPARE(TemplateStore::load(QStringLiteral("report/bookCode.frf"), &origin)
                     .view(QStringLiteral("Memo2"))
                     ->text,
                 QStringLiteral("[书籍编号]"));
        QCOMPARE(origin, TemplateStore::Origin::File);
        QVERIFY(rec->entries.isEmpty());

        writeFile(home.filePath(QStringLiteral("report/bookCode.frf")),
                  QByteArray("FRF2.4\x00\x01binary", 15));
        // Foreign means the file is not our format at all. The damaged file further down is ours
        // by its root element, so isForeignFile must be false for it.
        QVERIFY(TemplateStore::isForeignFile(QStringLiteral("report/bookCode.frf")));
        QCOMPARE(TemplateStore::load(QStringLiteral("report/bookCode.frf"), &origin), builtin);
        QCOMPARE(origin, TemplateStore::Origin::Builtin);
        QCOMPARE(rec->entries.size(), 1);
        QVERIFY(rec->lastText().contains(QStringLiteral("不是本系统的报表模板")));
        QCOMPARE(rec->entries.last().caption, QStringLiteral("提示"));

        // Empties the recorder so that the count of 1 below belongs to the next load alone.
        rec->clear();
        writeFile(home.filePath(QStringLiteral("report/bookCode.frf")),
                  QByteArray("<tsg-report version=\"1\"><band"));
        QVERIFY(!TemplateStore::isForeignFile(QStringLiteral("report/bookCode.frf")));
        // The origin argument may be left out when the caller does not need it.
        QCOMPARE(TemplateStore::load(QStringLiteral("report/bookCode.frf")), builtin);
        QCOMPARE(rec->entries.size(), 1);
        QVERIFY(rec->lastText().contains(QStringLiteral("已损坏")));

        // A file we carry no layout for falls back to an empty data band.
        rec->clear();
        const ReportTemplate other = TemplateStore::load(QStringLiteral("report/other.frf"));
        QVERIFY(other.band(ReportBand::Kind::MasterData));
        QVERIFY(other.viewNames().isEmpty());
        QVERIFY(rec->entries.isEmpty());
    }

    // Printing and designing reader barcodes use one file on a case-sensitive file system.
    void oneSpellingPerTemplate_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("file");
        QTest::newRow("design command") << "report\\readerCode.frf"
                                        << "report/readercode.frf";
        QTest::newRow("print command") << "report/readercode.frf"
                                       << "report/readercode.frf";
        // The result has a capital C, so the name is not simply put in lower case but matched,
        // ignoring case, to a known spelling.
        QTest::newRow("upper case") << "REPORT/BOOKCODE.FRF"
                                    << "report/bookCode.frf";
        // No known template has this name, so its capital letter stays as given.
        QTest::newRow("unknown") << "report/Mine.frf"
                                 << "report/Mine.frf";
    }

    void oneSpellingPerTemplate()
    {
        QFETCH(QString, asked);
        QFETCH(QString, file);
        QCOMPARE(TemplateStore::canonicalName(asked), file);
    }

    void designedReaderCodeIsPrinted()
    {
        QTemporaryDir home;
        Home::setDir(home.path());
        ReportTemplate t = *BuiltinTemplates::forFile(QStringLiteral("report/readercode.frf"));
        t.view(QStringLiteral("Memo1"))->text = QStringLiteral("读者：[读者姓名]");
        QString error;
        QVERIFY(TemplateStore::save(QStringLiteral("report/readerCode.frf"), t, &error));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("report/readercode.frf"))));
        // The capital C spelling must not exist beside the other one. This can only be told on a
        // case-sensitive file system, where the two names are different files.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("report/readerCode.frf"))));
        QCOMPARE(TemplateXml::write(TemplateStore::load(QStringLiteral("report/readercode.frf"))),
                 TemplateXml::write(t));
    }

    // A save that cannot be written says why and writes nothing.
    void failedSaveWritesNothing()
    {
        QTemporaryDir home;
        Home::setDir(home.path());
        // A plain file named report stands where the folder has to go, so the folder cannot be
        // created, whatever rights the user running the test has.
        writeFile(home.filePath(QStringLiteral("report")), "a file where the folder should be");
        QString error;
        QVERIFY(!TemplateStore::save(QStringLiteral("report/zdy.frf"),
                                     *BuiltinTemplates::forFile(QStringLiteral("report/zdy.frf")), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(home.filePath(QStringLiteral("report"))),
                 QByteArray("a file where the folder should be"));
    }

    // A full disk: the template there stays whole, and the error names it.
    void fullDiskKeepsTheOldTemplate()
    {
        QTemporaryDir home;
        Home::setDir(home.path());
        const QString path = home.filePath(QStringLiteral("report/zdy.frf"));
        QDir().mkpath(home.filePath(QStringLiteral("report")));
        writeFile(path, "old");
        QString error;
        bool saved = true;
        {
            // The inner block ends the life of the FullDisk object right after the save, before
            // the checks below read the folder.
            FullDisk disk(256);
            saved = TemplateStore::save(QStringLiteral("report/zdy.frf"),
                                        *BuiltinTemplates::forFile(QStringLiteral("report/zdy.frf")), &error);
        }
        QVERIFY(!saved);
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(readFile(path), QByteArray("old"));
        // Hidden files are listed too, so a temporary file left behind by the failed save is
        // noticed even if its name starts with a dot.
        QCOMPARE(QDir(home.filePath(QStringLiteral("report"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList { QStringLiteral("zdy.frf") });
    }

    // The files a new home folder gets are the built-in layouts written out,
    // and there is one for every template. TSG_WRITE_DEFAULT_TEMPLATES=1 rewrites them.
    void shippedDefaultsAreTheBuiltins()
    {
        const QString dir = QStringLiteral(TSG_SOURCE_DIR "/resources/home/");
        // Only the presence of the variable counts, not its value, so setting it to 0 rewrites the
        // files as well.
        const bool rewrite = qEnvironmentVariableIsSet("TSG_WRITE_DEFAULT_TEMPLATES");
        for (const QString &file : BuiltinTemplates::files()) {
            const QByteArray expected = TemplateXml::write(*BuiltinTemplates::forFile(file));
            // This writes into the source tree. The check after it then reads the new file back,
            // so a rewriting run also shows whether the write worked.
            if (rewrite)
                writeFile(dir + file, expected);
            QVERIFY2(readFile(dir + file) == expected,
                     qPrintable(file + QStringLiteral(" differs from its built-in layout")));
        }
        // The loop above finds missing or differing files; comparing the two name lists also finds
        // a shipped file that no built-in layout stands for. Both lists are sorted because their
        // orders need not agree.
        QStringList shipped
            = QDir(dir + QStringLiteral("report")).entryList({ QStringLiteral("*.frf") }, QDir::Files);
        QStringList known;
        for (const QString &f : BuiltinTemplates::files())
            known << QFileInfo(f).fileName();
        shipped.sort();
        known.sort();
        QCOMPARE(shipped, known);
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included
// below.
QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
