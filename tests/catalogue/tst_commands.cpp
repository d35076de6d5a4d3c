/*
 * Runs the settings commands of the main window from end to end and checks that each opens its
 * editor. The windows are registered first, then the startup windows are created, and only then is
 * the main window fetched and given its rights. Each command blocks on a modal window, so an
 * onDialog() handler is queued beforehand to inspect that window and close it. What the handler
 * saw comes back through a captured flag.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "catalogue/CatalogueFixture.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "catalogue/trees/ClassTree.h"
#include "catalogue/trees/booktypeDlg.h"
#include "catalogue/trees/yinxiangtypeDlg.h"
#include "core/WindowRegistry.h"
#include "shell/mainDlg.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Runs fn on the modal dialog of type T as soon as it is shown.
template <class T> void onDialog(std::function<void(T *)> fn, int triesLeft = 6000)
{
    // Polls every 10 ms from the event loop, including the one a modal dialog runs, until a dialog
    // of type T is active or the tries run out.
    QTimer::singleShot(10, [fn, triesLeft] {
        if (auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget()))
            fn(dlg);
        else if (triesLeft > 0)
            onDialog<T>(fn, triesLeft - 1);
    });
}
} // namespace

// The main window's 【系统设置】 commands that open the class and publisher editors.
class TestCatalogueCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void settingsCommandsOpenTheEditors()
    {
        ShellHome h(TestDb::currentEngine());
        catalogue::registerAll();
        WindowRegistry::instance().createStartupWindows();
        MessagesRecorder::Scope rec;
        Tfrmmain *main = frmmain();
        OperatorRights rights;
        rights.systemSettings = true;
        main->applyRights(rights);
        // The enabled state of the actions is checked only after the new rights have been applied
        // and the commands refreshed.
        main->refreshCommands();
        for (const QString &item : { u"N4"_qs, u"N136"_qs, u"N5"_qs })
            QVERIFY2(main->findChild<QAction *>(item)->isEnabled(), qPrintable(item));

        // "图书类型设置": the seeded main classes, rebuilt from the table; the cache written on close.
        bool shown = false;
        // The flag stays false both when the editor never appears and when it shows a different
        // number of main classes, so one check covers both.
        onDialog<TfrmbookType>([&shown](TfrmbookType *editor) {
            shown = editor->TreeView1->topLevelItemCount() == 22;
            editor->Button6Click();
        });
        QVERIFY(main->runCommand(u"N4"_qs));
        QVERIFY(shown);
        QCOMPARE(catalogue::ClassTrees::loadCache(h.path(u"excel/tree.txt"_qs)).tree.size(), 22);

        // Reset, or the result of the first command would hide a failure of this one.
        shown = false;
        onDialog<TfrmYinXiangType>([&shown](TfrmYinXiangType *editor) {
            // isVisibleTo() asks whether the button would show along with the editor, so here the
            // pick button is on offer, unlike in the publisher list below.
            shown = editor->Button1->isVisibleTo(editor);
            editor->Button6Click();
        });
        QVERIFY(main->runCommand(u"N136"_qs));
        QVERIFY(shown);
        QVERIFY(QFileInfo::exists(h.path(u"excel/treeyx.txt"_qs)));

        // "出版社内容设置": maintenance, the pick button hidden.
        bool hidden = false;
        onDialog<Tfrmchubanshe>([&hidden](Tfrmchubanshe *list) {
            hidden = list->Button1->isHidden();
            list->Button6Click();
        });
        QVERIFY(main->runCommand(u"N5"_qs));
        QVERIFY(hidden);
        QCOMPARE(rec->texts(), QStringList());

        // Without the right nothing opens.
        main->applyRights(OperatorRights());
        // Default rights leave system settings off, and runCommand reports the refusal by
        // returning false.
        QVERIFY(!main->runCommand(u"N5"_qs));
    }
};

QTEST_MAIN(TestCatalogueCommands)
#include "tst_commands.moc"
