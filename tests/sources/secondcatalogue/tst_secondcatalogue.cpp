/*
 * Exercises the book and periodical search dialogs over a second catalogue database, checking that
 * a chosen hit is copied into the record being added. Each test builds its own Second, which opens
 * the windows and puts three book rows into master. The search dialogs get that database through
 * setDatabase and are worked by setting their boxes and calling the click handlers directly. Hit
 * counts come back as messages, read from the recorder, and the copied values are read from the
 * add dialog or its row.
 */
#include <QtTest>

#include "catalogue/BookWindows.h"
#include "catalogue/periodicals/QikanList.h"
#include "catalogue/periodicals/addqikanDlg.h"
#include "core/Clock.h"
#include "sources/RegisterSources.h"
#include "sources/secondcatalogue/findMorvDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

using namespace sources;

namespace {

// The base is built first, then master, then the constructor body runs, so the body can use both
// the windows and master.db(). On the way out the dialog is hidden while master still exists.
struct Second : books::Windows
{
    TestDb master { TestDb::currentEngine(), true, Schema::Database::SecondCatalogue };

    Second() : Windows(false)
    {
        sources::registerAll();
        WindowRegistry::instance().createStartupWindows();
        dialog = frmAddBook();
        list->EditRow.beginInsert(catalogue::newBookPresets(Clock::today()));
        dialog->setWindowTitle(u"添加新书籍资料"_qs);
        dialog->show();
        const QStringList cols { u"BarCode"_qs, u"TitleFirst"_qs, u"Title"_qs,
                                 u"ISBN"_qs,    u"Author"_qs,     u"ClassCode"_qs };
        // The rows are chosen to be told apart: two ISBNs begin with 7-5063 and one with 7-5011,
        // and the second book has no class code.
        fixture::insertRow(master.db(), u"masterdb"_qs, cols,
                           { u"9787506311111"_qs, u"HLM"_qs, u"红楼梦"_qs, u"7-5063-1111-1"_qs, u"曹雪芹"_qs,
                             u"I247.5"_qs });
        fixture::insertRow(
            master.db(), u"masterdb"_qs, cols,
            { u"9787506322222"_qs, u"XYJ"_qs, u"西游记"_qs, u"7-5063-2222-2"_qs, u"吴承恩"_qs, {} });
        fixture::insertRow(
            master.db(), u"masterdb"_qs, cols,
            { u"9787501133333"_qs, u"SG"_qs, u"三国演义"_qs, u"7-5011-3333-3"_qs, u"罗贯中"_qs, u"I242"_qs });
    }
    ~Second() { dialog->hide(); }
};

} // namespace

class TestSecondCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void bookSearchAndCopy()
    {
        Second s;
        MessagesRecorder::Scope rec;
        // Four books already in class I247.5 make the next shelf number there 5, which gives the
        // expected call number I247.5/5 below.
        for (int i = 1; i <= 4; ++i)
            books::addBook(s.db,
                           { { u"书籍编号"_qs, u"B%1"_qs.arg(i) },
                             { u"书籍名称"_qs, u"书%1"_qs.arg(i) },
                             { u"中图分类"_qs, u"I247.5"_qs } });
        TfrmFindMorvBook w;
        w.setDatabase(s.master.db());
        QVERIFY(w.CheckBox1->isChecked());

        // The criterion boxes exclude each other: checking this one clears CheckBox1, and
        // CheckBox3 later clears this one.
        w.CheckBox4->setChecked(true);
        QVERIFY(!w.CheckBox1->isChecked());
        w.Edit4->setText(u"7-5063"_qs);
        // Checked, this box allows a partial match, so 7-5063 finds two rows. Unchecked, 红楼 finds
        // nothing although 红楼梦 is there.
        w.CheckBox5->setChecked(true);
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"共找到 2 条图书！"_qs);
        QCOMPARE(w.rowCount(), 2);

        // Exact search by title, then no criterion: the last search again.
        w.CheckBox3->setChecked(true);
        QVERIFY(!w.CheckBox4->isChecked());
        QCOMPARE(w.criterionColumn(), u"Title"_qs);
        w.CheckBox5->setChecked(false);
        w.Edit3->setText(u"红楼"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"共找到 0 条图书！"_qs);
        w.BitBtn3Click(); // nothing to take
        QCOMPARE(s.dialog->DBEdit2->text(), QString());
        w.Edit3->setText(u"红楼梦"_qs);
        w.BitBtn1Click();
        // With no criterion left the previous title search runs again and finds 1 book; a search
        // without a condition would count all 3.
        w.CheckBox3->setChecked(false);
        w.Edit3->clear();
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"共找到 1 条图书！"_qs);

        w.DBGridEh1->selectRow(0);
        w.BitBtn3Click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(s.dialog->DBEdit2->text(), u"红楼梦"_qs);
        QCOMPARE(s.dialog->DBEdit3->text(), u"9787506311111"_qs);
        QCOMPARE(s.dialog->DBEdit4->text(), u"曹雪芹"_qs);
        QCOMPARE(s.dialog->DBEdit14->text(), u"HLM"_qs);
        QCOMPARE(s.dialog->DBEdit23->text(), u"5"_qs);
        QCOMPARE(s.dialog->DBEdit22->text(), u"I247.5/5"_qs);

        // A record without a class leaves the call number empty.
        w.CheckBox2->setChecked(true);
        // The row holds XYJ, so this also requires the match to ignore case.
        w.Edit2->setText(u"xyj"_qs);
        w.BitBtn1Click();
        w.DBGridEh1->selectRow(0);
        w.BitBtn3Click();
        QCOMPARE(s.dialog->DBEdit2->text(), u"西游记"_qs);
        QVERIFY(s.list->EditRow.value(u"索书号"_qs).isNull());
    }

    void periodicalCopy()
    {
        Second s;
        MessagesRecorder::Scope rec;
        fixture::insertRow(s.master.db(), u"masterdbqk"_qs,
                           { u"ISSN"_qs, u"期刊名称"_qs, u"期刊价格"_qs, u"统一刊号"_qs, u"主编信息"_qs },
                           { u"1000-0001"_qs, u"读者"_qs, 5.5, u"CN62-1118"_qs, u"编辑部"_qs });
        // The fixture has opened the book dialog on a row; both are put away before the periodical
        // dialog starts its own.
        s.dialog->hide();
        TfrmAddqikan *periodical = frmAddqikan();
        s.list->EditRow.cancel();
        catalogue::ItemRecord row;
        row.beginInsert(catalogue::newQikanPresets(Clock::today()));
        // The dialog gets a pointer to this local row, so it is hidden and the row cancelled
        // before the row goes out of scope.
        periodical->setRecord(&row);
        periodical->setDatabase(s.db);
        periodical->setWindowTitle(u"添加新期刊资料"_qs);
        periodical->show();
        QVERIFY(WindowRegistry::instance().hasCommand(u"frmAddqikan.secondCatalogue"_qs));
        TfrmFindMorvQikan w;
        w.setDatabase(s.master.db());
        w.Edit1->setText(u"1000-0001"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"共找到 1 条期刊！"_qs);
        // No grid row is selected first: the single hit is taken as it stands.
        w.BitBtn3Click();
        QCOMPARE(row.value(u"期刊名称"_qs).toString(), u"读者"_qs);
        QCOMPARE(row.value(u"标准ISSN"_qs).toString(), u"1000-0001"_qs);
        QCOMPARE(row.value(u"统一刊号"_qs).toString(), u"CN62-1118"_qs);
        QCOMPARE(row.value(u"期刊价格"_qs).toDouble(), 5.5);
        periodical->hide();
        row.cancel();
    }
};

QTEST_MAIN(TestSecondCatalogue)
#include "tst_secondcatalogue.moc"
