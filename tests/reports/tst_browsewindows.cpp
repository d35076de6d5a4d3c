/*
 * Drives the book, reader and periodical browse windows through their class or type tree, quick
 * search, title clicks, card reader and main window commands, and checks the rows that reach the
 * grid. Each test sets up its own QueryHome, whose clock stands at 2024-05-10, and adds its rows
 * before it queries. Tests that fetch a window by name call FormShow themselves, since the tree is
 * filled there; the command test lets the main window's commands open the windows instead.
 */
#include <QtTest>

#include "DeviceSim.h"
#include "QueryFixture.h"
#include "catalogue/trees/ClassTree.h"
#include "circulation/cards/CardDevices.h"
#include "core/InstallSettings.h"
#include "reports/queries/BrowseWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

using namespace queries;
using namespace Qt::StringLiterals;
using reports::Tfrmbookfind;
using reports::Tfrmqikanfind;
using reports::Tfrmreaderfind;

namespace {

// Walks the tree depth first and returns the first match, or null. Node texts read code*name, so a
// prefix should include the star: "T*" finds only class T, while "T" could also stop at TP.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &prefix)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0).startsWith(prefix))
            return *it;
    }
    return nullptr;
}

// Making a node current does not count as a click, so the handler is called by name on the tree's
// parent. That works only while the tree is a direct child of the window that has the slot.
void click(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // On a null node this marks the test as failed but returns only from this helper; the calling
    // test goes on.
    QVERIFY(node);
    tree->setCurrentItem(node);
    QMetaObject::invokeMethod(tree->parentWidget(), "TreeView1Click");
}

} // namespace

class TestBrowseWindows : public QObject
{
    Q_OBJECT

private slots:
    // These rows are global data: every test function runs once for each engine, and quickSearch
    // once for each pairing of engine and search row.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void classNodeSelectsItselfAndItsSubclasses()
    {
        QueryHome h;
        using catalogue::ClassRows::insert;
        const auto book = catalogue::ClassKind::Book;
        // Leaves only the classes inserted below, each under the ID its parent's insert returned:
        // T holds TP, TP holds TP3 and TP2, TP3 holds TP31.
        Db::exec(h.db, QStringLiteral("DELETE FROM \"图书类型\""));
        const qint64 t = insert(h.db, book, 0, u"T"_s, u"工业技术"_s);
        const qint64 tp = insert(h.db, book, t, u"TP"_s, u"自动化技术"_s);
        const qint64 tp3 = insert(h.db, book, tp, u"TP3"_s, u"计算机技术"_s);
        insert(h.db, book, tp3, u"TP31"_s, u"计算机软件"_s);
        insert(h.db, book, tp, u"TP2"_s, u"自动化技术设备"_s);
        // TP311.1 has no row in the class table, yet the TP3 node must list its book. Selection
        // therefore has to go by the start of the code, not by the child nodes.
        const QStringList classes { u"TP3"_s, u"TP31"_s, u"TP311.1"_s, u"TP2"_s, u"T"_s };
        for (int i = 0; i < classes.size(); ++i)
            addBook(h.db, u"B%1"_s.arg(i + 1), u"书%1"_s.arg(i + 1), { { u"中图分类"_s, classes[i] } });

        auto *w = h.window<Tfrmbookfind>("frmbookfind");
        w->FormShow();
        // No cache file yet: the tree is built from the table and saved.
        QVERIFY(QFile::exists(h.home.path(u"excel/tree.txt"_s)));
        click(w->TreeView1, findNode(w->TreeView1, u"TP3*"_s));
        QCOMPARE(sortedColumn(w->DBGridEh1, u"中图分类"_s),
                 (QStringList { u"TP3"_s, u"TP31"_s, u"TP311.1"_s }));
        QCOMPARE(footerOf(w->DBGridEh1, u"书籍名称"_s), u"3"_s);
        click(w->TreeView1, findNode(w->TreeView1, u"T*"_s));
        QCOMPARE(w->DBGridEh1->totalRows(), 5);

        // A cache file's "all" node shows everything; the periodical window
        // reads the same tree.
        catalogue::ClassTrees::saveCache(h.home.path(u"excel/tree.txt"_s),
                                         { { u"全部图书"_s, 0, {} }, { u"TP3*计算机技术"_s, 0, {} } });
        // The window still holds the tree built from the table; showing it again loads the file
        // just saved.
        w->FormShow();
        click(w->TreeView1, findNode(w->TreeView1, u"全部图书"_s));
        QCOMPARE(column(w->DBGridEh1, u"书籍编号"_s),
                 (QStringList { u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"B5"_s }));
        auto *qk = h.window<Tfrmqikanfind>("frmqikanfind");
        qk->FormShow();
        QVERIFY(findNode(qk->TreeView1, u"TP3*"_s));
    }

    void quickSearch_data()
    {
        // The radio number counts from 1: 1 searches 书籍编号, 2 拼音, 3 书籍名称. The expected numbers must
        // be listed in sorted order, as the grid column is sorted before comparing.
        QTest::addColumn<int>("radio");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("pinyin contains")
            << 2 << true << u"abc"_s << QStringList { u"B1"_s, u"B2"_s, u"B3"_s };
        // Without fuzzy the whole value must match, apart from case: ABC does, XABCX and ABCD do
        // not.
        QTest::newRow("pinyin equals") << 2 << false << u"abc"_s << QStringList { u"B1"_s };
        QTest::newRow("number, other case") << 1 << false << u"b2"_s << QStringList { u"B2"_s };
        // B2 exists, so the empty result shows that the text is not trimmed before the search.
        QTest::newRow("leading space kept") << 1 << false << u" B2"_s << QStringList {};
        // Taken as a LIKE wildcard, % would match all three names; only 100%纯 really contains it.
        QTest::newRow("wildcard literal") << 3 << true << u"%"_s << QStringList { u"B3"_s };
        QTest::newRow("name contains") << 3 << true << u"数据"_s << QStringList { u"B1"_s, u"B2"_s };
    }
    void quickSearch()
    {
        QFETCH(int, radio);
        QFETCH(bool, fuzzy);
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QueryHome h;
        addBook(h.db, u"B1"_s, u"数据库"_s, { { u"拼音"_s, u"ABC"_s } });
        addBook(h.db, u"B2"_s, u"数据结构"_s, { { u"拼音"_s, u"XABCX"_s } });
        addBook(h.db, u"B3"_s, u"100%纯"_s, { { u"拼音"_s, u"ABCD"_s } });
        auto *w = h.window<Tfrmbookfind>("frmbookfind");
        w->FormShow();
        QRadioButton *radios[] = { w->RadioButton1, w->RadioButton2, w->RadioButton3 };
        radios[radio - 1]->setChecked(true);
        w->CheckBox1->setChecked(fuzzy);
        w->Edit1->setText(text);
        w->SpeedButton1Click();
        QCOMPARE(sortedColumn(w->DBGridEh1, u"书籍编号"_s), numbers);
    }

    void blankSearchAndDatabaseErrors()
    {
        QueryHome h;
        MessagesRecorder::Scope rec;
        addBook(h.db, u"B1"_s, u"数据库"_s);
        auto *w = h.window<Tfrmbookfind>("frmbookfind");
        w->FormShow();
        w->SpeedButton20Click();
        w->Edit1->setText(u"   "_s);
        // Blanks alone count as no input: the search stops at the warning, and the one row listed
        // before stays in the grid.
        w->SpeedButton1Click();
        QCOMPARE(rec->texts(), QStringList { u"请输入查询内容！"_s });
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Warning);
        QCOMPARE(w->DBGridEh1->loadedRows(), 1);

        // A failing search shows the database's message and leaves the
        // query closed; a failing tree click changes nothing and says nothing.
        Db::exec(h.db, QStringLiteral("ALTER TABLE \"书籍资料\" RENAME TO \"书籍资料x\""));
        // Emptied so that the counts below cover only what happens while the table is missing.
        rec->clear();
        w->TreeView1->setCurrentItem(w->TreeView1->topLevelItem(0));
        w->TreeView1Click();
        QVERIFY(rec->entries.isEmpty());
        QVERIFY(w->DBGridEh1->isOpen());
        w->SpeedButton20Click();
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.first().icon, Messages::Icon::Error);
        QVERIFY(!w->DBGridEh1->isOpen());
        Db::exec(h.db, QStringLiteral("ALTER TABLE \"书籍资料x\" RENAME TO \"书籍资料\""));
    }

    void titleClickSortsEveryReaderNotTheRowsFetched()
    {
        QueryHome h;
        MessagesRecorder::Scope rec;
        {
            // One transaction gives the 450 inserts a single commit, and it ends before the window
            // reads.
            Db::Transaction tr(h.db);
            // The deposit equals the reader's number, so the right order is known: R450 has 450,
            // the highest. Padding to three digits makes text order agree with it.
            for (int i = 1; i <= 450; ++i)
                fixture::addReader(h.db, u"R%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"读者"_s,
                                   { { u"押金金额"_s, i } });
            tr.commit();
        }
        auto *w = h.window<Tfrmreaderfind>("frmreaderfind");
        w->FormShow();
        click(w->TreeView1, w->TreeView1->topLevelItem(0));
        // The test means something only while part of the rows is still unfetched.
        QVERIFY(w->DBGridEh1->loadedRows() < 450);
        sortBy(w->DBGridEh1, u"押金金额"_s, Qt::DescendingOrder);
        // Sorting just the fetched rows could not bring up R450, and comparing amounts as text
        // would put 99 ahead of 450.
        QCOMPARE(w->DBGridEh1->value(0, u"读者编号"_s).toString(), u"R450"_s);
        QCOMPARE(w->DBGridEh1->value(1, u"读者编号"_s).toString(), u"R449"_s);
        sortBy(w->DBGridEh1, u"押金金额"_s, Qt::AscendingOrder);
        QCOMPARE(w->DBGridEh1->value(0, u"读者编号"_s).toString(), u"R001"_s);
        // Fetching the rest after the sort must neither lose nor repeat a reader.
        QCOMPARE(column(w->DBGridEh1, u"读者编号"_s).size(), 450);
        QVERIFY(rec->entries.isEmpty());
    }

    void readerWindow()
    {
        QueryHome h;
        MessagesRecorder::Scope rec;
        // The tree lists the reader types, so only the two inserted here may exist for the exact
        // comparison below.
        Db::exec(h.db, QStringLiteral("DELETE FROM \"读者类型\""));
        fixture::insertRow(h.db, u"读者类型"_s, { { u"类型名称"_s, u"学生"_s } });
        fixture::insertRow(h.db, u"读者类型"_s, { { u"类型名称"_s, u"教师"_s } });
        // Against the clock's 10 May, R001 ended one day earlier, R0010 ends that very day, and
        // R002 ended in 2000 but is unlimited.
        fixture::addReader(
            h.db, u"R001"_s, u"张三"_s,
            { { u"读者类型"_s, u"学生"_s }, { u"无限制"_s, u"否"_s }, { u"截止日期"_s, QDate(2024, 5, 9) } });
        fixture::addReader(h.db, u"R0010"_s, u"李四"_s,
                           { { u"读者类型"_s, u"教师"_s },
                             { u"无限制"_s, u"否"_s },
                             { u"截止日期"_s, QDate(2024, 5, 10) } });
        fixture::addReader(
            h.db, u"R002"_s, u"王五"_s,
            { { u"读者类型"_s, u"学生"_s }, { u"无限制"_s, u"是"_s }, { u"截止日期"_s, QDate(2000, 1, 1) } });

        auto *w = h.window<Tfrmreaderfind>("frmreaderfind");
        w->FormShow();
        QStringList nodes;
        for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i)
            nodes << w->TreeView1->topLevelItem(i)->text(0);
        QCOMPARE(nodes.first(), u"全部读者"_s);
        // The order of the types is left open, so they are compared as a set; only the first node
        // has a fixed place.
        QCOMPARE(QSet<QString>(nodes.begin() + 1, nodes.end()), (QSet<QString> { u"学生"_s, u"教师"_s }));
        click(w->TreeView1, findNode(w->TreeView1, u"学生"_s));
        QCOMPARE(sortedColumn(w->DBGridEh1, u"读者编号"_s), (QStringList { u"R001"_s, u"R002"_s }));
        click(w->TreeView1, w->TreeView1->topLevelItem(0));
        // Not sorted by the test: the window itself must deliver text order, which puts R0010
        // before R002.
        QCOMPARE(column(w->DBGridEh1, u"读者编号"_s), (QStringList { u"R001"_s, u"R0010"_s, u"R002"_s }));

        // Expired cards: "否" and an expiry before today; today's and unlimited ones stay out.
        w->SpeedButton2Click();
        QCOMPARE(column(w->DBGridEh1, u"读者编号"_s), QStringList { u"R001"_s });

        // The card's number goes into the quick search as the radio and
        // fuzzy settings stand; a failed read leaves everything as it was.
        DeviceSim sim;
        // The explicit length keeps the closing zero byte in the card data; it must not reach the
        // edit, which is to hold just the four characters.
        sim.setCard(QByteArray("R001\0", 5));
        InstallSettings::instance().setCardLibrary(DeviceSim::library(u"tsg_card_sim"_s));
        // Binding comes after the library setting has changed, here and again at the end of the
        // test.
        circulation::CardDevices::bind();
        w->BitBtn6Click();
        QCOMPARE(w->Edit1->text(), u"R001"_s);
        // R0010 contains R001, so both rows show that the search ran as a fuzzy one.
        QCOMPARE(column(w->DBGridEh1, u"读者编号"_s), (QStringList { u"R001"_s, u"R0010"_s }));
        sim.setResult(u"card"_s, u"HCE300_Read"_s, 5);
        // Brings the grid back to R001 alone. The edit still says R001, so a search run in spite
        // of the failed read would show up as two rows.
        w->SpeedButton2Click();
        w->BitBtn6Click();
        QCOMPARE(rec->texts(), QStringList { u"初始化失败！"_s });
        QCOMPARE(column(w->DBGridEh1, u"读者编号"_s), QStringList { u"R001"_s });
        // The settings object is shared by the whole process, so the simulator's library is taken
        // out again before the next test.
        InstallSettings::instance().setCardLibrary(QString());
        circulation::CardDevices::bind();
    }

    void mainWindowViews()
    {
        QueryHome h;
        addBook(h.db, u"B2"_s, u"今天"_s, { { u"入库时间"_s, QDate(2024, 5, 10) } });
        // Added after B2 but expected before it, so the view cannot simply follow the order of
        // insertion.
        addBook(h.db, u"B1"_s, u"也是今天"_s, { { u"入库时间"_s, QDate(2024, 5, 10) } });
        addBook(h.db, u"B3"_s, u"昨天"_s, { { u"入库时间"_s, QDate(2024, 5, 9) } });
        fixture::addReader(h.db, u"R1"_s, u"张三"_s, { { u"办证日期"_s, QDate(2024, 5, 10) } });
        fixture::addReader(h.db, u"R2"_s, u"李四"_s, { { u"办证日期"_s, QDate(2024, 5, 1) } });

        // The order of these commands matters: the next one, N40, expects to find the rows that
        // N124 leaves in the window.
        runCommand<Tfrmbookfind>("N124", [](Tfrmbookfind *w) {
            QCOMPARE(w->windowTitle(), u"【2024-05-10】 入库书籍"_s);
            QCOMPARE(column(w->DBGridEh1, u"书籍编号"_s), (QStringList { u"B1"_s, u"B2"_s }));
            QVERIFY(w->Edit1->text().isEmpty());
        });
        // A plain opening keeps the last result under its own caption.
        runCommand<Tfrmbookfind>("N40", [](Tfrmbookfind *w) {
            QCOMPARE(w->windowTitle(), u"书籍资料查询"_s);
            QCOMPARE(column(w->DBGridEh1, u"书籍编号"_s), (QStringList { u"B1"_s, u"B2"_s }));
        });
        runCommand<Tfrmreaderfind>("N126", [](Tfrmreaderfind *w) {
            QCOMPARE(w->windowTitle(), u"【2024-05-10】 办证读者"_s);
            QCOMPARE(column(w->DBGridEh1, u"读者编号"_s), QStringList { u"R1"_s });
        });
        runCommand<Tfrmreaderfind>("N121", [](Tfrmreaderfind *w) {
            QCOMPARE(w->windowTitle(), u"读者借阅证到期查询"_s);
            QCOMPARE(w->DBGridEh1->loadedRows(), 0);
        });
        // These three are only checked for being registered; they are not run.
        for (const char *command : { "N44", "N48", "N125" })
            QVERIFY(WindowRegistry::instance().hasCommand(QString::fromLatin1(command)));
    }
};

QTEST_MAIN(TestBrowseWindows)
#include "tst_browsewindows.moc"
