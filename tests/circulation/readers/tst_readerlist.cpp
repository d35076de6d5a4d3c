/*
 * Drives the reader list window on a temporary database by calling its handlers directly, then
 * checks the grid, the recorded messages and the stored rows. For each test, init builds the
 * database, the frozen clock, the shared Tdm object, the window registry and three readers, and
 * cleanup undoes them in reverse dependency order. Message boxes go to a MessagesRecorder, which
 * takes queued answers first; a question with nothing queued goes through as a yes. Modal dialogs
 * block their caller, so a ModalDriver callback has to be registered before the call that opens
 * the dialog.
 */
#include <QtTest>

#include "DeviceSim.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ReaderFixture.h"
#include "TestDb.h"
#include "catalogue/pictures/showpicDlg.h"
#include "circulation/cards/CardDevices.h"
#include "circulation/readers/ReaderPhoto.h"
#include "circulation/readers/Readers.h"
#include "circulation/readers/addreaderDlg.h"
#include "circulation/readers/readerDlg.h"
#include "core/Clock.h"
#include "core/Home.h"
#include "core/InstallSettings.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/reportengine/ReportEngine.h"
#include "core/reportengine/yulanDlg.h"
#include "shell/loginDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

using circulation::Readers;

namespace {

// Keeps the grid's row order, so a comparison with a literal list checks the sorting as well as
// which readers are there. It sees loaded rows only.
QStringList numbers(DBGridEh *grid)
{
    QStringList out;
    for (int r = 0; r < grid->loadedRows(); ++r)
        out << grid->value(r, u"读者编号"_qs).toString();
    return out;
}

// A new QImage has undefined pixels, hence the fill before encoding. It goes through the same
// ReaderPhoto encoder that the circulation code offers, so the stored bytes are a real JPEG.
QByteArray smallJpeg()
{
    QImage image(30, 40, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    return circulation::ReaderPhoto::toJpeg(image);
}

} // namespace

class TestReaderList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // A second handle on the connection that t owns; cleanup must let go of it before t is
    // destroyed.
    QSqlDatabase db;
    std::unique_ptr<Tdm> dm;

private slots:
    // Global data rows: Qt Test repeats each test function for each row, and init opens the
    // database of the current engine.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Home::setDir(t->dir());
        // With the clock fixed, R002's expiry date lies in the past whatever day the tests run.
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        InstallSettings::instance().setDetailModeCode(u"12345"_qs);
        dm = std::make_unique<Tdm>();
        // The list mode equals the installed detail code, which switches the detail panel on;
        // detailPanelFollowsTheListMode changes it to get the light mode.
        dm->ListMode = u"12345"_qs;
        WindowRegistry::instance().reset();
        WindowRegistry::instance().addWindow(u"frmlogin"_qs, [] { return new Tfrmlogin; });
        WindowRegistry::instance().window(u"frmlogin"_qs);
        // R002 goes in before R001, so a list in number order proves that the window sorts. Its
        // type 学生 has no row among the reader types, so the tree shows no node for it.
        fixture::addReader(db, u"R002"_qs, u"李四"_qs,
                           { { u"读者类型"_qs, u"学生"_qs },
                             { u"无限制"_qs, u"否"_qs },
                             { u"截止日期"_qs, QDate(2024, 1, 1) } });
        fixture::addReader(db, u"R001"_qs, u"张三"_qs,
                           { { u"拼音"_qs, u"ZS"_qs }, { u"Image"_qs, smallJpeg() } });
        // R003 has an older expiry than R002 but is not set to 无限制 = 否, so the expired list must
        // leave it out.
        fixture::addReader(db, u"R003"_qs, u"王五"_qs, { { u"截止日期"_qs, QDate(2000, 1, 1) } });
    }
    void cleanup()
    {
        // Windows go first, while the data module and the database they may use still exist.
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        // Clears the setting before binding again, so the simulated card library of one test does
        // not stay bound in the next.
        InstallSettings::instance().setCardLibrary(QString());
        circulation::CardDevices::bind();
        dm.reset();
        Clock::reset();
        // Qt complains when a connection is removed while a QSqlDatabase copy still refers to it,
        // so this copy is dropped before t.
        db = QSqlDatabase();
        t.reset();
    }

    void showListsEveryoneWithTheTypeTree()
    {
        Tfrmreader w(db);
        w.FormShow();
        QCOMPARE(numbers(w.DBGridEh1), (QStringList { u"R001"_qs, u"R002"_qs, u"R003"_qs }));
        QStringList nodes;
        for (int i = 0; i < w.TreeView1->topLevelItemCount(); ++i)
            nodes << w.TreeView1->topLevelItem(i)->text(0);
        QCOMPARE(nodes, (QStringList { u"全部读者"_qs, u"普通读者"_qs }));
        // Node 1 is 普通读者 and filters the grid to R001 and R003; node 0 lifts the filter again.
        w.TreeView1Click(w.TreeView1->topLevelItem(1));
        QCOMPARE(numbers(w.DBGridEh1), (QStringList { u"R001"_qs, u"R003"_qs }));
        w.TreeView1Click(w.TreeView1->topLevelItem(0));
        QCOMPARE(w.DBGridEh1->loadedRows(), 3);
        // Expired cards: only "否" rows with an old expiry.
        w.SpeedButton2Click();
        QCOMPARE(numbers(w.DBGridEh1), QStringList { u"R002"_qs });
    }

    // Walks through the three search fields and the partial-match box. Each search replaces the
    // previous result, so the order of the steps only matters where a radio button or the box
    // keeps its state for the next one.
    void quickSearch()
    {
        MessagesRecorder::Scope rec;
        Tfrmreader w(db);
        w.FormShow();
        // Blank text gives a message and runs no search: the three rows from FormShow are still
        // there.
        w.Edit1->setText(u"  "_qs);
        w.SpeedButton3Click();
        QCOMPARE(rec->texts(), QStringList { u"请输入查询内容！"_qs });
        QCOMPARE(w.DBGridEh1->loadedRows(), 3);

        // The box starts checked, so r00 matches part of the number, and in either case: all three
        // readers stay.
        w.Edit1->setText(u"r00"_qs);
        w.SpeedButton3Click();
        QCOMPARE(w.DBGridEh1->loadedRows(), 3);
        w.CheckBox1->setChecked(false);
        // The leading blank is part of the search text, so an exact match on the number finds
        // nobody.
        w.Edit1->setText(u" R001"_qs);
        w.SpeedButton3Click();
        QCOMPARE(w.DBGridEh1->loadedRows(), 0);
        w.RadioButton2->setChecked(true);
        w.Edit1->setText(u"zs"_qs);
        w.SpeedButton3Click();
        QCOMPARE(numbers(w.DBGridEh1), QStringList { u"R001"_qs });
        w.RadioButton3->setChecked(true);
        w.CheckBox1->setChecked(true);
        w.Edit1->setText(u"李"_qs);
        w.SpeedButton3Click();
        QCOMPARE(numbers(w.DBGridEh1), QStringList { u"R002"_qs });
    }

    void cardReadPutsTheNumberAndSearches()
    {
        MessagesRecorder::Scope rec;
        DeviceSim sim;
        // The explicit length of 5 keeps the closing zero byte, which a plain literal would lose.
        // The window has to drop it, as Edit1 must read R002 with four characters.
        sim.setCard(QByteArray("R002\0", 5));
        InstallSettings::instance().setCardLibrary(DeviceSim::library(u"tsg_card_sim"_qs));
        circulation::CardDevices::bind();
        Tfrmreader w(db);
        w.FormShow();
        w.SpeedButton1Click();
        QCOMPARE(w.Edit1->text(), u"R002"_qs);
        QCOMPARE(numbers(w.DBGridEh1), QStringList { u"R002"_qs });
        QCOMPARE(sim.calls(u"card"_qs), QStringList { u"HCE300_Read 2"_qs });

        // A failing read must leave the number from the previous read in place and only show the
        // message.
        sim.setResult(u"card"_qs, u"HCE300_Read"_qs, 5);
        w.SpeedButton1Click();
        QCOMPARE(rec->texts(), QStringList { u"初始化失败！"_qs });
        QCOMPARE(w.Edit1->text(), u"R002"_qs);
    }

    void deleteRefusesOpenLoans()
    {
        MessagesRecorder::Scope rec;
        // The second argument of lend chooses the kind of loan: true for a periodical, false for a
        // book. The refusal text below depends on it.
        fixture::lend(db, true, u"R001"_qs, fixture::addPeriodical(db, u"Q1"_qs, u"读者"_qs));
        Tfrmreader w(db);
        w.FormShow();
        QVERIFY(w.selectNumber(u"R001"_qs));
        w.SpeedButton16Click();
        QCOMPARE(rec->texts(), QStringList { u"此读者有期刊未归还，不能删除！"_qs });
        QVERIFY(Readers::exists(db, u"R001"_qs));

        // Emptied so that entries.at(0) is the question about R002 and not the refusal about R001.
        rec->clear();
        QVERIFY(w.selectNumber(u"R002"_qs));
        rec->answers.enqueue(Messages::Answer::No);
        w.SpeedButton16Click();
        QCOMPARE(rec->entries.at(0).text, u"是否确定删除读者：《李四》？"_qs);
        QVERIFY(Readers::exists(db, u"R002"_qs));
        QVERIFY(w.selectNumber(u"R002"_qs));
        // No answer is queued this time, so the question counts as accepted and the reader goes.
        w.SpeedButton16Click();
        QVERIFY(!Readers::exists(db, u"R002"_qs));
        QCOMPARE(numbers(w.DBGridEh1), (QStringList { u"R001"_qs, u"R003"_qs }));
    }

    // Marks are stored in the database, so clearing R003 through Readers is enough for the
    // window's next query to see it. That leaves R001, who has a book, and R002, who has nothing:
    // one is kept and one deleted, which are the two numbers in the final message.
    void marksAndBatchDelete()
    {
        MessagesRecorder::Scope rec;
        fixture::lend(db, false, u"R001"_qs, fixture::addBook(db, u"B1"_qs, u"红楼梦"_qs));
        Tfrmreader w(db);
        w.FormShow();
        w.markAll();
        Readers::setMarked(db, u"R003"_qs, false);
        w.showMarked();
        QCOMPARE(numbers(w.DBGridEh1), (QStringList { u"R001"_qs, u"R002"_qs }));
        // Declining the second question stops.
        rec->answers.enqueue(Messages::Answer::Yes);
        // Answers are used up in the order they were queued: yes to the first question, no to the
        // second.
        rec->answers.enqueue(Messages::Answer::No);
        w.SpeedButton17Click();
        QCOMPARE(Readers::exists(db, u"R002"_qs), true);
        rec->clear();
        w.SpeedButton17Click();
        QCOMPARE(rec->entries.at(0).text, u"是否确定批量删除所选中的记录？"_qs);
        QCOMPARE(rec->entries.at(1).text, u"请再次确认是否批量删除所选中的记录？删除后将不能恢复！"_qs);
        // texts() leaves out the two questions, which are found in entries, and holds just the
        // closing notice.
        QCOMPARE(rec->texts(),
                 QStringList { u"已删除1位读者；1位读者有书籍、期刊或音像制品未归还，没有删除！"_qs });
        // R001 survives because of the loan, R003 because it was not marked.
        QCOMPARE(numbers(w.DBGridEh1), (QStringList { u"R001"_qs, u"R003"_qs }));
        w.unmarkAll();
        w.showMarked();
        QCOMPARE(w.DBGridEh1->loadedRows(), 0);
    }

    void batchPinyin()
    {
        MessagesRecorder::Scope rec;
        Tfrmreader w(db);
        w.FormShow();
        rec->answers.enqueue(Messages::Answer::No);
        w.batchPinyin();
        // Declining must write nothing; R002 was added without a pinyin code, so the field is
        // still empty.
        QCOMPARE(Readers::find(db, u"R002"_qs)->pinyin, QString());
        w.batchPinyin();
        QCOMPARE(rec->entries.last().text, u"是否确定执行【批量获取读者姓名拼音简码】？"_qs);
        QCOMPARE(Readers::find(db, u"R002"_qs)->pinyin, u"LS"_qs);
        QCOMPARE(Readers::find(db, u"R003"_qs)->pinyin, u"WW"_qs);
    }

    // R001 has both a loan and a photo and R002 has neither, so moving from one to the other shows
    // that the panel is cleared as well as filled.
    void detailPanelFollowsTheListMode()
    {
        fixture::lend(db, false, u"R001"_qs, fixture::addBook(db, u"B1"_qs, u"红楼梦"_qs));
        {
            // This window lives in its own block and is gone before the mode changes; the light
            // mode is checked on a new one.
            Tfrmreader w(db);
            w.FormShow();
            QVERIFY(!w.Panel4->isHidden());
            QVERIFY(w.selectNumber(u"R001"_qs));
            QCOMPARE(w.DBGridEh2->loadedRows(), 1);
            QCOMPARE(w.DBGridEh2->value(0, u"书籍名称"_qs).toString(), u"红楼梦"_qs);
            QVERIFY(!w.Image1->pixmap().isNull());
            QVERIFY(w.selectNumber(u"R002"_qs));
            QCOMPARE(w.DBGridEh2->loadedRows(), 0);
            QVERIFY(w.Image1->pixmap().isNull());
        }
        dm->ListMode = u"0"_qs;
        Tfrmreader w(db);
        w.FormShow();
        QVERIFY(w.Panel4->isHidden());
        QVERIFY(w.selectNumber(u"R001"_qs));
        // No detail query runs in the light mode.
        QVERIFY(!w.DBGridEh2->isOpen());
        QVERIFY(!w.DBGridEh5->isOpen());
    }

    void addAndEditThroughTheDialog()
    {
        MessagesRecorder::Scope rec;
        Tfrmreader w(db);
        w.FormShow();
        // The callback presses the save button itself. Without that the modal dialog would stay
        // open and SpeedButton14Click would not return.
        ModalDriver::onNext<TfrmAddreader>([](TfrmAddreader *d) {
            QCOMPARE(d->windowTitle(), u"添加新读者"_qs);
            d->DBEdit1->setText(u"R010"_qs);
            d->DBEdit2->setText(u"赵六"_qs);
            d->DBEdit4->setText(u"普通读者"_qs);
            d->BitBtn1Click();
        });
        rec->answers.enqueue(Messages::Answer::No);
        w.SpeedButton14Click();
        QCOMPARE(w.DBGridEh1->loadedRows(), 4);
        // After the add the list has read its rows again and stands on the new reader, not on the
        // first row.
        QCOMPARE(w.currentNumber(), u"R010"_qs);

        QVERIFY(w.selectNumber(u"R002"_qs));
        ModalDriver::onNext<TfrmAddreader>([](TfrmAddreader *d) {
            QCOMPARE(d->windowTitle(), u"修改读者资料"_qs);
            QCOMPARE(d->DBEdit2->text(), u"李四"_qs);
            d->DBEdit10->setText(u"13800000000"_qs);
            d->BitBtn1Click();
        });
        w.SpeedButton15Click();
        // The edit keeps the current row, and the new phone number is read from the grid, so the
        // row was refreshed too.
        QCOMPARE(w.currentNumber(), u"R002"_qs);
        QCOMPARE(w.DBGridEh1->currentValue(u"联系电话"_qs).toString(), u"13800000000"_qs);
    }

    void photoViewerAndCardPrinting()
    {
        // The photo viewer is opened through the registry, and init registers only the login
        // window, so its factory is added here.
        WindowRegistry::instance().addWindow(u"frmShowPic"_qs, [] { return new TfrmShowPic; });
        Tfrmreader w(db);
        w.FormShow();
        QVERIFY(w.selectNumber(u"R001"_qs));
        bool shown = false;
        ModalDriver::onNext<TfrmShowPic>([&](TfrmShowPic *v) {
            shown = true;
            v->reject();
        });
        w.showPhoto();
        QVERIFY(shown);

        // The card report gets every listed row with its photo.
        const ReportData rows = w.reportRows();
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.value(0, u"读者编号"_qs).toString(), u"R001"_qs);
        // FF D8 is the marker that starts a JPEG file, so the row carries the encoded picture and
        // not some converted form. R002 in row 1 has no photo and must give null.
        QVERIFY(rows.value(0, u"Image"_qs).toByteArray().startsWith("\xFF\xD8"));
        QVERIFY(rows.value(1, u"Image"_qs).isNull());
        // Written to the test's own directory. Only the file's size is checked, not what the pages
        // look like.
        const QString pdf = t->dir() + u"/cards.pdf"_qs;
        QVERIFY(
            ReportEngine::printToPdf(u"report/reader.frf"_qs, rows, pdf,
                                     { { u"Picture1"_qs, ReportEngine::pictureFromField(u"Image"_qs) } }));
        QVERIFY(QFileInfo(pdf).size() > 0);

        bool previewed = false;
        ModalDriver::onNext<TfrmYulan>([&](TfrmYulan *p) {
            previewed = true;
            p->reject();
        });
        w.printCards();
        QVERIFY(previewed);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a source file, so its
// meta-object code has to be compiled here.
QTEST_MAIN(TestReaderList)
#include "tst_readerlist.moc"
