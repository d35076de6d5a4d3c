/*
 * Works the publisher list and the picker windows through their widgets and checks what a caller
 * gets back. A test opens a database for the current engine, adds rows, hands the database or a
 * query to the window and shows it. Picking sets Picked, after which the caller reads the chosen
 * row from the window, and showing a window again clears the earlier choice. Modal entry dialogs
 * are handled by callbacks that must be registered before the call that opens them.
 */
#include <QtTest>

#include "CatalogueFixture.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"
#include "Waits.h"
#include "catalogue/pickers/selbookDlg.h"
#include "catalogue/pickers/selbookldDlg.h"
#include "catalogue/pickers/selqikanldDlg.h"
#include "catalogue/publishers/addcbsDlg.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "core/grid/DBGridEh.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace catalogue;

namespace {

// The order of the members matters: they are initialised as declared, so test exists before db is
// taken from it, and db is destroyed first.
struct Fixture
{
    TestDb test;
    QSqlDatabase db;
    Fixture() : test(TestDb::currentEngine()), db(test.db()) { }
};

// Types Chinese text one character at a time (keyClicks aborts on it).
void typeText(QWidget *w, const QString &text)
{
    // The edit takes the character from the event's text, so the key code can stay unknown. Each
    // QChar is sent alone, which suits characters that fit in one UTF-16 unit.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList column(DBGridEh *grid, const QString &field)
{
    // loadedRows counts just the rows fetched so far, so without this a long result would be
    // compared in part.
    grid->queryModel()->fetchAll();
    QStringList out;
    for (int r = 0; r < grid->loadedRows(); ++r)
        out << grid->value(r, field).toString();
    return out;
}

void doubleClickRow(DBGridEh *grid, int row)
{
    // Scrolling comes first because a row outside the visible area has a rectangle outside the
    // viewport, and the click would miss it. The events go to the viewport, where item views
    // receive their mouse input.
    grid->scrollTo(grid->model()->index(row, 1));
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The rows go in out of ISBN order on purpose: the tests expect 7-02, 7-5063, 7-5321, which shows
// that the list sorts them.
void addPublishers(const QSqlDatabase &db)
{
    for (const auto &[isbn, name, place] :
         QList<std::tuple<QString, QString, QString>> { { u"7-5321"_qs, u"上海文艺出版社"_qs, u"上海"_qs },
                                                        { u"7-02"_qs, u"人民文学出版社"_qs, u"北京"_qs },
                                                        { u"7-5063"_qs, u"作家出版社"_qs, u"北京"_qs } })
        fixture::insertRow(db, u"出版社"_qs, { u"ISBN"_qs, u"出版社名称"_qs, u"出版地"_qs },
                           { isbn, name, place });
}

// 1,200 books B0001..B1200; every hundredth has the initials ZGWX.
void addBooks(const QSqlDatabase &db)
{
    // One transaction around all the inserts spares a commit for each of the 1,200 rows.
    Db::Transaction t(db);
    for (int i = 1; i <= 1200; ++i)
        fixture::insertRow(db, u"书籍资料"_qs, { u"书籍编号"_qs, u"书籍名称"_qs, u"拼音"_qs },
                           { u"B%1"_qs.arg(i, 4, 10, QLatin1Char('0')), u"书%1"_qs.arg(i),
                             i % 100 == 0 ? u"ZGWX"_qs : u"SX"_qs });
    t.commit();
}

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void publisherListFiltersAndPicks()
    {
        Fixture t;
        addPublishers(t.db);
        MessagesRecorder::Scope rec;
        Tfrmchubanshe list;
        list.setDatabase(t.db);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(column(list.DBGridEh1, u"ISBN"_qs),
                 (QStringList { u"7-02"_qs, u"7-5063"_qs, u"7-5321"_qs }));

        QTest::keyClicks(list.Edit1, u"7-5"_qs);
        QCOMPARE(column(list.DBGridEh1, u"ISBN"_qs), (QStringList { u"7-5063"_qs, u"7-5321"_qs }));
        // The edit changed last decides; the filters do not combine.
        typeText(list.Edit2, u"人民"_qs);
        // Edit1 still holds 7-5, which 7-02 does not match; combined filters would have left the
        // list empty.
        QCOMPARE(column(list.DBGridEh1, u"ISBN"_qs), QStringList { u"7-02"_qs });

        doubleClickRow(list.DBGridEh1, 0);
        QVERIFY(list.Picked);
        QVERIFY(!list.isVisible());
        // The window is hidden by now, but its current row must stay readable, since that is how a
        // caller collects the result.
        QCOMPARE(list.current().name, u"人民文学出版社"_qs);
        QCOMPARE(list.current().place, u"北京"_qs);

        // Shown again: unpicked, filters empty, every row; an empty list still picks.
        list.show();
        QVERIFY(!list.Picked);
        QCOMPARE(list.Edit2->text(), QString());
        QCOMPARE(list.DBGridEh1->totalRows(), 3);
        QTest::keyClicks(list.Edit1, u"9-"_qs);
        QCOMPARE(list.DBGridEh1->totalRows(), 0);
        // Picking from an empty list counts as a pick with empty fields, so Picked alone does not
        // tell a caller that there is a publisher.
        list.Button1Click();
        QVERIFY(list.Picked);
        QCOMPARE(list.current().isbn, QString());

        // In maintenance the double click does nothing.
        list.Button1->hide();
        list.show();
        doubleClickRow(list.DBGridEh1, 0);
        QVERIFY(list.isVisible());
        QVERIFY(!list.Picked);
        list.Button6Click();
        QCOMPARE(rec->texts(), QStringList());
    }

    void publisherEntryDialogStoresOrStaysOpen()
    {
        Fixture t;
        addPublishers(t.db);
        MessagesRecorder::Scope rec;
        Tfrmchubanshe list;
        list.setDatabase(t.db);
        list.show();

        // Refusals keep the dialog open with what was typed; the database's
        // refusal of a duplicate key too.
        ModalDriver::onNext<TfrmAddCbs>([&rec](TfrmAddCbs *dlg) {
            dlg->DBEdit2->setText(u"浙江文艺出版社"_qs);
            dlg->BitBtn1Click();
            QCOMPARE(rec->lastText(), u"请输入ISBN！"_qs);
            // A loaded machine may not have made the window active yet.
            dlg->activateWindow();
            // The refusal sends the focus back to the ISBN field, which may happen late, so the
            // check polls up to the limit.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), dlg->DBEdit1, Waits::kLimitMs);
            dlg->DBEdit1->setText(u"7-02"_qs);
            dlg->DBEdit2->clear();
            dlg->BitBtn1Click();
            QCOMPARE(rec->lastText(), u"请输入出版社名称！"_qs);
            dlg->DBEdit2->setText(u"浙江文艺出版社"_qs);
            dlg->BitBtn1Click();
            QCOMPARE(rec->entries.last().caption, u"错误"_qs);
            QVERIFY(dlg->isVisible());
            QCOMPARE(dlg->DBEdit2->text(), u"浙江文艺出版社"_qs);
            dlg->DBEdit1->setText(u"7-5339"_qs);
            dlg->DBEdit3->setText(u"杭州"_qs);
            dlg->BitBtn1Click();
        });
        list.Button2Click();
        QCOMPARE(rec->entries.size(), 3);
        QCOMPARE(list.DBGridEh1->totalRows(), 4);
        // After storing, the list stands on the new row; the edit steps below rely on that.
        QCOMPARE(list.current().isbn, u"7-5339"_qs);

        // Edit under the row's key; cancel changes nothing.
        ModalDriver::onNext<TfrmAddCbs>([](TfrmAddCbs *dlg) {
            QCOMPARE(dlg->DBEdit1->text(), u"7-5339"_qs);
            dlg->DBEdit3->setText(u"杭州市"_qs);
            dlg->BitBtn1Click();
        });
        list.Button4Click();
        QCOMPARE(list.current().place, u"杭州市"_qs);
        ModalDriver::onNext<TfrmAddCbs>([](TfrmAddCbs *dlg) {
            dlg->DBEdit2->setText(u"不存"_qs);
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        list.Button4Click();
        QCOMPARE(list.current().name, u"浙江文艺出版社"_qs);

        // Delete asks; No keeps the row.
        rec->answers.enqueue(Messages::Answer::No);
        // The queued No is used up here. The second call finds no answer waiting and still
        // deletes, so the recorder takes an unanswered question as Yes.
        list.Button5Click();
        QCOMPARE(fixture::count(t.db, u"出版社"_qs), 4);
        list.Button5Click();
        QCOMPARE(rec->entries.last().text, u"是否确定删除当前出版社？"_qs);
        QCOMPARE(fixture::count(t.db, u"出版社"_qs), 3);
        QCOMPARE(list.DBGridEh1->totalRows(), 3);
    }

    void searchingPickerFindsBeyondItsFirstRows()
    {
        Fixture t;
        addBooks(t.db);
        MessagesRecorder::Scope rec;
        TfrmSelBookLd picker;
        picker.setDatabase(t.db);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The table holds 1,200 books, but an unfiltered picker stops at the first 1,000.
        QCOMPARE(picker.DBGridEh1->totalRows(), 1000);
        QCOMPARE(picker.ComboBox1->currentText(), u"书籍编号"_qs);
        QCOMPARE(picker.ComboBox2->currentText(), u"模糊匹配"_qs);
        QVERIFY(!picker.ComboBox1->isEditable());

        // Spaces change nothing; Enter in the value field searches.
        QTest::keyClicks(picker.Edit1, u"   "_qs);
        QTest::keyClick(picker.Edit1, Qt::Key_Return);
        QCOMPARE(picker.DBGridEh1->totalRows(), 1000);
        picker.ComboBox1->setCurrentIndex(picker.ComboBox1->findText(u"拼音"_qs));
        picker.Edit1->setText(u"zg"_qs);
        QTest::keyClick(picker.Edit1, Qt::Key_Return);
        // Lower-case zg has to find ZGWX. Twelve hits prove that the search goes to the table:
        // within the first 1,000 books there are just ten, as numbers 1100 and 1200 lie beyond.
        QCOMPARE(picker.DBGridEh1->totalRows(), 12);
        picker.ComboBox1->setCurrentIndex(0);
        picker.ComboBox2->setCurrentIndex(picker.ComboBox2->findText(u"="_qs));
        picker.Edit1->setText(u"B1150"_qs);
        QTest::mouseClick(picker.SpeedButton1, Qt::LeftButton);
        QCOMPARE(column(picker.DBGridEh1, u"书籍编号"_qs), QStringList { u"B1150"_qs });

        // An empty result cannot be picked; the picker stays open.
        picker.Edit1->setText(u"B9999"_qs);
        picker.SpeedButton1Click();
        QCOMPARE(picker.DBGridEh1->totalRows(), 0);
        // Unlike the publisher list, this picker refuses to pick when it has no row.
        picker.SpeedButton2Click();
        QVERIFY(picker.isVisible());
        QVERIFY(!picker.Picked);

        // Even under the equals operator the case is ignored, and SelectedNo returns the stored
        // B1150, not what was typed.
        picker.Edit1->setText(u"b1150"_qs);
        picker.SpeedButton1Click();
        doubleClickRow(picker.DBGridEh1, 0);
        QVERIFY(picker.Picked);
        QCOMPARE(picker.SelectedNo, u"B1150"_qs);

        // The next show starts over with the first rows.
        picker.show();
        QVERIFY(!picker.Picked);
        QCOMPARE(picker.SelectedNo, QString());
        QCOMPARE(picker.DBGridEh1->totalRows(), 1000);
        QCOMPARE(picker.ComboBox2->currentText(), u"模糊匹配"_qs);
        picker.close();
        QVERIFY(!picker.Picked);
        QCOMPARE(rec->texts(), QStringList());
    }

    void periodicalPickerHandsBackItsNumber()
    {
        Fixture t;
        fixture::insertRow(t.db, u"期刊资料"_qs, { u"期刊编号"_qs, u"期刊名称"_qs },
                           { u"Q1"_qs, u"读者"_qs });
        fixture::insertRow(t.db, u"期刊资料"_qs, { u"期刊编号"_qs, u"期刊名称"_qs },
                           { u"Q2"_qs, u"青年文摘"_qs });
        TfrmSelQikanLd picker;
        picker.setDatabase(t.db);
        picker.show();
        QCOMPARE(picker.ComboBox1->count(), 17);
        picker.ComboBox1->setCurrentIndex(picker.ComboBox1->findText(u"期刊名称"_qs));
        picker.Edit1->setText(u"文摘"_qs);
        picker.SpeedButton1Click();
        // The search leaves one row and nothing is clicked in the grid, so the pick has to take
        // the row that is current after loading.
        picker.SpeedButton2Click();
        QVERIFY(picker.Picked);
        QCOMPARE(picker.SelectedNo, u"Q2"_qs);
    }

    void queryPickerChoosesAmongTheCallersRows()
    {
        Fixture t;
        fixture::addBook(t.db, u"A1"_qs, u"红楼梦"_qs, u"I247"_qs, u"9787020002207"_qs);
        fixture::addBook(t.db, u"A2"_qs, u"红楼梦"_qs, u"I247"_qs, u"9787020002207"_qs);
        fixture::addBook(t.db, u"A3"_qs, u"水浒传"_qs);
        TfrmSelBook picker;
        // The caller supplies the query and its bound values. Two copies share the ISBN and the
        // third book has none, so two rows are expected, and the sort order makes row 1 the copy
        // A2.
        QVERIFY(picker.setDataSource(
            t.db, u"SELECT * FROM \"书籍资料\" WHERE \"标准ISBN\" = ? ORDER BY \"书籍编号\""_qs,
            { u"9787020002207"_qs }));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.DBGridEh1->footerText(0), u"2"_qs);
        doubleClickRow(picker.DBGridEh1, 1);
        QVERIFY(picker.Picked);
        QCOMPARE(picker.value(u"书籍编号"_qs).toString(), u"A2"_qs);
        picker.show();
        QVERIFY(!picker.Picked);
        // Leaving through this button must not count as a pick.
        picker.SpeedButton3Click();
        QVERIFY(!picker.Picked);
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
