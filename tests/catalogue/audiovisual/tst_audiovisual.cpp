/*
 * Drives the audiovisual list and its item dialog against a real database and checks both what is
 * shown and what is stored. Each test gets a new database, home folder, clock, login state and
 * window registry from init(), and cleanup() takes them down again. Where a dialog opens modally,
 * the test first queues a function for it with ModalDriver, then calls the list's button handler,
 * which returns once the dialog is closed. Messages go to a recorder that also supplies queued
 * answers, so a test can steer questions and compare their texts.
 */
#include <QtTest>

#include "core/grid/GridQueryModel.h"

#include "BookFixture.h"
#include "FieldDriving.h"
#include "FullDisk.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"
#include "catalogue/audiovisual/AudioVisual.h"
#include "catalogue/audiovisual/addyxDlg.h"
#include "catalogue/audiovisual/yinxiangDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Gbk.h"
#include "core/Home.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridQueryModel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace catalogue;

namespace {

// The day the clock is set to in init(), and so the date a new item is expected to start with.
const QDate kToday(2024, 5, 10);

// Reads one column of the item with this number. The column name is quoted into the SQL and the
// number is bound.
QVariant itemValue(const QSqlDatabase &db, const QString &number, const QString &column)
{
    return books::valueOf(db, u"音像制品"_qs, column, u"\"编号\" = ?"_qs, { number });
}

int items(const QSqlDatabase &db)
{
    return Db::scalar(db, u"SELECT count(*) FROM \"音像制品\""_qs).toInt();
}

} // namespace

// Qt Test runs each test function once per engine row added in initTestCase_data(), with init()
// before and cleanup() after every run.
class TestAudioVisual : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // A handle on the connection that t provides; it has to be let go before t is.
    QSqlDatabase db;
    TfrmYinXiang *list = nullptr;

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        // Paths such as bookpic/ and excel/ are resolved under this folder, so files a test writes
        // stay with its own database.
        Home::setDir(t->dir());
        Clock::setNow(QDateTime(kToday, QTime(9, 0)));
        LoginState &s = LoginState::instance();
        s.reset();
        s.OperatorName = u"王老师"_qs;
        s.OneToOne = 1;
        s.ParametersRead = true;
        WindowRegistry &r = WindowRegistry::instance();
        // The registry is emptied before the one factory is added. The dialog does not exist until
        // something asks for it, which queryModeOffersNoChanges() relies on.
        r.reset();
        r.addWindow(u"frmAddYx"_qs, [] { return new TfrmAddYx; });
        list = new TfrmYinXiang;
        list->setDatabase(db);
    }
    void cleanup()
    {
        // Order matters: the windows using the database go first, then the handle is replaced by
        // an empty one, and the database object goes last. Qt warns about a connection that is
        // removed while handles to it remain.
        delete list;
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        LoginState::instance().reset();
        Clock::reset();
        db = QSqlDatabase();
        t.reset();
    }

    void addingUsesThePresetsAndCanCopyTheLastItem()
    {
        MessagesRecorder::Scope rec;
        list->show();
        bool readOnlyStock = false;
        // Queued before ToolButton1Click(), because that call does not return while the dialog is
        // open. A failing QCOMPARE in here leaves just this function, not the test.
        ModalDriver::onNext<TfrmAddYx>([&](TfrmAddYx *d) {
            QCOMPARE(d->windowTitle(), u"添加"_qs);
            readOnlyStock = qobject_cast<QLineEdit *>(d->fieldOf(u"总数量"_qs))->isReadOnly();
            QCOMPARE(d->text(u"总数量"_qs), u"1"_qs);
            QCOMPARE(d->text(u"入库时间"_qs), u"2024-05-10"_qs);
            d->BitBtn1Click();
            QCOMPARE(rec->texts(), QStringList { u"请输入编号！"_qs });
            d->setText(u"编号"_qs, u"YX01"_qs);
            d->setText(u"名称"_qs, u"英语听力"_qs);
            d->setText(u"主演"_qs, u"王五"_qs);
            d->setText(u"价格"_qs, u"12.5"_qs);
            // Ticked, the next row takes over the descriptive fields of the one just saved. No
            // answer is queued for this save and the dialog goes on to a new row; the No queued
            // before the second save ends the adding.
            d->CheckBox2->setChecked(true);
            d->BitBtn1Click();
            // The next row has the descriptive fields of the last one and no number.
            QCOMPARE(d->text(u"编号"_qs), QString());
            QCOMPARE(d->text(u"名称"_qs), u"英语听力"_qs);
            QCOMPARE(d->text(u"主演"_qs), u"王五"_qs);
            d->setText(u"编号"_qs, u"YX02"_qs);
            d->CheckBox2->setChecked(false);
            rec->answers.enqueue(Messages::Answer::No);
            d->BitBtn1Click();
        });
        list->ToolButton1Click();
        // Also proves that the queued function ran, as the flag starts out false.
        QVERIFY(readOnlyStock);
        QCOMPARE(items(db), 2);
        // Status and remaining count were never entered in the dialog, so these values come from
        // the presets of a new item.
        for (const QString &n : { u"YX01"_qs, u"YX02"_qs }) {
            QCOMPARE(itemValue(db, n, u"名称"_qs).toString(), u"英语听力"_qs);
            QCOMPARE(itemValue(db, n, u"主演"_qs).toString(), u"王五"_qs);
            QCOMPARE(itemValue(db, n, u"在馆状态"_qs).toString(), u"在馆"_qs);
            QCOMPARE(itemValue(db, n, u"剩余数量"_qs).toInt(), 1);
        }
        QCOMPARE(itemValue(db, u"YX02"_qs, u"价格"_qs).toDouble(), 12.5);
        QCOMPARE(list->DBGridEh1->totalRows(), 2);

        // A taken number is refused by the database; the dialog keeps the row.
        rec->clear();
        ModalDriver::onNext<TfrmAddYx>([&](TfrmAddYx *d) {
            // Differs from the stored YX01 in case alone, so this also checks that numbers are
            // unique regardless of case.
            d->setText(u"编号"_qs, u"yx01"_qs);
            d->setText(u"名称"_qs, u"重复"_qs);
            d->BitBtn1Click();
            QVERIFY(d->isVisible());
            QCOMPARE(rec->entries.size(), 1);
            QCOMPARE(rec->entries.at(0).icon, Messages::Icon::Error);
            d->BitBtn2Click();
        });
        list->ToolButton1Click();
        QCOMPARE(items(db), 2);
    }

    // A full disk: the chosen picture leaves no half file in bookpic/, and
    // the message names the file.
    void pictureOnAFullDisk()
    {
        MessagesRecorder::Scope rec;
        QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath(u"yx.png"_qs);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(source));
        const QString target = Home::path(u"bookpic/yx.png"_qs);
        list->show();
        ModalDriver::onNext<TfrmAddYx>([&](TfrmAddYx *d) {
            // Stands in for the user's choice in the file dialog.
            rec->fileNames << source;
            {
                // The limit is half the picture's size, so the copy starts but cannot finish: a
                // picture of 200 bytes gets 100. The inner block ends the limit before the dialog
                // is cancelled.
                FullDisk disk(QFileInfo(source).size() / 2);
                d->SpeedButton2Click();
            }
            d->BitBtn2Click();
        });
        list->ToolButton1Click();
        QVERIFY(!QFile::exists(target));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->lastText().contains(target), qPrintable(rec->lastText()));
    }

    // In the item dialog every box opens at a click on its arrow, and a date
    // typed key by key into the emptied 入库时间 is stored; partly typed it
    // is refused, and left empty it stores no date.
    void dialogByTheMouseAndKeys()
    {
        MessagesRecorder::Scope rec;
        list->show();
        ModalDriver::onNext<TfrmAddYx>([&](TfrmAddYx *d) {
            // Focus and key events need an active window, so the test waits for it before it
            // clicks or types.
            QVERIFY(QTest::qWaitForWindowActive(d));
            const QList<QComboBox *> boxes = FieldDriving::openableBoxes(d);
            QCOMPARE(boxes.size(), 6);
            for (QComboBox *box : boxes) {
                QVERIFY2(FieldDriving::clickArrow(box), box->objectName().toLatin1());
                QVERIFY2(FieldDriving::escapeList(box), box->objectName().toLatin1());
            }
            auto *date = qobject_cast<DateField *>(d->fieldOf(u"入库时间"_qs));
            QVERIFY(date);
            d->setText(u"编号"_qs, u"YX09"_qs);
            d->setText(u"名称"_qs, u"听力"_qs);
            // Seven characters, with the day missing: the save must stop with the message and put
            // the focus back in the date.
            FieldDriving::retype(date, u"2023-12"_qs);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton); // the button takes the focus
            QCOMPARE(rec->texts(), QStringList { u"入库时间输入错误！请按yyyy-MM-dd输入日期。"_qs });
            QCOMPARE(QApplication::focusWidget(), date);
            FieldDriving::retype(date, u"2023-12-31"_qs);
            // Yes keeps the dialog open for the next item, so the same date field can be checked
            // again.
            rec->answers.enqueue(Messages::Answer::Yes);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
            // The next item starts dated today; emptied, it stores no date.
            QCOMPARE(date->date(), kToday);
            d->setText(u"编号"_qs, u"YX10"_qs);
            d->setText(u"名称"_qs, u"口语"_qs);
            FieldDriving::retype(date, QString());
            rec->answers.enqueue(Messages::Answer::No);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
        list->ToolButton1Click();
        // The first ten characters are the yyyy-MM-dd part, whether or not the engine returns a
        // time after it.
        QCOMPARE(itemValue(db, u"YX09"_qs, u"入库时间"_qs).toString().left(10), u"2023-12-31"_qs);
        QVERIFY(itemValue(db, u"YX10"_qs, u"入库时间"_qs).isNull());
        QCOMPARE(items(db), 2);
    }

    void queryModeOffersNoChanges()
    {
        // Item and loan are written straight to the tables; the loan points to the item by its ID,
        // which the database assigned.
        fixture::insertRow(db, u"音像制品"_qs, { u"编号"_qs, u"名称"_qs }, { u"YX01"_qs, u"光盘"_qs });
        const qint64 id = itemValue(db, u"YX01"_qs, u"ID"_qs).toLongLong();
        fixture::insertRow(db, u"音像借阅清单"_qs, { u"读者索引"_qs, u"音像索引"_qs }, { u"R1"_qs, id });
        MessagesRecorder::Scope rec;
        list->setManageMode(false);
        list->show();
        // The buttons that change data must be both hidden and disabled, so that neither the mouse
        // nor code that triggers them gets through.
        for (QWidget *b : std::initializer_list<QWidget *> {
                 list->ToolButton1, list->ToolButton3, list->ToolButton12, list->ToolButton13,
                 list->ToolButton18, list->ToolButton19, list->ToolButton4 }) {
            QVERIFY(!b->isVisible());
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(list->ToolButton5->isVisible());
        QVERIFY(list->ToolButton16->isVisible());
        // With a row selected, the handlers below have something to act on, so it is the query
        // mode that stops them and not an empty selection.
        list->DBGridEh1->setCurrentRow(0);
        list->ToolButton1Click();
        list->ToolButton3Click();
        list->ToolButton12Click();
        list->N2Click();
        QVERIFY(rec->entries.isEmpty());
        // The factory in the registry was never asked for a dialog, so adding and editing stopped
        // before opening one.
        QVERIFY(!WindowRegistry::instance().existing(u"frmAddYx"_qs));
        QCOMPARE(items(db), 1);

        // Managing: deleting an item on loan leaves its loan.
        list->setManageMode(true);
        // The question gets no queued answer and the item is deleted, so the recorder's default
        // lets it go ahead.
        list->ToolButton12Click();
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.at(0).text, u"是否确定删除：《光盘》？"_qs);
        QCOMPARE(items(db), 0);
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"音像借阅清单\""_qs).toInt(), 1);
    }

    void quickSearchesAndMarks()
    {
        for (const auto &[n, title] :
             { std::pair { u"A1"_qs, u"英语"_qs }, std::pair { u"a2"_qs, u"英语口语"_qs },
               std::pair { u"B1"_qs, u"数学"_qs } })
            fixture::insertRow(db, u"音像制品"_qs, { u"编号"_qs, u"名称"_qs }, { n, title });
        MessagesRecorder::Scope rec;
        list->show();
        QCOMPARE(list->DBGridEh1->totalRows(), 3);
        // Lower case finds A1, and a2 is not listed.
        list->Edit1->setText(u"a1"_qs);
        list->SpeedButton1Click();
        QCOMPARE(list->DBGridEh1->totalRows(), 1);
        // Edit1 still holds "a1", yet both titles containing 英语 are listed: the second search
        // replaces the first and is not combined with it.
        list->Edit2->setText(u"英语"_qs);
        list->SpeedButton2Click();
        QCOMPARE(list->DBGridEh1->totalRows(), 2);
        // Marks all three items although the list shows two, so the marking is not limited to the
        // current search.
        list->N2Click();
        QCOMPARE(Db::scalar(db,
                            u"SELECT count(*) FROM \"音像制品\" WHERE \"选中\" = "_qs
                                + Dialect::of(db).boolLiteral(true))
                     .toInt(),
                 3);
        // B1 is unmarked behind the list's back, leaving A1 and a2 marked. N1 then lists those
        // two, and ToolButton13 deletes them, so that B1 alone remains.
        Db::exec(db,
                 u"UPDATE \"音像制品\" SET \"选中\" = "_qs + Dialect::of(db).boolLiteral(false)
                     + u" WHERE \"编号\" = 'B1'"_qs);
        list->N1Click();
        QCOMPARE(list->DBGridEh1->totalRows(), 2);
        list->ToolButton13Click();
        QCOMPARE(items(db), 1);
        QCOMPARE(list->DBGridEh1->totalRows(), 1);
    }

    // A class node filters by its code; a cache node "全部期刊" shows all.
    void typeTreeFiltersAndShowsAll()
    {
        for (const auto &[n, code] : { std::pair { u"A1"_qs, u"J9"_qs }, std::pair { u"A2"_qs, u"G4"_qs } })
            fixture::insertRow(db, u"音像制品"_qs, { u"编号"_qs, u"名称"_qs, u"分类号"_qs }, { n, n, code });
        QDir().mkpath(Home::path(u"excel"_qs));
        QFile cache(Home::path(u"excel/treeyx.txt"_qs));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        // One node per line as code*name, with a leading tab for a child, in GBK. The first line
        // has no code and serves as the node for everything.
        cache.write(Gbk::encode(u"全部期刊\r\nJ*艺术\r\n\tJ9*电影\r\nG*文化\r\n"_qs));
        cache.close();
        MessagesRecorder::Scope rec;
        list->show();
        auto click = [&](const QString &text) {
            const auto found = list->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            QVERIFY2(!found.isEmpty(), qPrintable(text));
            list->TreeView1->setCurrentItem(found.first());
            list->TreeView1Click();
        };
        // A1 has class J9, which begins with J, and is listed; A2 has G4 and is not.
        click(u"J*艺术"_qs);
        QCOMPARE(list->DBGridEh1->totalRows(), 1);
        click(u"全部期刊"_qs);
        QCOMPARE(list->DBGridEh1->totalRows(), 2);
        QCOMPARE(rec->texts(), QStringList());
    }

    // A lent item, or one with no copy left, shows in the lent colour over the odd-row tint.
    void lentItemsAreTinted()
    {
        fixture::insertRow(db, u"音像制品"_qs, { u"编号"_qs, u"名称"_qs, u"在馆状态"_qs, u"剩余数量"_qs },
                           { u"A1"_qs, u"英语"_qs, u"在馆"_qs, 2 });
        fixture::insertRow(db, u"音像制品"_qs, { u"编号"_qs, u"名称"_qs, u"在馆状态"_qs, u"剩余数量"_qs },
                           { u"A2"_qs, u"数学"_qs, u"借出"_qs, 1 });
        fixture::insertRow(db, u"音像制品"_qs, { u"编号"_qs, u"名称"_qs, u"在馆状态"_qs, u"剩余数量"_qs },
                           { u"A3"_qs, u"物理"_qs, u"在馆"_qs, 0 });
        list->show();
        // Colours are read from the model, so the check does not depend on how the grid is
        // painted.
        QAbstractItemModel *m = list->DBGridEh1->model();
        auto colour = [&](int row) { return m->index(row, 2).data(Qt::BackgroundRole).value<QColor>(); };
        QVERIFY(colour(0) != GridQueryModel::lentColor());
        // Status and remaining count each suffice alone: A2 is 借出 with one copy left, A3 is 在馆
        // with none. Row 1 is an odd row, so there the lent colour has to win over the tint.
        QCOMPARE(colour(1), GridQueryModel::lentColor());
        QCOMPARE(colour(2), GridQueryModel::lentColor());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestAudioVisual)
#include "tst_audiovisual.moc"
