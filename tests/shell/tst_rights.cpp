/*
 * Checks that the windows behind 系统设置 stay shut to operators without that right, even when reached
 * from the edit dialogs and their pickers. walkTheDialogs opens the dialogs from the main menu,
 * tries each guarded button by mouse and by handler, and returns the names of those that looked
 * enabled. Meanwhile ShownWindows, a filter on the application, notes which settings windows
 * appeared. The test makes the same walk with different rights and compares both lists, the
 * recorded messages and the row counts. Modal dialogs block their caller, so each reaction is
 * armed before the step that opens its dialog.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ShellHome.h"
#include "Waits.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/audiovisual/addyxDlg.h"
#include "catalogue/audiovisual/yinxiangDlg.h"
#include "catalogue/books/addbookDlg.h"
#include "catalogue/periodicals/addqikanDlg.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "catalogue/trees/booktypeslDlg.h"
#include "catalogue/trees/yinxiangtypeDlg.h"
#include "circulation/RegisterCirculation.h"
#include "circulation/readers/addreaderDlg.h"
#include "circulation/readers/readertypeDlg.h"
#include "core/Db.h"
#include "core/WindowRegistry.h"
#include "shell/mainDlg.h"

#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The windows of the 系统设置 commands that other windows open too.
const QStringList kSettingsWindows
    = { u"frmSetNumLength"_s, u"frmAddCbs"_s, u"frmAddRdType"_s, u"frmbookType"_s, u"frmAddYxType"_s };

// Records every window of kSettingsWindows that shows, and closes it at once.
class ShownWindows : public QObject
{
public:
    // A filter on the application object sees the events of every widget in the main thread, so
    // windows are noticed whoever opens them. It works only while this object lives, which gives
    // each walk a list of its own.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    // Show events also reach ordinary child widgets, hence the cast and the isWindow() test. The
    // reject is queued because the dialog is still in the middle of being shown; it runs once an
    // event loop is turning. Returning false lets the event go on to the window.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && kSettingsWindows.contains(watched->objectName())) {
            if (auto *d = qobject_cast<QDialog *>(watched); d && d->isWindow()) {
                shown << d->objectName();
                QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// A click with the mouse, then the handler as a key would run it: a locked
// command answers neither.
template <class W> void clickAndRun(QAbstractButton *button, W *window, void (W::*handler)())
{
    // A disabled button ignores the mouse, but the direct call passes the button by, so the
    // handler must check the right itself. When the command is allowed it therefore runs twice,
    // which the expected counts in the test depend on.
    QTest::mouseClick(button, Qt::LeftButton);
    (window->*handler)();
}

// In a picker that is also an editor: which edit buttons look enabled, and
// what each reaches by mouse and by its handler.
template <class W>
void tryEditButtons(W *w, const QList<std::pair<QPushButton *, void (W::*)()>> &buttons, QStringList *enabled)
{
    // The enabled state is read before the click, since running a command may change it.
    for (const auto &[button, handler] : buttons) {
        if (button->isEnabled())
            *enabled << w->objectName() + u'.' + button->objectName();
        clickAndRun(button, w, handler);
    }
}

// Arms the reaction to the next publisher list and returns at once; the caller then clicks the
// button that opens it. The list behind the pointer must live until that picker has closed.
void tryPublisherList(QStringList *enabled)
{
    ModalDriver::onNext<Tfrmchubanshe>([enabled](Tfrmchubanshe *p) {
        using T = Tfrmchubanshe;
        tryEditButtons<T>(p,
                          { { p->Button2, &T::Button2Click },
                            { p->Button4, &T::Button4Click },
                            { p->Button5, &T::Button5Click } },
                          enabled);
        // Leaves the picker, so that the click that opened it can return.
        p->Button6Click();
    });
}

// Every road from the edit dialogs to the windows of 系统设置: the number
// widths, the publisher, reader-type and class editors behind the pickers.
QStringList walkTheDialogs(Tfrmmain *main)
{
    // Collects one entry per visit, not per distinct button: the publisher list's three buttons
    // are added again for each dialog that opens it.
    QStringList enabled;
    ModalDriver::onNext<TfrmAddBook>([&enabled](TfrmAddBook *d) {
        if (d->SpeedButton10->isEnabled())
            enabled << u"frmAddBook.SpeedButton10"_s;
        // The handler belongs to the base class, so the template argument is named; deduced from
        // both arguments it would conflict between TfrmAddBook and NumberedItemDialog.
        clickAndRun<catalogue::NumberedItemDialog>(d->SpeedButton10, d,
                                                   &catalogue::NumberedItemDialog::SpeedButton10Click);
        tryPublisherList(&enabled);
        QTest::mouseClick(d->SpeedButton4, Qt::LeftButton);
        ModalDriver::onNext<Tfrmbooktypesl>([&enabled](Tfrmbooktypesl *p) {
            if (p->Button2->isEnabled())
                enabled << u"frmbooktypesl.Button2"_s;
            clickAndRun(p->Button2, p, &Tfrmbooktypesl::Button2Click);
            p->Button6Click();
        });
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        // Closes the edit dialog last, after its pickers are done; until then runCommand below
        // does not return.
        d->BitBtn2Click();
    });
    // The reaction armed above runs inside this call, while the dialog is open.
    main->runCommand(u"N31"_s);

    ModalDriver::onNext<TfrmAddqikan>([&enabled](TfrmAddqikan *d) {
        if (d->SpeedButton10->isEnabled())
            enabled << u"frmAddqikan.SpeedButton10"_s;
        clickAndRun<catalogue::NumberedItemDialog>(d->SpeedButton10, d,
                                                   &catalogue::NumberedItemDialog::SpeedButton10Click);
        tryPublisherList(&enabled);
        QTest::mouseClick(d->SpeedButton4, Qt::LeftButton);
        d->BitBtn2Click();
    });
    main->runCommand(u"N32"_s);

    ModalDriver::onNext<TfrmAddreader>([&enabled](TfrmAddreader *d) {
        if (d->SpeedButton10->isEnabled())
            enabled << u"frmAddreader.SpeedButton10"_s;
        clickAndRun(d->SpeedButton10, d, &TfrmAddreader::SpeedButton10Click);
        // Armed only now, after the number widths were tried, so that it meets the picker opened
        // by SpeedButton1.
        ModalDriver::onNext<Tfrmreadertype>([&enabled](Tfrmreadertype *p) {
            using T = Tfrmreadertype;
            tryEditButtons<T>(p,
                              { { p->Button2, &T::Button2Click },
                                { p->Button4, &T::Button4Click },
                                { p->Button5, &T::Button5Click } },
                              &enabled);
            p->Button6Click();
        });
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        d->BitBtn2Click();
    });
    main->runCommand(u"N33"_s);

    // The audio-visual dialog opens from its list under 系统管理.
    if (!main->gate().allows(u"N137"_s))
        return enabled;
    // Three levels deep: the list opens the edit dialog, which opens the publisher list and then
    // the class tree. Each level arms the next one before opening it and closes itself at the end.
    // An operator without 系统管理 has already returned above.
    ModalDriver::onNext<TfrmYinXiang>([&enabled](TfrmYinXiang *list) {
        ModalDriver::onNext<TfrmAddYx>([&enabled](TfrmAddYx *d) {
            tryPublisherList(&enabled);
            d->SpeedButton4Click();
            ModalDriver::onNext<TfrmYinXiangType>([&enabled](TfrmYinXiangType *p) {
                using T = catalogue::ClassTreeEditor;
                tryEditButtons<T>(p,
                                  { { p->Button2, &T::Button2Click },
                                    { p->Button3, &T::Button3Click },
                                    { p->Button4, &T::Button4Click },
                                    { p->Button5, &T::Button5Click } },
                                  &enabled);
                p->Button6Click();
            });
            d->SpeedButton1Click();
            d->BitBtn2Click();
        });
        list->ToolButton1Click();
        list->reject();
    });
    main->runCommand(u"N137"_s);
    return enabled;
}

// Every right but the one under test, so a refusal can only come from 系统设置.
OperatorRights withoutSettings()
{
    OperatorRights r = OperatorRights::all();
    r.systemSettings = false;
    return r;
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    // An operator without 系统设置 reaches none of its windows through the
    // edit dialogs and pickers, by mouse or by key; one with it reaches them all.
    void settingsWindowsFollowTheRightWhereverTheyOpen()
    {
        ShellHome h(TestDb::currentEngine());
        catalogue::registerAll();
        circulation::registerAll();
        WindowRegistry::instance().createStartupWindows();
        // The publisher list and the class tree each get a row, so that their edit and delete
        // commands have something to work on.
        Db::exec(
            h.db(),
            uR"(INSERT INTO "出版社" ("ISBN", "出版社名称", "出版地") VALUES ('7-02', '人民文学出版社', '北京'))"_s);
        Db::exec(h.db(),
                 uR"(INSERT INTO "音像制品类型" ("分类号", "分类名称", "父号") VALUES ('A', '影视', 0))"_s);
        // Compares the number of rows in the three tables, so it notices added and deleted rows
        // but not a changed text.
        const auto counts = [&h] {
            return QStringList { Db::scalar(h.db(), uR"(SELECT count(*) FROM "出版社")"_s).toString(),
                                 Db::scalar(h.db(), uR"(SELECT count(*) FROM "读者类型")"_s).toString(),
                                 Db::scalar(h.db(), uR"(SELECT count(*) FROM "音像制品类型")"_s).toString() };
        };
        const QStringList before = counts();
        Tfrmmain *main = frmmain();
        main->refreshCommands();
        MessagesRecorder::Scope rec;

        // The operator of the report (基本操作 and 系统查询), and one with every other right.
        OperatorRights desk;
        desk.basicOperations = true;
        desk.systemQuery = true;
        // The first operator also lacks 系统管理 and stops before the audio-visual part; the second
        // one walks all of it.
        for (const OperatorRights &rights : { desk, withoutSettings() }) {
            main->applyRights(rights);
            ShownWindows watch;
            QCOMPARE(walkTheDialogs(main), QStringList());
            // Lets queued work run first, so that a window opening late is still recorded.
            Waits::settle();
            QCOMPARE(watch.shown, QStringList());
            QCOMPARE(rec->entries.size(), 0); // not even a delete's question
            QCOMPARE(counts(), before);
        }

        // With the right, each of them opens (and each delete asks; No keeps the rows).
        main->applyRights(OperatorRights::all());
        // Ten refusals: five editors with a delete are visited (three publisher lists, the reader
        // types, the class tree), and each delete is tried twice, by mouse and by handler.
        for (int i = 0; i < 10; ++i)
            rec->answers.enqueue(Messages::Answer::No);
        ShownWindows watch;
        const QStringList enabled = walkTheDialogs(main);
        Waits::settle();
        // Books give 5 (number width, three publisher buttons, class button), periodicals 4,
        // readers 4, and the audio-visual part 7 (three publisher buttons and four of the class
        // tree): 5 + 4 + 4 + 7 = 20.
        QCOMPARE(enabled.size(), 20);
        // Three dialogs have the number-width button, and each runs it by mouse and by handler: 3
        // x 2 = 6.
        QVERIFY(watch.shown.count(u"frmSetNumLength"_s) == 6);
        for (const QString &name : kSettingsWindows)
            QVERIFY2(watch.shown.contains(name), qPrintable(name + u": "_s + watch.shown.join(u' ')));
        QCOMPARE(counts(), before);
    }
};

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
