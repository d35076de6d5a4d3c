/*
 * Drives the dictionary editor and the dialog that clears returns, and checks both what the
 * widgets show and what the database then holds. A test opens a home on the engine of the current
 * data row, gets its dialog from the window registry, calls the button handlers directly and reads
 * the tables back with SQL. Where messages matter, a recorder scope is opened before the dialog
 * acts; it collects the texts and gives the queued answers to questions. The clearing test also
 * fixes the clock, because the dialog starts from today's date.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtTest>

#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "Waits.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/clearDlg.h"
#include "shell/setZdDlg.h"

namespace {
// A dictionary table has one column named like the table itself, so the same quoted name fills all
// three places. Sorting makes the result independent of the order of insertion, and duplicates
// stay in the list, so a comparison also checks the number of rows.
QStringList values(ShellHome &h, const QString &table)
{
    QStringList out;
    QSqlQuery q = Db::exec(h.db(), u"SELECT %1 FROM %1 ORDER BY %1"_qs.arg(Dialect::quote(table)));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QTreeWidgetItem *node(TfrmSetZd *d, const QString &text)
{
    auto *tree = d->findChild<QTreeWidget *>(u"TreeView1"_qs);
    // The dictionaries are children of the root item, so the search has to be recursive. With no
    // match value(0) gives a null pointer.
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

QTableView *grid(TfrmSetZd *d)
{
    return d->findChild<QTableView *>(u"DBGrid1"_qs);
}

// The cell editor that "添加" opened.
QLineEdit *cellEditor(TfrmSetZd *d)
{
    // A closed editor lingers, hidden, until it is deleted.
    for (QLineEdit *e : grid(d)->viewport()->findChildren<QLineEdit *>()) {
        if (e->isVisible())
            return e;
    }
    return nullptr;
}

// Adds a return by reader R1 of item 1; only the day varies. The key column follows from the first
// character of the table name: 书籍归还清单 starts with 书 and takes 书籍索引, any other name takes 期刊索引.
void addReturn(ShellHome &h, const QString &table, const QDate &day)
{
    const QString key = table.startsWith(u'书') ? u"书籍索引"_qs : u"期刊索引"_qs;
    Db::exec(h.db(),
             u"INSERT INTO %1 (\"读者索引\", %2, \"归还日期\") VALUES (?, ?, ?)"_qs.arg(Dialect::quote(table),
                                                                                        Dialect::quote(key)),
             { u"R1"_qs, 1, Dialect::of(h.db()).dateValue(day) });
}

// The new database comes with some values; these tests start from none.
void empty(ShellHome &h, const QString &table)
{
    Db::exec(h.db(), u"DELETE FROM %1"_qs.arg(Dialect::quote(table)));
}

int count(ShellHome &h, const QString &table)
{
    return Db::scalar(h.db(), u"SELECT count(*) FROM %1"_qs.arg(Dialect::quote(table))).toInt();
}
} // namespace

class TestDictionaries : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the test functions again for each row of this global table, which is how
    // currentEngine() changes between runs.
    void initTestCase_data() { TestDb::addEngineRows(); }
    // Qt Test calls this after a failed test too, so a fixed clock cannot leak into the next one.
    void cleanup() { Clock::reset(); }

    void treeListsTheNineDictionaries()
    {
        ShellHome h(TestDb::currentEngine());
        empty(h, u"存放位置"_qs);
        // With the table emptied first, this is the one row the grid has to show.
        Db::exec(h.db(), u"INSERT INTO \"存放位置\" VALUES (?)"_qs, { u"二楼"_qs });
        auto *d = WindowRegistry::instance().get<TfrmSetZd>(u"frmSetZd"_qs);
        d->show();
        auto *tree = d->findChild<QTreeWidget *>(u"TreeView1"_qs);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), u"设置数据字典"_qs);
        QStringList children;
        for (int i = 0; i < root->childCount(); ++i)
            children << root->child(i)->text(0);
        // The order is part of the check: it is the order in which the tree shows the items.
        QCOMPARE(children,
                 (QStringList { u"馆藏地"_qs, u"存放位置"_qs, u"所属语种"_qs, u"书籍开本"_qs, u"印刷版面"_qs,
                                u"单位部门"_qs, u"区域类型"_qs, u"商品类型"_qs, u"密级"_qs }));
        d->TreeView1Click(node(d, u"存放位置"_qs));
        QCOMPARE(d->currentDictionary(), u"存放位置"_qs);
        QCOMPARE(grid(d)->model()->rowCount(), 1);
        QCOMPARE(grid(d)->model()->index(0, 0).data().toString(), u"二楼"_qs);
        // The root is no dictionary, so a click on it empties the grid and the current name.
        d->TreeView1Click(root);
        QCOMPARE(grid(d)->model()->rowCount(), 0);
        QVERIFY(d->currentDictionary().isEmpty());
    }

    void typedValuesAreStoredBeforeMovingOn()
    {
        ShellHome h(TestDb::currentEngine());
        empty(h, u"密级"_qs);
        empty(h, u"馆藏地"_qs);
        MessagesRecorder::Scope rec;
        auto *d = WindowRegistry::instance().get<TfrmSetZd>(u"frmSetZd"_qs);
        d->show();
        d->TreeView1Click(node(d, u"密级"_qs));
        // Opens a new row with its cell being edited. The text set below exists in the editor
        // alone until something stores it.
        d->SpeedButton1Click();
        QVERIFY(d->editing());
        QVERIFY(cellEditor(d));
        cellEditor(d)->setText(u"秘密"_qs);
        // Clicking another dictionary stores the value being typed.
        d->TreeView1Click(node(d, u"馆藏地"_qs));
        QCOMPARE(values(h, u"密级"_qs), QStringList { u"秘密"_qs });

        // Enter in a cell stores it and opens the next row at once.
        d->SpeedButton1Click();
        QLineEdit *editor = cellEditor(d);
        editor->setText(u"总馆"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        // Two rows: the stored 总馆 and the fresh empty one below it. The wait allows the new row to
        // come after the key event has returned.
        QTRY_COMPARE_WITH_TIMEOUT(grid(d)->model()->rowCount(), 2, Waits::kLimitMs);
        QCOMPARE(values(h, u"馆藏地"_qs), QStringList { u"总馆"_qs });
        QVERIFY(d->editing());
        // An empty value is refused on save, and the row stays.
        d->SpeedButton2Click();
        QCOMPARE(rec->texts(), QStringList { u"项目名称不能为空！"_qs });
        QVERIFY(d->editing());
        // Closing drops what cannot be stored.
        d->SpeedButton4Click();
        QCOMPARE(values(h, u"馆藏地"_qs), QStringList { u"总馆"_qs });
        QVERIFY(!d->isVisible());
        // Still the one message from the save: closing dropped the empty row without another word.
        QCOMPARE(rec->texts().size(), 1);

        // Enter on the grid itself appends a row.
        d->show();
        d->TreeView1Click(node(d, u"馆藏地"_qs));
        grid(d)->setFocus();
        QTest::keyClick(grid(d), Qt::Key_Return);
        QCOMPARE(grid(d)->model()->rowCount(), 2);
        cellEditor(d)->setText(u"分馆"_qs);
        // This time the pending value is not empty, so closing stores it.
        d->SpeedButton4Click();
        QCOMPARE(values(h, u"馆藏地"_qs), (QStringList { u"分馆"_qs, u"总馆"_qs }));
    }

    void editAndDeleteTouchOneRow()
    {
        ShellHome h(TestDb::currentEngine());
        empty(h, u"所属语种"_qs);
        // The two 中文 rows are equal in their single column, so an update or delete that went by
        // the value alone would hit both.
        for (const QString &v : { u"英文"_qs, u"中文"_qs, u"中文"_qs })
            Db::exec(h.db(), u"INSERT INTO \"所属语种\" VALUES (?)"_qs, { v });
        MessagesRecorder::Scope rec;
        auto *d = WindowRegistry::instance().get<TfrmSetZd>(u"frmSetZd"_qs);
        d->show();
        d->TreeView1Click(node(d, u"所属语种"_qs));
        QTableView *g = grid(d);
        // The grid's order is not assumed. Two of the three rows hold 中文, so if row 1 does not,
        // row 2 must.
        QCOMPARE(g->model()->rowCount(), 3);
        // Rename the first "中文" only.
        const int row = g->model()->index(1, 0).data().toString() == u"中文"_qs ? 1 : 2;
        g->model()->setData(g->model()->index(row, 0), u"日文"_qs);
        d->SpeedButton2Click();
        QCOMPARE(values(h, u"所属语种"_qs), (QStringList { u"中文"_qs, u"日文"_qs, u"英文"_qs }));

        g->setCurrentIndex(g->model()->index(0, 0));
        const QString first = g->model()->index(0, 0).data().toString();
        // One No is queued for the first delete. The second finds the queue empty and gets the
        // recorder's default answer, which here lets the delete go on: the count falls from 3 to
        // 2.
        rec->answers.enqueue(Messages::Answer::No);
        d->SpeedButton3Click();
        QCOMPARE(count(h, u"所属语种"_qs), 3);
        d->SpeedButton3Click();
        QCOMPARE(rec->entries.first().text, u"是否确定删除当前记录？"_qs);
        QCOMPARE(rec->entries.first().caption, u"删除确认"_qs);
        QCOMPARE(count(h, u"所属语种"_qs), 2);
        // After the rename the three values differ, so the deleted one must be gone altogether.
        QVERIFY(!values(h, u"所属语种"_qs).contains(first));
        QCOMPARE(g->model()->rowCount(), 2);
    }

    void clearDeletesReturnsInTheRange()
    {
        ShellHome h(TestDb::currentEngine());
        // June keeps the pickers' starting date apart from the March range set later.
        Clock::setNow(QDateTime(QDate(2024, 6, 30), QTime(9, 0)));
        const QDate from(2024, 3, 1), to(2024, 3, 31);
        for (const QString &t : { u"书籍归还清单"_qs, u"期刊归还清单"_qs }) {
            // Four days per table: 29 February and 1 April lie just outside the range, 1 and 31
            // March are its bounds and must count as inside.
            addReturn(h, t, from.addDays(-1));
            addReturn(h, t, from);
            addReturn(h, t, to);
            addReturn(h, t, to.addDays(1));
        }
        // A loan dated within the range, to show that clearing returns leaves loans alone.
        Db::exec(
            h.db(),
            u"INSERT INTO \"书籍借阅清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\") VALUES (?, ?, ?)"_qs,
            { u"R1"_qs, 1, Dialect::of(h.db()).dateValue(from) });
        MessagesRecorder::Scope rec;
        auto *d = WindowRegistry::instance().get<TfrmClear>(u"frmClear"_qs);
        d->show();
        auto *first = d->findChild<DateField *>(u"DateTimePicker1"_qs);
        auto *second = d->findChild<DateField *>(u"DateTimePicker2"_qs);
        QCOMPARE(first->date(), QDate(2024, 6, 30));
        QVERIFY(!d->findChild<QCheckBox *>(u"CheckBox1"_qs)->isChecked());

        // A range backwards deletes nothing and still reports.
        first->setDate(to);
        second->setDate(from);
        d->findChild<QCheckBox *>(u"CheckBox1"_qs)->setChecked(true);
        d->BitBtn1Click();
        QCOMPARE(count(h, u"书籍归还清单"_qs), 4);
        QCOMPARE(rec->texts(), QStringList { u"操作完成！"_qs });

        d->show();
        rec->clear();
        first->setDate(from);
        second->setDate(to);
        d->findChild<QCheckBox *>(u"CheckBox1"_qs)->setChecked(true);
        d->findChild<QCheckBox *>(u"CheckBox2"_qs)->setChecked(true);
        // The dialog asks about books first and journals second, so the answers are queued in that
        // order.
        rec->answers.enqueue(Messages::Answer::Yes);
        rec->answers.enqueue(Messages::Answer::No);
        d->BitBtn1Click();
        QCOMPARE(rec->entries.at(0).text, u"是否确定清理书籍归还记录？"_qs);
        QCOMPARE(rec->entries.at(1).text, u"是否确定清理期刊归还记录？"_qs);
        // The two questions are in entries but not in texts(), which here holds just the closing
        // notice.
        QCOMPARE(rec->texts(), QStringList { u"操作完成！"_qs });
        QCOMPARE(count(h, u"书籍归还清单"_qs), 2); // the days just outside stay
        QCOMPARE(count(h, u"期刊归还清单"_qs), 4);
        QCOMPARE(count(h, u"书籍借阅清单"_qs), 1);
        QVERIFY(!d->isVisible());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
