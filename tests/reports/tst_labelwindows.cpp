/*
 * Drives the windows that print barcodes, spine labels and reader cards, and checks which rows
 * they choose and what the prepared report holds. Every test starts with a new TestDb, whose
 * folder also serves as the home folder, and six books; the class tree is read from a cache file
 * there, and a template file there can replace a built-in layout. A node click, a condition dialog
 * or a template choice changes the preview, and printed() reads the items of its pages. Only the
 * barcode test goes further, through a PDF to images that are decoded again.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ReportFixtures.h"
#include "TestDb.h"
#include "circulation/ReaderFixture.h"
#include "core/Gbk.h"
#include "core/Home.h"
#include "core/WindowRegistry.h"
#include "core/find/TfrmFindTy.h"
#include "core/reportengine/ReportPreviewWidget.h"
#include "core/reportengine/ReportPrinting.h"
#include "reports/RegisterReports.h"
#include "reports/queries/allbookDlg.h"
#include "reports/queries/allqikanDlg.h"
#include "reports/queries/allreaderDlg.h"
#include "reports/labels/pSelfDlg.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// The data of every view of this kind, page by page, in print order.
QStringList printed(const ReportPreviewWidget *preview, ReportView::Kind kind, const QString &name = {})
{
    // An empty name takes every item of the kind.
    QStringList out;
    for (const PreparedPage &page : preview->report().pages)
        for (const PreparedItem &item : page.items)
            if (item.kind == kind && (name.isEmpty() || item.name == name))
                out << item.text;
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    // Searches all levels for the exact text and takes the first match, or null if there is none.
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void clickNode(reports::LabelWindow &w, const QString &text)
{
    QTreeWidgetItem *node = findNode(w.TreeView1, text);
    QVERIFY2(node, qPrintable(text));
    // TreeView1Click takes no argument, so the node has to be made the current one before the
    // call.
    w.TreeView1->setCurrentItem(node);
    w.TreeView1Click();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The excel and report folders need not exist yet in a new home folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file is closed when the function returns, so the bytes are written out before a window
    // reads them.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestLabelWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    QSqlDatabase db;

    void addBook(const QString &number, const QString &classCode)
    {
        fixture::insertRow(db, u"书籍资料"_qs,
                           { { u"书籍编号"_qs, number },
                             { u"书籍名称"_qs, u"书"_qs + number },
                             { u"中图分类"_qs, classCode },
                             { u"种次号"_qs, u"1"_qs } });
    }
    // The book-type tree cache as the tree editor writes it.
    void writeTreeCache()
    {
        // One node to a line, its depth given by leading tabs and its text as code, asterisk and
        // name; I3 has no name, so its text is the code alone. The lines make four top-level
        // nodes: the two "全部" nodes, A and I.
        writeFile(Home::path(u"excel/tree.txt"_qs),
                  Gbk::encode(u"全部图书\r\n全部期刊\r\nA*马列主义\r\nI*文学\r\n\tI2*中国文学\r\n\t\tI21*"
                              u"小说\r\n\tI3\r\n"_qs));
    }

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        // Cache and template files are then looked for in this test's own folder, so no file of an
        // earlier test is found.
        Home::setDir(t->dir());
        WindowRegistry::instance().reset();
        // B06 goes in first, so that a list in number order cannot come from the order of
        // insertion. B05 has the code AI2, which contains I2 but does not begin with it, and so
        // tells a prefix match from a search anywhere in the code.
        addBook(u"B06"_qs, u"A81"_qs);
        addBook(u"B01"_qs, u"I247.5"_qs);
        addBook(u"B02"_qs, u"I2"_qs);
        addBook(u"B03"_qs, u"I21"_qs);
        addBook(u"B04"_qs, u"I3"_qs);
        addBook(u"B05"_qs, u"AI2"_qs);
    }
    void cleanup()
    {
        // The windows go first, while the connection they were built on still exists. Then the
        // copy in db is dropped, so that no handle is left when the TestDb is destroyed.
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        db = QSqlDatabase();
        t.reset();
    }

    void classNodesChooseTheBooksByCodePrefix_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("numbers");
        // I2 takes I247.5, I2 and I21 by prefix, but not I3 or AI2. Node A takes A81 and AI2.
        QTest::newRow("I2") << u"I2*中国文学"_qs << QStringList { u"B01"_qs, u"B02"_qs, u"B03"_qs };
        QTest::newRow("one-letter code") << u"A*马列主义"_qs << QStringList { u"B05"_qs, u"B06"_qs };
        QTest::newRow("no asterisk") << u"I3"_qs << QStringList { u"B04"_qs };
        QTest::newRow("deeper node") << u"I21*小说"_qs << QStringList { u"B03"_qs };
    }
    void classNodesChooseTheBooksByCodePrefix()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, numbers);
        writeTreeCache();
        MessagesRecorder::Scope rec;
        TfrmAllBook w(db);
        w.FormShow();
        // Shown: every book in number order, as barcodes.
        QCOMPARE(printed(w.frPreview1, ReportView::Kind::Barcode),
                 (QStringList { u"B01"_qs, u"B02"_qs, u"B03"_qs, u"B04"_qs, u"B05"_qs, u"B06"_qs }));

        clickNode(w, node);
        // Sorted before comparing: after a node click only the choice of books is checked, not
        // their order.
        QCOMPARE(sorted(printed(w.frPreview1, ReportView::Kind::Barcode)), numbers);
        QCOMPARE(w.rows().rowCount(), numbers.size());
        // A clicked node has to open, except a leaf, which has nothing to show.
        QVERIFY(findNode(w.TreeView1, node)->isExpanded() || findNode(w.TreeView1, node)->childCount() == 0);

        clickNode(w, u"全部图书"_qs);
        QCOMPARE(w.rows().rowCount(), 6);
        QVERIFY(rec->entries.isEmpty());
    }

    void periodicalWindowHasOneTemplateAndItsOwnShowAllNode()
    {
        // Q2 is inserted before Q1, so the order expected below has to come from sorting by
        // number.
        for (const auto &[number, code] :
             { std::pair { u"Q2"_qs, u"I210"_qs }, std::pair { u"Q1"_qs, u"TP3"_qs } })
            fixture::insertRow(
                db, u"期刊资料"_qs,
                { { u"期刊编号"_qs, number }, { u"期刊名称"_qs, u"刊"_qs }, { u"中图分类"_qs, code } });
        writeTreeCache();
        TfrmAllqikan w(db);
        w.FormShow();
        QVERIFY(w.RadioButtons.isEmpty());
        QCOMPARE(w.templateFile(), u"report/qikanCode.frf"_qs);
        QCOMPARE(printed(w.frPreview1, ReportView::Kind::Barcode), (QStringList { u"Q1"_qs, u"Q2"_qs }));
        clickNode(w, u"I2*中国文学"_qs);
        QCOMPARE(printed(w.frPreview1, ReportView::Kind::Barcode), QStringList { u"Q2"_qs });
        // "全部图书" is a class node here: its code matches nothing.
        clickNode(w, u"全部图书"_qs);
        QCOMPARE(w.rows().rowCount(), 0);
        clickNode(w, u"全部期刊"_qs);
        QCOMPARE(w.rows().rowCount(), 2);
    }

    void withoutTheCacheTheTreeStaysEmptyAndIsNotBuilt()
    {
        // The class table has an entry, yet the tree must stay empty: FormShow takes the tree from
        // the cache file only and does not write one from the table.
        fixture::insertRow(db, u"图书类型"_qs,
                           { { u"父号"_qs, 0 }, { u"分类号"_qs, u"I"_qs }, { u"分类名称"_qs, u"文学"_qs } });
        TfrmAllBook w(db);
        w.FormShow();
        QCOMPARE(w.TreeView1->topLevelItemCount(), 0);
        QVERIFY(!QFileInfo::exists(Home::path(u"excel/tree.txt"_qs)));
        QCOMPARE(w.rows().rowCount(), 6);

        // A cache written later shows at the next show, replacing the old tree.
        writeTreeCache();
        // Shown twice on purpose: a second load that added to the tree instead of replacing it
        // would give 8 top-level nodes, not 4.
        w.FormShow();
        w.FormShow();
        QCOMPARE(w.TreeView1->topLevelItemCount(), 4);
    }

    void aBadCacheLineStopsTheLoadWithAMessage()
    {
        // The second line has three tabs straight after a line with none, so it has no parent at
        // the level above. The node before it stays, one message appears, and the books are listed
        // all the same.
        writeFile(Home::path(u"excel/tree.txt"_qs), Gbk::encode(u"I*文学\r\n\t\t\tI21*小说\r\n"_qs));
        MessagesRecorder::Scope rec;
        TfrmAllBook w(db);
        w.FormShow();
        QCOMPARE(w.TreeView1->topLevelItemCount(), 1);
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(w.rows().rowCount(), 6);
    }

    void templateChoiceRelaysTheSameRowsAndSurvivesAShow()
    {
        writeTreeCache();
        TfrmAllBook w(db);
        w.FormShow();
        clickNode(w, u"I2*中国文学"_qs);
        QCOMPARE(w.RadioButtons.size(), 5);
        QCOMPARE(w.templateFile(), u"report/bookCode.frf"_qs);

        // click() works like the user's click and sends the button's signals. The three books
        // chosen through the node have to stay chosen under the new template.
        w.RadioButtons.at(1)->click();
        QCOMPARE(w.templateFile(), u"report/suoshuhao.frf"_qs);
        // The spine labels: class and shelf number of the same three books, no barcodes.
        QVERIFY(printed(w.frPreview1, ReportView::Kind::Barcode).isEmpty());
        const QStringList texts = printed(w.frPreview1, ReportView::Kind::Text);
        for (const QString &code : { u"I247.5"_qs, u"I2"_qs, u"I21"_qs })
            QVERIFY2(texts.contains(code), qPrintable(texts.join(u'|')));
        // I3 is a book outside the chosen node; its code would appear if the change of template
        // had loaded all rows again.
        QVERIFY(!texts.contains(u"I3"_qs));

        // A template file of the home folder takes the place of the built-in layout.
        writeFile(Home::path(u"report/fenlei_name.frf"_qs),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tsg-report version=\"1\"><page columns=\"2\" "
                  "rows=\"2\"/><band kind=\"masterData\" height=\"20\"><text name=\"Memo1\" x=\"0\" y=\"0\" "
                  "width=\"50\" height=\"8\">本馆:[书籍编号]</text></band></tsg-report>");
        // Choice 3 uses report/fenlei_name.frf, just written to the home folder. Its single text
        // field puts the book's number in place of [书籍编号], one text for each label.
        w.setChoice(3);
        QCOMPARE(sorted(printed(w.frPreview1, ReportView::Kind::Text)),
                 (QStringList { u"本馆:B01"_qs, u"本馆:B02"_qs, u"本馆:B03"_qs }));

        // The choice stays; a show starts again from all rows.
        w.FormShow();
        QVERIFY(w.RadioButtons.at(3)->isChecked());
        // Six texts, one for each book: the template is still the one chosen, but the node's
        // selection is gone.
        QCOMPARE(printed(w.frPreview1, ReportView::Kind::Text).size(), 6);
    }

    void readerCardsCarryOnlyTheirOwnPhoto()
    {
        // R2 has no photo and comes between two readers who have one. If a picture stayed from the
        // card before, R2 would show R1's.
        fixture::addReader(db, u"R2"_qs, u"李四"_qs);
        fixture::addReader(db, u"R1"_qs, u"张三"_qs, { { u"Image"_qs, ReportFixtures::jpegPhoto(Qt::red) } });
        fixture::addReader(db, u"R3"_qs, u"王五"_qs,
                           { { u"Image"_qs, ReportFixtures::jpegPhoto(Qt::blue) } });
        TfrmAllreader w(db);
        w.FormShow();
        QVERIFY(w.TreeView1 == nullptr);
        QCOMPARE(printed(w.frPreview1, ReportView::Kind::Barcode),
                 (QStringList { u"R1"_qs, u"R2"_qs, u"R3"_qs }));

        w.RadioButtons.at(1)->click();
        QCOMPARE(w.templateFile(), u"report/reader.frf"_qs);
        QList<QImage> photos;
        // The pictures are gathered in print order, so positions 0, 1 and 2 belong to R1, R2 and
        // R3, and a card without a photo still adds an empty image.
        for (const PreparedPage &page : w.frPreview1->report().pages)
            for (const PreparedItem &item : page.items)
                if (item.name == u"Picture1"_qs)
                    photos << item.image;
        QCOMPARE(photos.size(), 3);
        QVERIFY(!photos.at(0).isNull());
        QVERIFY(photos.at(1).isNull());
        QVERIFY(!photos.at(2).isNull());
        const QColor third = photos.at(2).pixelColor(5, 5); // outside the face
        // JPEG does not keep colours exactly, so the blue is tested by limits and not by one
        // value.
        QVERIFY(third.blue() > 150 && third.red() < 100);
        // With TSG_KEEP_RENDERS set to a folder, a picture of the window is saved there for
        // looking at; no check depends on it.
        if (qEnvironmentVariableIsSet("TSG_KEEP_RENDERS"))
            w.grab().save(qEnvironmentVariable("TSG_KEEP_RENDERS") + u"/allreader.png"_qs);
    }

    void conditionsChooseRowsAndAnEmptyResultPrintsNothing()
    {
        MessagesRecorder::Scope rec;
        TfrmAllBook w(db);
        w.FormShow();
        // The handler has to be set before the click, because the click opens a modal dialog and
        // does not return until that is closed.
        ModalDriver::onNext<TfrmFindTy>([](TfrmFindTy *f) {
            f->findChild<QPlainTextEdit *>(u"Memo1"_qs)
                ->setPlainText(u"中图分类 = 'I3' or 中图分类 = 'A81'"_qs);
            f->SpeedButton5Click();
        });
        w.SpeedButton1Click();
        // I3 is the code of B04 and A81 that of B06.
        QCOMPARE(sorted(printed(w.frPreview1, ReportView::Kind::Barcode)),
                 (QStringList { u"B04"_qs, u"B06"_qs }));

        // Cancelled: the rows stay.
        ModalDriver::onNext<TfrmFindTy>([](TfrmFindTy *f) { f->SpeedButton6Click(); });
        w.SpeedButton1Click();
        QCOMPARE(w.rows().rowCount(), 2);

        ModalDriver::onNext<TfrmFindTy>([](TfrmFindTy *f) {
            f->findChild<QPlainTextEdit *>(u"Memo1"_qs)->setPlainText(u"书籍名称 = '没有这本书'"_qs);
            f->SpeedButton5Click();
        });
        w.SpeedButton1Click();
        QCOMPARE(w.rows().rowCount(), 0);
        QVERIFY(w.frPreview1->report().isBlank());
        // Printing a blank report does nothing and says nothing. It does not even reach the
        // message about a missing printer that the next test expects.
        w.SpeedButton3Click();
        QVERIFY2(rec->entries.isEmpty(), qPrintable(rec->lastText()));
    }

    void printingWithoutAPrinterSaysSo()
    {
        if (ReportPrinting::hasPrinter())
            QSKIP("a printer is installed here; the print dialog would open");
        MessagesRecorder::Scope rec;
        TfrmAllBook w(db);
        w.FormShow();
        w.SpeedButton3Click();
        QCOMPARE(rec->texts(), QStringList { u"没有安装打印机，无法打印！"_qs });
    }

    void printedBarcodesDecodeToTheirNumbers()
    {
        if (TestDb::currentEngine() != TestDb::Engine::SQLite)
            QSKIP("the rendering does not depend on the engine");
        TfrmAllBook w(db);
        w.FormShow();
        const QString pdf = QDir(t->dir()).filePath(u"books.pdf"_qs);
        QString error;
        QVERIFY2(ReportPrinting::toPdf(w.frPreview1->report(), pdf, &error), qPrintable(error));
        const QStringList pages = ReportFixtures::pdfToPng(pdf, t->dir(), u"books"_qs, 300);
        // All six labels fit on one page; the check also makes sure that there is a page to
        // decode.
        QCOMPARE(pages.size(), 1);
        // The barcodes are read from the drawn image, so this covers the bars themselves and not
        // just the data in the prepared items. They are sorted because the order of decoding does
        // not matter.
        QCOMPARE(sorted(ReportFixtures::decode(pages)),
                 (QStringList { u"B01"_qs, u"B02"_qs, u"B03"_qs, u"B04"_qs, u"B05"_qs, u"B06"_qs }));
        if (qEnvironmentVariableIsSet("TSG_KEEP_RENDERS")) {
            const QString keep = qEnvironmentVariable("TSG_KEEP_RENDERS");
            QFile::copy(pages.first(), keep + u"/books.png"_qs);
            writeTreeCache();
            w.FormShow();
            w.grab().save(keep + u"/allbook.png"_qs);
        }
    }

    void commandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("N104") << u"N104"_qs << u"frmAllBook"_qs << u"书籍条码书标打印"_qs;
        QTest::newRow("N105") << u"N105"_qs << u"frmAllqikan"_qs << u"打印期刊条形码"_qs;
        QTest::newRow("N106") << u"N106"_qs << u"frmAllreader"_qs << u"打印读者条形码、读者借阅证"_qs;
        QTest::newRow("N109") << u"N109"_qs << u"frmpSelf"_qs << u"自定义条码打印"_qs;
    }
    void commandsOpenTheirWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        // init() runs before every data row and resets the registry, so the commands are
        // registered again each time.
        reports::registerAll();
        // Without a data module the windows have no connection to read; only
        // the opening is looked at here.
        MessagesRecorder::Scope rec;
        QString shown;
        // Takes the title while the dialog is open and then rejects it, so that run() can return.
        ModalDriver::onNext<QDialog>([&shown](QDialog *d) {
            shown = d->windowTitle();
            d->reject();
        });
        QVERIFY(WindowRegistry::instance().run(command));
        QCOMPARE(shown, caption);
        // Made on first use and kept.
        QWidget *first = WindowRegistry::instance().existing(window);
        QVERIFY(first);
        ModalDriver::onNext<QDialog>([](QDialog *d) { d->reject(); });
        WindowRegistry::instance().run(command);
        // The same pointer after the second run shows that closing the dialog did not destroy the
        // window and that the command did not build another.
        QCOMPARE(WindowRegistry::instance().existing(window), first);
    }
};

QTEST_MAIN(TestLabelWindows)
#include "tst_labelwindows.moc"
