/*
 * Drives the report designer as an operator would and checks what ends up in the template, in the
 * saved file and in the report laid out from it. Some tests open it through
 * ReportEngine::design(), which blocks while the dialog is up, so their steps are queued on a
 * timer beforehand; the others build a ReportDesigner directly and call it. Edits go to the
 * selected view or band, so a selection comes before each change in the panel. Each test gets a
 * fresh home folder from init(), and questions are answered from a queue in the message recorder.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ReportFixtures.h"
#include "core/Home.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/DesignerItems.h"
#include "core/reportengine/ReportDesigner.h"
#include "core/reportengine/ReportEngine.h"
#include "core/reportengine/TemplateStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>

#include <functional>

namespace {

const QString kBookCode = QStringLiteral("report/bookCode.frf");
// The order counts: fieldListAndViews() compares the designer's list with this one entry by entry
// and double-clicks entry 1, 书籍编号.
const QStringList kBookFields
    = { QStringLiteral("ID"),       QStringLiteral("书籍编号"), QStringLiteral("书籍名称"),
        QStringLiteral("中图分类"), QStringLiteral("种次号"),   QStringLiteral("索书号") };

// Finds a panel widget by its object name at any depth. The callers use the result at once, so the
// name and the type must both match; the warning tells which name did not.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("no %s", name);
    return c;
}

// Actions are QObjects too, so the same search finds them among the designer's children.
QAction *action(QWidget *w, const char *name)
{
    return child<QAction>(w, name);
}

// Edits a line edit as the operator does (textEdited, not just setText).
void typeInto(QLineEdit *e, const QString &text)
{
    // insert() puts its text in place of the selection, so selecting everything first replaces the
    // old text instead of adding to it.
    e->selectAll();
    e->insert(text);
}

// For steps that run inside design(), where the test has no pointer to the dialog. Gives null when
// the active modal window is not a designer, or when there is none.
ReportDesigner *activeDesigner()
{
    return qobject_cast<ReportDesigner *>(QApplication::activeModalWidget());
}

} // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The new folder exists before the assignment deletes the old one with its contents, so no
        // test finds a template that another one saved.
        m_home = std::make_unique<QTemporaryDir>();
        Home::setDir(m_home->path());
    }

    // What the designer saves is what the print command lays out; removing
    // the file falls back to the built-in layout without a word.
    void savedTemplateChangesTheLayout()
    {
        MessagesRecorder::Scope rec;
        // Must be queued before design() is called: the dialog's event loop fires it once the
        // designer is up, and closing the designer at its end lets design() return.
        QTimer::singleShot(0, [] {
            ReportDesigner *d = activeDesigner();
            QVERIFY(d);
            QVERIFY(QTest::qWaitForWindowExposed(d));
            // Selecting the barcode points the panel at it, so the symbology and the text switch
            // below change this view and no other.
            QVERIFY(d->selectView(QStringLiteral("Barcode1")));
            auto *sym = child<QComboBox>(d, "comboSymbology");
            sym->setCurrentIndex(sym->findText(QStringLiteral("Code 39")));
            child<QCheckBox>(d, "checkShowText")->setChecked(false);
            QVERIFY(d->selectView(QStringLiteral("Memo2")));
            typeInto(child<QLineEdit>(d, "editText"), QStringLiteral("分类：[中图分类]"));
            child<QCheckBox>(d, "checkBold")->setChecked(true);
            // Height and rows are set with the band selected, not a view. Seven rows replace the
            // built-in eight, which changes the page counts checked below.
            d->selectBand(ReportBand::Kind::MasterData);
            child<QDoubleSpinBox>(d, "spinBandHeight")->setValue(37);
            child<QSpinBox>(d, "spinRows")->setValue(7);
            // Saving comes first, so that closing finds nothing unsaved and asks no question; the
            // recorder is checked for that after design() returns.
            action(d, "actSave")->trigger();
            action(d, "actClose")->trigger();
        });
        QVERIFY(ReportEngine::design(kBookCode, kBookFields));
        QVERIFY(rec->entries.isEmpty());
        QVERIFY(QFile::exists(m_home->filePath(kBookCode)));

        // Reads the file back from the home folder, so the checks below see what was written and
        // not what the designer held in memory.
        const ReportTemplate t = ReportEngine::loadTemplate(kBookCode);
        QCOMPARE(t.view(QStringLiteral("Barcode1"))->symbology, ReportView::Symbology::Code39);
        QVERIFY(!t.view(QStringLiteral("Barcode1"))->showText);
        QVERIFY(t.view(QStringLiteral("Memo2"))->font.bold);
        QCOMPARE(t.band(ReportBand::Kind::MasterData)->height, 37.0);
        const PreparedReport r = ReportEngine::prepare(t, ReportFixtures::books(50));
        QCOMPARE(r.pageCount(), 3); // 3 × 7 to a sheet now: 21 + 21 + 8
        // Each label has three views, Barcode1, Memo1 and Memo2, so the eight labels left on the
        // last sheet make 24 items.
        QCOMPARE(r.pages[2].items.size(), 8 * 3);
        QVERIFY(r.pageTexts(0).contains(QStringLiteral("分类：I247.5")));
        // The rest of the template is as it was.
        const ReportTemplate builtin = *BuiltinTemplates::forFile(kBookCode);
        QCOMPARE(t.view(QStringLiteral("Memo1"))->text, builtin.view(QStringLiteral("Memo1"))->text);
        QCOMPARE(t.view(QStringLiteral("Barcode1"))->rect, builtin.view(QStringLiteral("Barcode1"))->rect);

        QVERIFY(QFile::remove(m_home->filePath(kBookCode)));
        // Without the file the same call gives the built-in layout: 3 × 8 = 24 labels to a sheet,
        // so 50 books make 24 + 24 + 2. The page count is 3 as before; only the two labels on the
        // last sheet tell the layouts apart.
        const PreparedReport fallback
            = ReportEngine::prepare(ReportEngine::loadTemplate(kBookCode), ReportFixtures::books(50));
        QCOMPARE(fallback.pageCount(), 3);
        QCOMPARE(fallback.pages[2].items.size(), 2 * 3);
        QVERIFY(fallback.pageTexts(0).contains(QStringLiteral("TP312/1")));
        QVERIFY(rec->entries.isEmpty());
    }

    void fieldListAndViews()
    {
        ReportDesigner d(kBookCode, *BuiltinTemplates::forFile(kBookCode), kBookFields);
        auto *list = child<QListWidget>(&d, "FieldList");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        QCOMPARE(shown, kBookFields);

        // A field goes into the selected text, becomes a barcode's data, a picture's field.
        QVERIFY(d.selectView(QStringLiteral("Memo1")));
        // In a text view the field is added after what is there, in brackets. A barcode holds one
        // value, so further down [ID] replaces its old text, and a picture keeps the bare name in
        // its field member.
        d.insertField(QStringLiteral("种次号"));
        QCOMPARE(d.currentTemplate().view(QStringLiteral("Memo1"))->text,
                 QStringLiteral("[书籍名称][种次号]"));
        QCOMPARE(child<QLineEdit>(&d, "editText")->text(), QStringLiteral("[书籍名称][种次号]"));
        QVERIFY(d.selectView(QStringLiteral("Barcode1")));
        d.insertField(QStringLiteral("ID"));
        QCOMPARE(d.currentTemplate().view(QStringLiteral("Barcode1"))->text, QStringLiteral("[ID]"));
        // A new view is selected at once, which is why insertField() below reaches the picture
        // without a selectView().
        DesignViewItem *pic = d.addView(ReportView::Kind::Picture);
        QCOMPARE(pic->view().name, QStringLiteral("Picture1"));
        d.insertField(QStringLiteral("书籍名称"));
        QCOMPARE(d.currentTemplate().view(QStringLiteral("Picture1"))->field, QStringLiteral("书籍名称"));

        // New views get the next free name of their kind, in the selected band.
        d.selectBand(ReportBand::Kind::MasterData);
        // The template already has Memo1 and Memo2, so the next text view is Memo3; lines are
        // counted on their own and start at Line1.
        QCOMPARE(d.addView(ReportView::Kind::Text)->view().name, QStringLiteral("Memo3"));
        QCOMPARE(d.addView(ReportView::Kind::Line)->view().name, QStringLiteral("Line1"));
        // The footer has to be in the template before it can be selected and take a view.
        d.setBandPresent(ReportBand::Kind::PageFooter, true);
        d.selectBand(ReportBand::Kind::PageFooter);
        DesignViewItem *chart = d.addView(ReportView::Kind::Chart);
        QCOMPARE(chart->band()->kind(), ReportBand::Kind::PageFooter);
        QCOMPARE(d.currentTemplate().band(ReportBand::Kind::PageFooter)->views.size(), 1);
        // The chart is still selected from addView(), so it is the view that goes, and the footer
        // is empty when it is taken out.
        d.deleteSelected();
        QVERIFY(!d.currentTemplate().view(QStringLiteral("Chart1")));
        d.setBandPresent(ReportBand::Kind::PageFooter, false);
        QVERIFY(!d.currentTemplate().band(ReportBand::Kind::PageFooter));
        // The band actions must follow changes made by code as well as by a click.
        QVERIFY(action(&d, "actBand_masterData")->isChecked());
        QVERIFY(!action(&d, "actBand_pageFooter")->isChecked());

        // Double-clicking a field with nothing selected adds a text view for it.
        for (QGraphicsItem *i : d.canvas()->scene()->selectedItems())
            i->setSelected(false);
        // The signal is sent by hand, as the designer is not on screen here. Item 1 is 书籍编号, and
        // the new view must end up selected with that field as its text.
        emit list->itemDoubleClicked(list->item(1));
        QCOMPARE(d.selectedView()->view().text, QStringLiteral("[书籍编号]"));
        QVERIFY(d.isModified());
    }

    // Views move and resize with the mouse, in half millimetres.
    void dragToMoveAndResize()
    {
        ReportDesigner d(kBookCode, *BuiltinTemplates::forFile(kBookCode), kBookFields);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QGraphicsView *view = d.canvas();
        const ReportView before = *d.currentTemplate().view(QStringLiteral("Memo2"));
        QVERIFY(d.selectView(QStringLiteral("Memo2")));
        DesignViewItem *item = d.selectedView();
        // Goes from the view's own coordinates through the scene to pixels of the viewport, where
        // mouse events are given. It reads the item's position at each call, so it still fits
        // after the view has moved.
        auto toViewport = [&](QPointF local) { return view->mapFromScene(item->mapToScene(local)); };
        const double px = kDesignScale * view->transform().m11(); // screen pixels per mm
        auto mm = [px](double x, double y) { return QPoint(qRound(x * px), qRound(y * px)); };

        // A point inside the view and away from its corner, so that the drag moves the view
        // instead of resizing it.
        const QPoint grab = toViewport(QPointF(20, 5));
        const QPoint by = mm(10, 2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, grab);
        // A move event names no button as changed but lists the left one as held down; that makes
        // it a drag and not a hover.
        QMouseEvent move(QEvent::MouseMove, grab + by, view->viewport()->mapToGlobal(grab + by), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, grab + by);
        const QRectF moved = d.currentTemplate().view(QStringLiteral("Memo2"))->rect;
        // The mouse moves in whole pixels, yet the result is compared exactly: the steps of half a
        // millimetre absorb the rounding.
        QCOMPARE(moved.x(), before.rect.x() + 10);
        QCOMPARE(moved.y(), before.rect.y() + 2);
        QCOMPARE(moved.size(), before.rect.size());

        // The item's own coordinates start at 0,0 and are millimetres times kDesignScale, so the
        // scaled size gives the bottom right corner, where a press starts a resize.
        const QPointF corner = QRectF(QPointF(0, 0), moved.size() * kDesignScale).bottomRight();
        const QPoint handle = toViewport(corner);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, handle);
        // Five millimetres narrower and three taller, so each direction is tried once.
        const QPoint to = handle + mm(-5, 3);
        QMouseEvent stretch(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton,
                            Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &stretch);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        const QRectF resized = d.currentTemplate().view(QStringLiteral("Memo2"))->rect;
        QCOMPARE(resized.topLeft(), moved.topLeft());
        // The new size lands on the half-millimetre grid.
        QVERIFY(qAbs(resized.width() - (moved.width() - 5)) <= 0.5);
        QVERIFY(qAbs(resized.height() - (moved.height() + 3)) <= 0.5);
        // No remainder means a whole number of half millimetres: 47.5 would pass and 47.3 would
        // not.
        QCOMPARE(std::fmod(resized.width(), 0.5), 0.0);
        // The panel has to follow a change made with the mouse.
        QCOMPARE(child<QDoubleSpinBox>(&d, "spinWidth")->value(), resized.width());
        QApplication::processEvents();
        // The picture is kept for a person to look at; nothing here checks it.
        d.grab().save(QStringLiteral(TSG_BINARY_DIR "/report-designer.png"));
    }

    void geometryAndPageFromThePanel()
    {
        ReportDesigner d(kBookCode, *BuiltinTemplates::forFile(kBookCode), kBookFields);
        QVERIFY(d.selectView(QStringLiteral("Barcode1")));
        child<QDoubleSpinBox>(&d, "spinX")->setValue(5);
        child<QDoubleSpinBox>(&d, "spinWidth")->setValue(40);
        // Only x and width were set. The 7.5 and the height of 20 are the built-in values and must
        // survive an edit of the other two.
        QCOMPARE(d.currentTemplate().view(QStringLiteral("Barcode1"))->rect, QRectF(5, 7.5, 40, 20));
        child<QSpinBox>(&d, "spinColumns")->setValue(2);
        child<QDoubleSpinBox>(&d, "spinLeft")->setValue(15);
        // Taken after both page settings, so that labelWidth() below counts two columns and the
        // left margin of 15.
        const ReportTemplate t = d.currentTemplate();
        QCOMPARE(t.page.columns, 2);
        QCOMPARE(t.page.left, 15.0);
        // The band on the canvas is one label wide.
        QCOMPARE(d.bandItem(ReportBand::Kind::MasterData)->rect().width(),
                 t.page.labelWidth() * kDesignScale);
    }

    // Closing with changes asks; No writes nothing, Cancel stays, Yes saves.
    void closingWithChanges()
    {
        MessagesRecorder::Scope rec;
        {
            ReportDesigner d(kBookCode, *BuiltinTemplates::forFile(kBookCode), kBookFields);
            d.show();
            d.addView(ReportView::Kind::Frame);
            // The answer must be in the queue before close(), because the question is asked and
            // answered inside that call. The added frame is what makes the designer ask.
            rec->answers << Messages::Answer::Cancel;
            d.close();
            QVERIFY(d.isVisible());
            rec->answers << Messages::Answer::No;
            // Escape has to ask the same question as closing the window; the two recorded entries
            // below show that both did.
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(!d.isVisible());
            QCOMPARE(rec->entries.size(), 2);
            QCOMPARE(rec->entries.first().text, QStringLiteral("报表模板已修改，是否保存？"));
            QVERIFY(!QFile::exists(m_home->filePath(kBookCode)));
        }
        {
            ReportDesigner d(kBookCode, *BuiltinTemplates::forFile(kBookCode), kBookFields);
            d.show();
            d.addView(ReportView::Kind::Frame);
            rec->answers << Messages::Answer::Yes;
            d.close();
            QVERIFY(!d.isVisible());
            QVERIFY(d.wasSaved());
            // The file must hold the frame, which shows that Yes wrote the change before the
            // window closed.
            QVERIFY(ReportEngine::loadTemplate(kBookCode).view(QStringLiteral("Frame1")));
        }
        {
            // Drops the questions recorded above, so that the empty list at the end speaks for
            // this close alone.
            rec->clear();
            ReportDesigner d(kBookCode, ReportEngine::loadTemplate(kBookCode), kBookFields);
            d.show();
            d.close(); // nothing changed: no question
            QVERIFY(rec->entries.isEmpty());
        }
    }

    // A file that is not ours is named when it is opened and replaced only on Yes.
    void foreignFileIsKeptUnlessConfirmed()
    {
        MessagesRecorder::Scope rec;
        // The 39 is the length of the text and has to change with it: a larger number would read
        // past the end of the literal.
        const QByteArray foreign("FRF2.4 binary report of another program", 39);
        // QFile creates a file but not its folder, and the home folder of this test starts without
        // one.
        QDir().mkpath(m_home->filePath(QStringLiteral("report")));
        QFile f(m_home->filePath(kBookCode));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(foreign);
        f.close();
        // The recorder is taken by reference, which holds because design() does not return before
        // these steps have closed the dialog.
        QTimer::singleShot(0, [&rec] {
            ReportDesigner *d = activeDesigner();
            QVERIFY(d);
            rec->answers << Messages::Answer::No; // replace the foreign file?
            // With No, save() must report failure and leave the file alone.
            QVERIFY(!d->save());
            rec->answers << Messages::Answer::No; // save before closing?
            d->close();
        });
        // False means that nothing was saved. The recorder then holds the notice about the foreign
        // file from opening it, followed by the question about replacing it.
        QVERIFY(!ReportEngine::design(kBookCode, kBookFields));
        QVERIFY(rec->entries.first().text.contains(QStringLiteral("不是本系统的报表模板")));
        QCOMPARE(rec->entries.at(1).kind, QStringLiteral("confirm"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte, so even a partial write would show.
        QCOMPARE(f.readAll(), foreign);
    }

    // The reader-barcode design command edits the file that printing reads.
    void readerCodeDesignIsReaderCodePrinting()
    {
        QTimer::singleShot(0, [] {
            ReportDesigner *d = activeDesigner();
            QVERIFY(d);
            // The command below passes a backslash and a capital C; the designer must turn that
            // into the path that printing loads, or on a case-sensitive file system the two would
            // use different files.
            QCOMPARE(d->templateFile(), QStringLiteral("report/readercode.frf"));
            QVERIFY(d->selectView(QStringLiteral("Memo2")));
            typeInto(child<QLineEdit>(d, "editText"), QStringLiteral("[读者类型]"));
            QVERIFY(d->save());
            d->close();
        });
        QVERIFY(ReportEngine::design(QStringLiteral("report\\readerCode.frf"),
                                     { QStringLiteral("读者编号"), QStringLiteral("读者类型") }));
        // Loads by the printing path, not the one given to design(). 学生 can appear only if the
        // field put into Memo2 was saved there and filled from the sample readers.
        const PreparedReport r
            = ReportEngine::prepare(ReportEngine::loadTemplate(QStringLiteral("report/readercode.frf")),
                                    ReportFixtures::readers(2, false));
        QVERIFY(r.pageTexts(0).contains(QStringLiteral("学生")));
    }

private:
    // Owns the folder on disk: it is deleted with its files when init() replaces it or when the
    // test object goes.
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
