/*
 * Drives the print preview the way a user does, by its buttons, menu and keys. Most tests build a
 * TfrmYulan on the stack, lay out the label template with 50 books (three pages), click, and then
 * read the state back from the ReportPreviewWidget inside it. Only the test of fresh windows goes
 * through ReportEngine::preview(), whose window is reached by a timer. File names and answers for
 * the dialogs are queued in a MessagesRecorder before the click that needs them, and the messages
 * shown are read from it afterwards.
 */
#include <QtTest>

#include "FullDisk.h"
#include "MessagesRecorder.h"
#include "ReportFixtures.h"
#include "core/Gbk.h"
#include "core/Home.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/ReportEngine.h"
#include "core/reportengine/ReportPreviewWidget.h"
#include "core/reportengine/ReportPrinting.h"
#include "core/reportengine/yulanDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>

#include <functional>

namespace {

// Counts hidden windows as well, since allWidgets() lists every widget that exists. Zero therefore
// means that the windows were destroyed, not merely closed.
int previewWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        n += qobject_cast<TfrmYulan *>(w) != nullptr;
    return n;
}

// Runs the action on the preview window once it is shown, then closes it.
void onPreview(std::function<void(TfrmYulan *)> action)
{
    // Has to be called before ReportEngine::preview(), which returns only once its window is
    // closed: the timer fires in the event loop that runs meanwhile. The action is copied into the
    // timer, but what it captures by reference must live until preview() returns.
    QTimer::singleShot(0, [action] {
        TfrmYulan *w = TfrmYulan::current();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        action(w);
        // The action may have closed the window itself. Only the pointer is compared, so a window
        // that is already gone is not touched.
        if (TfrmYulan::current() == w)
            w->findChild<QToolButton *>(QStringLiteral("CloseButton"))->click();
    });
}

// Finds a button by object name at any depth. The result is null if there is none, so a renamed
// button breaks the tests that use it.
QToolButton *button(QWidget *w, const char *name)
{
    return w->findChild<QToolButton *>(QString::fromLatin1(name));
}

// The label template, not to be confused with ReportFixtures::books(n), which gives the rows to
// fill it with.
ReportTemplate books()
{
    return *BuiltinTemplates::forFile(QStringLiteral("report/bookCode.frf"));
}

} // namespace

// Pages are numbered from 0 in the widget and from 1 in what the user reads, so page index 2 is
// "第3页".
class TestReportPreview : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Every test gets an empty home folder, where no template file can take the place of the
        // built-in one. Assigning the new folder deletes the one from the test before.
        m_home = std::make_unique<QTemporaryDir>();
        Home::setDir(m_home->path());
    }

    // Printing barcodes twice shows two fresh windows; none is left after either.
    void eachPreviewIsAFreshWindow()
    {
        MessagesRecorder::Scope rec;
        // A QPointer turns null when its window is deleted, so the windows can be checked after
        // they are gone.
        QList<QPointer<TfrmYulan>> seen;
        QList<int> pages;
        for (int run = 0; run < 2; ++run) {
            onPreview([&](TfrmYulan *w) {
                seen << w;
                pages << w->frPreview1()->pageCount();
                QCOMPARE(w->windowTitle(), QStringLiteral("打印预览"));
                QVERIFY(w->windowState() & Qt::WindowMaximized);
                QVERIFY(w->isModal());
                // A page turned in the first window must not carry into the second.
                QCOMPARE(w->frPreview1()->currentPage(), 0);
                w->frPreview1()->lastPage();
            });
            ReportEngine::preview(QStringLiteral("report/bookCode.frf"), ReportFixtures::books(50));
            // Checked straight after preview() returns, without running the event loop again, so
            // the window must be deleted by then and not left for later.
            QCOMPARE(previewWindows(), 0);
            QVERIFY(!TfrmYulan::current());
        }
        QCOMPARE(seen.size(), 2);
        QVERIFY(!seen[0] && !seen[1]); // both released
        QCOMPARE(pages, (QList<int> { 3, 3 }));
        QVERIFY(rec->entries.isEmpty()); // the template file is missing: no message
    }

    void buttonsAndZoomMenu()
    {
        // Stands on the stack although it deletes itself on close, so no test may close such a
        // window: that would delete an object that was not made with new.
        TfrmYulan w;
        QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
        struct Button
        {
            const char *name;
            const char16_t *caption;
            const char16_t *hint;
        };
        const Button buttons[] = {
            { "ZoomButton", u"100%", u"" },
            { "PageWidthButton", u"页宽", u"" },
            { "FirstPageButton", u"首页", u"" },
            { "PriorPageButton", u"上页", u"" },
            { "NextPageButton", u"下页", u"" },
            { "LastPageButton", u"末页", u"" },
            { "OpenButton", u"打开", u"" },
            { "SaveButton", u"保存", u"保存报表到文本文件｜网页文件｜ＥＸＣＥＬ" },
            { "FindButton", u"查找", u"" },
            { "SetupButton", u"设置", u"设置打印机" },
            { "PrintButton", u"打印", u"开始打印" },
            { "CloseButton", u"关闭", u"" },
        };
        // Captions and hints are compared in full, and an empty hint requires that the button has
        // no tooltip.
        for (const Button &b : buttons) {
            QToolButton *tb = button(&w, b.name);
            // Stops with the name of the missing button before the pointer is used.
            QVERIFY2(tb, b.name);
            QCOMPARE(tb->text(), QString::fromUtf16(b.caption));
            QCOMPARE(tb->toolTip(), QString::fromUtf16(b.hint));
        }
        QCOMPARE(button(&w, "ZoomButton")->menu(), w.zoomMenu());
        QStringList items;
        for (QAction *a : w.zoomMenu()->actions())
            items << a->text();
        // The order of the entries counts as well as their texts.
        QCOMPARE(items, (QStringList { "200%", "150%", "100%", "75%", "50%", "25%", "10%", "一页", "双页" }));
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("Image1"))); // the banner
        QCOMPARE(w.frPreview1()->objectName(), QStringLiteral("frPreview1"));
    }

    void zoomItems()
    {
        TfrmYulan w;
        w.frPreview1()->prepare(books(), ReportFixtures::books(50));
        // The fitting zoom modes depend on the size of the viewport, which is real only once the
        // window has been shown.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ReportPreviewWidget *p = w.frPreview1();
        // Triggers a menu entry and returns the scale it leads to, so each zoom step can be
        // compared with the one at 100%.
        auto trigger = [&](const char *name) {
            w.zoomMenu()->findChild<QAction *>(QString::fromLatin1(name))->trigger();
            return p->pixelsPerMm();
        };
        const double at100 = trigger("Zoom100");
        // At 100% a millimetre on paper is a millimetre on screen. With 96 dpi, for example, that
        // makes 96 / 25.4, about 3.78 pixels.
        QCOMPARE(at100, p->logicalDpiX() / 25.4);
        QCOMPARE(trigger("Zoom200"), 2 * at100);
        QCOMPARE(trigger("Zoom10"), 0.1 * at100);
        QWidget *viewport = p->findChild<QScrollArea *>()->viewport();
        trigger("ZoomOnePage");
        // The sheet is A4, 210 × 297 mm, and has to fit in both directions. Two pages stand side
        // by side and so need 420 mm of width.
        QVERIFY(297 * p->pixelsPerMm() <= viewport->height());
        QVERIFY(210 * p->pixelsPerMm() <= viewport->width());
        QCOMPARE(p->pagesShown(), 1);
        trigger("ZoomTwoPages");
        QCOMPARE(p->pagesShown(), 2);
        QVERIFY(2 * 210 * p->pixelsPerMm() <= viewport->width());
        button(&w, "PageWidthButton")->click();
        QCOMPARE(p->zoomMode(), ReportPreviewWidget::ZoomMode::PageWidth);
        // Lets pending layout and resize events run before the width is measured.
        QApplication::processEvents();
        // Page width leaves 24 pixels of the viewport free, and the check allows less than one
        // pixel for rounding.
        QVERIFY(qAbs(210 * p->pixelsPerMm() - (viewport->width() - 24)) < 1);
    }

    void pageButtons()
    {
        TfrmYulan w;
        w.frPreview1()->prepare(books(), ReportFixtures::books(50));
        ReportPreviewWidget *p = w.frPreview1();
        QLabel *status = w.findChild<QLabel *>(QStringLiteral("StatusLabel"));
        QCOMPARE(status->text(), QStringLiteral("第1页 / 共3页"));
        // Going back from the first page does nothing, just as going on from the last one does
        // nothing below.
        button(&w, "PriorPageButton")->click();
        QCOMPARE(p->currentPage(), 0);
        button(&w, "NextPageButton")->click();
        button(&w, "NextPageButton")->click();
        button(&w, "NextPageButton")->click(); // stays on the last page
        QCOMPARE(p->currentPage(), 2);
        QCOMPARE(status->text(), QStringLiteral("第3页 / 共3页"));
        button(&w, "FirstPageButton")->click();
        QCOMPARE(p->currentPage(), 0);
        button(&w, "LastPageButton")->click();
        QCOMPARE(p->currentPage(), 2);
        // Sent to the preview widget itself, which has to handle the key without help from the
        // window's buttons.
        QTest::keyClick(p, Qt::Key_PageUp);
        QCOMPARE(p->currentPage(), 1);
    }

    void findTurnsToTheMatch()
    {
        MessagesRecorder::Scope rec;
        TfrmYulan w;
        w.frPreview1()->prepare(books(), ReportFixtures::books(50));
        ReportPreviewWidget *p = w.frPreview1();
        button(&w, "FindButton")->click();
        // The window is never shown here, so isVisible() would be false in any case. isVisibleTo()
        // asks whether the panel would show if the window did.
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("FindPanel"))->isVisibleTo(&w));
        w.findEdit()->setText(QStringLiteral("a00030z")); // on page 2, any letter case
        w.findChild<QToolButton *>(QStringLiteral("FindNextButton"))->click();
        // With 24 labels to a page, the 30th book falls on the second one, index 1.
        QCOMPARE(p->currentPage(), 1);
        // foundItem() is an index into the items of the page found, and is of use only together
        // with that page.
        QCOMPARE(p->report().pages[1].items[p->foundItem()].text, QStringLiteral("A00030Z"));
        // The only match: searching on comes round to it again.
        QVERIFY(p->find(QStringLiteral("a00030z")));
        QCOMPARE(p->foundPage(), 1);
        // A new text searches from the page shown.
        QVERIFY(p->find(QStringLiteral("第49卷"), true));
        // The 49th book is the first one after two full pages of 24.
        QCOMPARE(p->currentPage(), 2);

        w.findEdit()->setText(QStringLiteral("不存在的书"));
        // A search without a match gives one message and leaves the page where it is.
        w.FindNextClick();
        QCOMPARE(rec->texts(), QStringList { QStringLiteral("没有找到“不存在的书”！") });
        QCOMPARE(p->currentPage(), 2);
    }

    // "保存" writes our own file, a PDF or text; "打开" shows a saved report again.
    void saveAndOpen()
    {
        MessagesRecorder::Scope rec;
        const QString saved = m_home->filePath(QStringLiteral("books"));
        {
            TfrmYulan w;
            w.frPreview1()->prepare(books(), ReportFixtures::books(50));
            // Queued as the answer to the file dialog. Each click on the button uses up one name,
            // so a name must be added before every click.
            rec->fileNames << saved;
            button(&w, "SaveButton")->click();
            QVERIFY(QFile::exists(saved + QStringLiteral(".tsr"))); // the suffix is added
            rec->fileNames << m_home->filePath(QStringLiteral("books.pdf"));
            button(&w, "SaveButton")->click();
            QFile pdf(m_home->filePath(QStringLiteral("books.pdf")));
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QVERIFY(pdf.read(5) == "%PDF-");
            rec->fileNames << m_home->filePath(QStringLiteral("books.txt"));
            button(&w, "SaveButton")->click();
            QFile txt(m_home->filePath(QStringLiteral("books.txt")));
            QVERIFY(txt.open(QIODevice::ReadOnly));
            // The text file is written in GBK, so reading it as UTF-8 would garble the title
            // looked for. The web page below is UTF-8.
            const QString text = Gbk::decode(txt.readAll());
            QVERIFY(text.contains(QStringLiteral("—— 第3页 ——")));
            QVERIFY(text.contains(QStringLiteral("红楼梦（第50卷）")));
            // The web page and the workbook that the button's hint names.
            QVERIFY(ReportPreviewWidget::saveFormats().contains(QStringLiteral("*.htm")));
            QVERIFY(ReportPreviewWidget::saveFormats().contains(QStringLiteral("*.xls")));
            rec->fileNames << m_home->filePath(QStringLiteral("books.htm"));
            button(&w, "SaveButton")->click();
            QFile htm(m_home->filePath(QStringLiteral("books.htm")));
            QVERIFY(htm.open(QIODevice::ReadOnly));
            const QString page = QString::fromUtf8(htm.readAll());
            QVERIFY(page.contains(QStringLiteral("<h3>—— 第3页 ——</h3>")));
            QVERIFY(page.contains(QStringLiteral("<td>红楼梦（第50卷）</td>")));
            rec->fileNames << m_home->filePath(QStringLiteral("books.xls"));
            button(&w, "SaveButton")->click();
            QFile xls(m_home->filePath(QStringLiteral("books.xls")));
            QVERIFY(xls.open(QIODevice::ReadOnly));
            const QByteArray book = xls.readAll();
            QVERIFY(book.startsWith("\xD0\xCF\x11\xE0"));
            // The workbook holds its text as UTF-16, so the title is looked for as raw bytes, two
            // per character: 9 characters, 18 bytes. The title of the 50th book stands on the last
            // page, which shows that the save did not stop after the first.
            const QString title = QStringLiteral("红楼梦（第50卷）");
            QVERIFY(
                book.contains(QByteArray(reinterpret_cast<const char *>(title.utf16()), title.size() * 2)));
            // Saving over a file asks first; No keeps it.
            rec->fileNames << m_home->filePath(QStringLiteral("books.txt"));
            rec->answers << Messages::Answer::No;
            // Closed first, so that the test's own handle cannot get in the way of the save.
            txt.close();
            const QDateTime before = QFileInfo(txt).lastModified();
            button(&w, "SaveButton")->click();
            QCOMPARE(rec->entries.last().kind, QStringLiteral("confirm"));
            // QFileInfo keeps what it has read, so a new one is made here to get the present time
            // of the file.
            QCOMPARE(QFileInfo(txt).lastModified(), before);
        }
        // The question just asked is in entries but not in texts(), which is why this list can be
        // empty after it.
        QVERIFY(rec->texts().isEmpty());

        TfrmYulan w;
        // Starts on a different report, so that the three pages checked below come from the opened
        // file.
        w.frPreview1()->prepare(*BuiltinTemplates::forWindow(QStringLiteral("TfrmToday")), ReportData());
        rec->fileNames << saved + QStringLiteral(".tsr");
        button(&w, "OpenButton")->click();
        QCOMPARE(w.frPreview1()->pageCount(), 3);
        QCOMPARE(w.frPreview1()->report().pageTexts(2).first(), QStringLiteral("红楼梦（第49卷）"));
        // A saved report holds finished pages without the template and rows behind them, so it can
        // be shown but not laid out anew.
        QVERIFY(!w.frPreview1()->hasSource());

        // A file that is not a saved report is refused and the pages stay.
        rec->fileNames << m_home->filePath(QStringLiteral("books.pdf"));
        button(&w, "OpenButton")->click();
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->lastText().contains(QStringLiteral("books.pdf")));
        QCOMPARE(w.frPreview1()->pageCount(), 3);
    }

    // A full disk: every kind of saved file keeps the old one whole, and the
    // message names the file.
    void saveOnAFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("suffix");
        // The suffix is both the name of the row and its data. It selects the file format, so
        // every writer is tried.
        for (const char *suffix : { "tsr", "pdf", "txt", "htm", "xls" })
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }
    void saveOnAFullDiskKeepsTheOldFile()
    {
        QFETCH(QString, suffix);
        MessagesRecorder::Scope rec;
        TfrmYulan w;
        w.frPreview1()->prepare(books(), ReportFixtures::books(50));
        // A folder of its own, so that the listing at the end shows only what this save left
        // behind.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("books.") + suffix);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        bool saved = true;
        {
            // The limit holds until the end of the block, so only the save runs under it and the
            // checks afterwards can use files freely.
            FullDisk disk(1024);
            saved = w.frPreview1()->saveReport(path);
        }
        QVERIFY(!saved);
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->lastText().contains(path), qPrintable(rec->lastText()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        // Hidden files are listed as well, so a half-written temporary file left next to the old
        // one would be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList { QFileInfo(path).fileName() });
    }

    void noPrinterIsAMessage()
    {
        // Runs only where no printer is installed, as the message under test appears nowhere else.
        if (ReportPrinting::hasPrinter())
            QSKIP("this machine has a printer");
        MessagesRecorder::Scope rec;
        TfrmYulan w;
        w.frPreview1()->prepare(books(), ReportFixtures::books(3));
        button(&w, "PrintButton")->click();
        QCOMPARE(rec->texts(), QStringList { ReportPrinting::noPrinterText() });
        QCOMPARE(rec->entries.first().icon, Messages::Icon::Warning);
    }

    // A new page set-up lays the template out again on the new paper.
    void pageSetupLaysOutAgain()
    {
        ReportPreviewWidget p;
        p.prepare(books(), ReportFixtures::books(50));
        p.lastPage();
        QVERIFY(p.applyPageLayout(QSizeF(297, 210), QMarginsF(7, 5, 7, 5)));
        QCOMPARE(p.report().pageSize, QSizeF(297, 210));
        // QMarginsF takes left, top, right, bottom, so 5 is the top margin. The new page is
        // written back into the widget's own template, the one that later layouts start from.
        QCOMPARE(p.sourceTemplate()->page.top, 5.0);
        QCOMPARE(p.pageCount(), 3); // still 3 × 8 to a sheet
        // The page shown is kept when the report is laid out again.
        QCOMPARE(p.currentPage(), 2);
        // Margins that leave no room are not taken.
        QVERIFY(p.applyPageLayout(QSizeF(210, 297), QMarginsF(150, 0, 150, 0)));
        QCOMPARE(p.sourceTemplate()->page.left, 7.0);

        ReportPreviewWidget opened;
        // Given finished pages only, the widget has nothing to lay out again, so even a usable
        // paper size is turned down with false.
        opened.setReport(p.report());
        QVERIFY(!opened.applyPageLayout(QSizeF(100, 100), QMarginsF()));
    }

    // The embedded preview of the label windows: an empty selection prints nothing.
    void embeddedPreviewOfAnEmptySelection()
    {
        MessagesRecorder::Scope rec;
        ReportPreviewWidget p;
        p.prepare(books(), ReportData(ReportFixtures::books(0)));
        QCOMPARE(p.pageCount(), 1);
        // This has to stay silent on a machine without a printer too, so the blank report must be
        // turned away before the printer is looked for.
        QVERIFY(!p.print());
        QVERIFY(rec->entries.isEmpty());
    }

    // What a person sees: the window with a sheet of labels (kept for the report).
    void screenshot()
    {
        TfrmYulan w;
        w.frPreview1()->prepare(books(), ReportFixtures::books(50));
        w.resize(1100, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.zoomMenu()->findChild<QAction *>(QStringLiteral("ZoomOnePage"))->trigger();
        const QImage shot = w.grab().toImage();
        // A window that was grabbed before it painted would be almost empty, and the threshold
        // catches that.
        QVERIFY(ReportFixtures::inkPixels(shot) > 10000);
        shot.save(QStringLiteral(TSG_BINARY_DIR "/report-preview.png"));
    }

private:
    // Owns the home folder of the running test; init() replaces it before the next one.
    std::unique_ptr<QTemporaryDir> m_home;
};

// As a test of widgets it needs a QApplication, which this macro sets up before the slots run.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
