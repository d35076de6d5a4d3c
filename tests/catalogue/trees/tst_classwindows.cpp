/*
 * Drives the class windows as a user would: the entry dialog, the book and audio-visual class
 * editors, and the picker. The editors show the table and write the cache file when closed, while
 * the picker shows the cache file and sees new classes only after an editor has rewritten it.
 * Modal dialogs block the call that opens them, so a test queues its answer with onDialog() or
 * enterClass() before the click. MessagesRecorder collects the messages shown and supplies answers
 * to questions.
 */
#include <QtTest>

#include "CatalogueFixture.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "catalogue/trees/ClassTreeView.h"
#include "catalogue/trees/addbooktypeDlg.h"
#include "catalogue/trees/booktypeDlg.h"
#include "catalogue/trees/booktypeslDlg.h"
#include "catalogue/trees/yinxiangtypeDlg.h"
#include "core/Gbk.h"
#include "core/Home.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace catalogue;

namespace {

const QString kBookTypes = u"图书类型"_qs;

struct Fixture
{
    TestDb test;
    QSqlDatabase db;
    Fixture() : test(TestDb::currentEngine()), db(test.db())
    {
        fixture::clearClasses(db);
        // The windows find their cache files through Home, so it has to point into this test's own
        // directory before one of them is shown.
        Home::setDir(test.dir());
    }
};

// Runs fn on the modal dialog of type T as soon as it is shown.
template <class T> void onDialog(std::function<void(T *)> fn, int triesLeft = 6000)
{
    // The timer fires inside the dialog's own event loop, so this must be called before the
    // blocking call that opens the dialog. While no dialog of type T is active it tries again
    // every 10 ms, 6000 times by default, which is about a minute.
    QTimer::singleShot(10, [fn, triesLeft] {
        if (auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget()))
            fn(dlg);
        else if (triesLeft > 0)
            onDialog<T>(fn, triesLeft - 1);
    });
}

// Fills the entry dialog and saves.
void enterClass(const QString &code, const QString &name)
{
    // The texts are captured by value because the lambda runs after this function has returned.
    onDialog<ClassEntryDialog>([code, name](ClassEntryDialog *dlg) {
        dlg->Edit1->setText(code);
        dlg->Edit2->setText(name);
        QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
    });
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    // Searches all levels for the exact node text. If several nodes match, the first one found is
    // used.
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void select(QTreeWidget *tree, const QString &text)
{
    QTreeWidgetItem *item = findNode(tree, text);
    // Returns from this helper before a null item could become the current one, which would clear
    // the selection. The calling test itself goes on.
    QVERIFY2(item, qPrintable(text));
    tree->setCurrentItem(item);
}

ClassTree withoutIds(ClassTree tree)
{
    // The cache text holds no IDs, so they are set to 0 at each level before comparing with a tree
    // read back. The tree is taken by value, and the caller's copy keeps its IDs.
    for (ClassNode &n : tree) {
        n.id = 0;
        n.children = withoutIds(n.children);
    }
    return tree;
}

struct ClassRow
{
    // Stays at -1 when no row has the code; 0 cannot serve for that because it marks a top-level
    // class.
    qint64 parent = -1;
    QString name;
};
ClassRow rowOf(const QSqlDatabase &db, const QString &table, const QString &code)
{
    QSqlQuery q = Db::exec(
        db, u"SELECT \"父号\", \"分类名称\" FROM %1 WHERE \"分类号\" = ?"_qs.arg(fixture::q(table)),
        { code });
    return q.next() ? ClassRow { q.value(0).toLongLong(), q.value(1).toString() } : ClassRow {};
}

} // namespace

class TestClassWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void entryDialogRefusesEmptyAndStarredInput_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no code") << QString() << u"文学"_qs << u"分类号和分类名必须填写！"_qs << u"Edit1"_qs;
        QTest::newRow("no name") << u"I"_qs << QString() << u"分类号和分类名必须填写！"_qs << u"Edit2"_qs;
        QTest::newRow("star in code")
            << u"I*2"_qs << u"文学"_qs << u"分类号和分类名不能含有“*”！"_qs << u"Edit1"_qs;
        QTest::newRow("star in name")
            << u"I"_qs << u"文*学"_qs << u"分类号和分类名不能含有“*”！"_qs << u"Edit2"_qs;
        QTest::newRow("accepted") << u"I"_qs << u"文学"_qs << QString() << QString();
    }
    void entryDialogRefusesEmptyAndStarredInput()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        MessagesRecorder::Scope rec;
        TfrmAddBookType dlg;
        dlg.show();
        // The focus check at the end needs an active window, since QApplication::focusWidget()
        // reports nothing for an inactive application.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(!dlg.Accepted);
        dlg.Edit1->setText(code);
        dlg.Edit2->setText(name);
        dlg.BitBtn1Click();
        if (message.isEmpty()) {
            QVERIFY(dlg.Accepted);
            QVERIFY(!dlg.isVisible());
            QCOMPARE(rec->texts(), QStringList());
        } else {
            QCOMPARE(rec->texts(), QStringList { message });
            QCOMPARE(rec->entries.first().caption, u"提示"_qs);
            QVERIFY(!dlg.Accepted);
            QVERIFY(dlg.isVisible());
            // The focus must land on the field at fault, so the user can correct it at once.
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        }
    }

    void editorAddsEditsAndDeletesClasses()
    {
        Fixture t;
        // Two roots, A and B, with the chain A, A1, A11 three levels deep, so that deleting A
        // later has to reach grandchildren.
        fixture::addClass(t.db, kBookTypes, 1, 0, u"A"_qs, u"马列主义"_qs);
        fixture::addClass(t.db, kBookTypes, 2, 1, u"A1"_qs, u"列宁著作"_qs);
        fixture::addClass(t.db, kBookTypes, 3, 2, u"A11"_qs, u"选集"_qs);
        fixture::addClass(t.db, kBookTypes, 4, 0, u"B"_qs, u"哲学"_qs);
        fixture::syncIds(t.db, kBookTypes);
        MessagesRecorder::Scope rec;
        TfrmbookType editor;
        // The database is set before show(), after which the tree already holds the four classes.
        editor.setDatabase(t.db);
        editor.show();
        QCOMPARE(editor.windowTitle(), u"图书类型设置"_qs);
        QCOMPARE(nodeCount(classTreeOf(editor.TreeView1)), 4);

        // A child of the selected class.
        select(editor.TreeView1, u"B*哲学"_qs);
        enterClass(u" B1 "_qs, u"中国哲学"_qs);
        QTest::mouseClick(editor.Button3, Qt::LeftButton);
        // The row is found under B1 without the typed blanks, and its parent 4 is the ID of B.
        QCOMPARE(rowOf(t.db, kBookTypes, u"B1"_qs).parent, 4);
        QCOMPARE(editor.TreeView1->currentItem()->text(0), u"B1*中国哲学"_qs);
        QCOMPARE(editor.TreeView1->currentItem()->parent()->text(0), u"B*哲学"_qs);

        // A sibling of a top-level class, and a child with nothing selected, are top level.
        select(editor.TreeView1, u"A*马列主义"_qs);
        enterClass(u"C"_qs, u"社会科学"_qs);
        QTest::mouseClick(editor.Button2, Qt::LeftButton);
        QCOMPARE(rowOf(t.db, kBookTypes, u"C"_qs).parent, 0);
        // Both the current item and the selection are cleared, so that the editor has no class
        // left to take as the parent.
        editor.TreeView1->setCurrentItem(nullptr);
        editor.TreeView1->clearSelection();
        enterClass(u"D"_qs, u"历史"_qs);
        QTest::mouseClick(editor.Button3, Qt::LeftButton);
        QCOMPARE(rowOf(t.db, kBookTypes, u"D"_qs).parent, 0);
        QCOMPARE(editor.TreeView1->topLevelItemCount(), 4);

        // Blanks pass the dialog and are ignored without a message.
        enterClass(u"  "_qs, u"  "_qs);
        QTest::mouseClick(editor.Button2, Qt::LeftButton);
        // Four classes at the start plus B1, C and D make 7.
        QCOMPARE(fixture::count(t.db, kBookTypes), 7);

        // Edit: the typed texts, trimmed; the children keep their codes.
        select(editor.TreeView1, u"A1*列宁著作"_qs);
        // The dialog opens with the present code and name filled in, split from the node text.
        onDialog<ClassEntryDialog>([](ClassEntryDialog *dlg) {
            QCOMPARE(dlg->windowTitle(), u"修改当前类型"_qs);
            QCOMPARE(dlg->Edit1->text(), u"A1"_qs);
            QCOMPARE(dlg->Edit2->text(), u"列宁著作"_qs);
            dlg->Edit1->setText(u"A2 "_qs);
            dlg->Edit2->setText(u"列宁全集"_qs);
            dlg->BitBtn1Click();
        });
        QTest::mouseClick(editor.Button4, Qt::LeftButton);
        QCOMPARE(rowOf(t.db, kBookTypes, u"A2"_qs).name, u"列宁全集"_qs);
        QVERIFY(findNode(editor.TreeView1, u"A2*列宁全集"_qs));
        // A11 refers to its parent by ID 2, so giving that parent a new code leaves the link
        // intact.
        QCOMPARE(rowOf(t.db, kBookTypes, u"A11"_qs).parent, 2);

        // Delete: No keeps everything, Yes removes the class with its subtree.
        select(editor.TreeView1, u"A*马列主义"_qs);
        // Only the first question gets a queued answer. The second click below finds the queue
        // empty, and the recorder's own answer lets the deletion go ahead.
        rec->answers.enqueue(Messages::Answer::No);
        editor.Button5Click();
        QCOMPARE(fixture::count(t.db, kBookTypes), 7);
        editor.Button5Click();
        QCOMPARE(rec->entries.last().text, u"是否确定删除当前类别？子类别也将随之删除！"_qs);
        // Of the 7 rows, A, A2 and A11 are gone; B, B1, C and D remain.
        QCOMPARE(fixture::count(t.db, kBookTypes), 4);
        QVERIFY(!findNode(editor.TreeView1, u"A11*选集"_qs));
        QCOMPARE(rowOf(t.db, kBookTypes, u"A11"_qs).parent, -1);
        // The delete questions are in entries but not in texts(), so an empty list here means that
        // no plain message was shown.
        QCOMPARE(rec->texts(), QStringList());

        // Closing writes the cache from the tree as shown; it reads back to the same tree.
        const ClassTree shown = withoutIds(classTreeOf(editor.TreeView1));
        QTest::mouseClick(editor.Button6, Qt::LeftButton);
        QVERIFY(!editor.isVisible());
        const ClassTrees::Loaded cache = ClassTrees::loadCache(Home::path(u"excel/tree.txt"_qs));
        QVERIFY(cache.ok());
        QCOMPARE(cache.tree, shown);
        QCOMPARE(nodeCount(cache.tree), 4);
    }

    void audioVisualEditorPicksAndWritesItsOwnCache()
    {
        Fixture t;
        fixture::addClass(t.db, u"音像制品类型"_qs, 1, 0, u"V"_qs, u"影视"_qs);
        fixture::addClass(t.db, u"音像制品类型"_qs, 2, 1, u"V1"_qs, u"电影"_qs);
        MessagesRecorder::Scope rec;
        TfrmYinXiangType editor;
        editor.setDatabase(t.db);
        editor.show();
        QVERIFY(!editor.Picked);
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.TreeView1->expandAll();
        select(editor.TreeView1, u"V1*电影"_qs);
        // The view takes a double click only on the item the press was on.
        const QPoint at = editor.TreeView1->visualItemRect(editor.TreeView1->currentItem()).center();
        QTest::mouseClick(editor.TreeView1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(editor.TreeView1->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(editor.Picked);
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.selectedText(), u"V1*电影"_qs);
        // The two editors keep separate files: closing this one must not create the book class
        // cache. The audio-visual cache has a single root, V, with V1 below it.
        QVERIFY(!QFileInfo::exists(Home::path(u"excel/tree.txt"_qs)));
        QCOMPARE(ClassTrees::loadCache(Home::path(u"excel/treeyx.txt"_qs)).tree.size(), 1);

        // The next show starts unpicked.
        editor.show();
        QVERIFY(!editor.Picked);
        editor.close();
        QVERIFY(!editor.Picked);
    }

    void pickerReadsTheCacheAndReloadsAfterMaintenance()
    {
        Fixture t;
        MessagesRecorder::Scope rec;
        Tfrmbooktypesl picker;
        picker.setDatabase(t.db);

        // Empty table: an empty cache is written and stays in use.
        picker.show();
        QCOMPARE(picker.TreeView1->topLevelItemCount(), 0);
        QCOMPARE(QFileInfo(Home::path(u"excel/tree.txt"_qs)).size(), 0);
        picker.Button6Click();
        fixture::addClass(t.db, kBookTypes, 1, 0, u"I"_qs, u"文学"_qs);
        fixture::syncIds(t.db, kBookTypes);
        picker.show();
        // The table has a class by now, but the empty cache file exists and is still the picker's
        // source.
        QCOMPARE(picker.TreeView1->topLevelItemCount(), 0);

        // Maintenance from the picker rewrites the cache; the picker shows the new tree.
        onDialog<TfrmbookType>([](TfrmbookType *editor) {
            // The editor reads the table, so it shows the one class that the picker does not have
            // yet.
            QCOMPARE(editor->TreeView1->topLevelItemCount(), 1);
            select(editor->TreeView1, u"I*文学"_qs);
            // Queued from within the editor's own handler, because Button3Click opens a second
            // modal dialog on top of it and blocks until that closes.
            enterClass(u"I2"_qs, u"中国文学"_qs);
            editor->Button3Click();
            editor->Button6Click();
        });
        picker.Button2Click();
        QVERIFY(picker.isVisible());
        QVERIFY(findNode(picker.TreeView1, u"I2*中国文学"_qs));
        // Nodes read from the cache have no row ID, unlike those in the editor.
        QVERIFY(classId(findNode(picker.TreeView1, u"I2*中国文学"_qs)) == 0);

        select(picker.TreeView1, u"I2*中国文学"_qs);
        picker.Button1Click();
        QVERIFY(picker.Picked);
        const NodeParts parts = splitNodeText(picker.selectedText());
        QCOMPARE(parts.code, u"I2"_qs);
        QCOMPARE(parts.name, u"中国文学"_qs);

        // A cache that breaks the rules keeps the nodes before the bad line and says why.
        QFile f(Home::path(u"excel/tree.txt"_qs));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Gbk::encode(u"I*文学\r\n\t\t\tI2*中国文学\r\n"_qs));
        // Closing flushes the text to disk before the picker reads it.
        f.close();
        picker.show();
        QVERIFY(!picker.Picked);
        QCOMPARE(picker.TreeView1->topLevelItemCount(), 1);
        // The second line is at level 3 directly after a root, where level 1 is the deepest
        // allowed, so only the root is loaded.
        QCOMPARE(rec->texts(), QStringList { u"第2行的层级(3)无效：I2*中国文学"_qs });
        picker.close();
        QVERIFY(!picker.Picked);
    }
};

QTEST_MAIN(TestClassWindows)
#include "tst_classwindows.moc"
