/*
 * Tests the book dialog from the keyboard, the mouse and its handlers: automatic numbers,
 * look-ups, copying, saving, focus order and field colours. The Dialog helper puts a new or stored
 * row into the list's EditRow, which the dialog edits, and shows the dialog without a modal loop,
 * so a test can go on step by step. Pickers opened from it are modal, and a function queued with
 * books::onDialog works them while the key press that opened them waits. Stored rows and the
 * number counter are then read back from the database.
 */
#include <QtTest>

#include "BookWindows.h"
#include "FieldDriving.h"
#include "catalogue/pickers/selbookDlg.h"
#include "catalogue/pickers/selbookldDlg.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "catalogue/trees/booktypeslDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace catalogue;
using books::Windows;

namespace {

// The dialog shown (not modal) on a new row or on a stored book.
struct Dialog : Windows
{
    // Sets up numbering with width 6, prefix TS and counter 37. The width includes the prefix,
    // which leaves four digits, so the next number is TS0037.
    explicit Dialog(bool add = true, qint64 editId = 0) : Windows(false)
    {
        fixture::setSystemInfo(db, { u"编号宽度"_qs, u"前置字符"_qs, u"编号值"_qs }, { 6, u"TS"_qs, 37 });
        if (add) {
            // The list's own add and edit buttons are not used, so the record is started and the
            // title set by hand, both before the dialog is shown.
            list->EditRow.beginInsert(newBookPresets(Clock::today()));
            dialog->setWindowTitle(u"添加新书籍资料"_qs);
        } else {
            list->EditRow.beginEdit(db, editId);
            dialog->setWindowTitle(u"修改书籍资料"_qs);
        }
    }
    // Waits for activation, as focus checks mean nothing in an inactive window. A failing QVERIFY
    // here records the failure and leaves show(), not the calling test.
    void show()
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
    }
    // Runs before the base destructor, so the dialog is hidden first and the list after it.
    ~Dialog() { dialog->hide(); }
    void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }
    // The dialog's focus field (the application's once the dialog is active again).
    QWidget *focus() const { return dialog->focusWidget(); }
};

// The ISBN column holds a publisher's prefix such as 7-302, not the ISBN of a book.
void addPublisher(const QSqlDatabase &db, const QString &isbn, const QString &name, const QString &place)
{
    fixture::insertRow(db, u"出版社"_qs, { u"ISBN"_qs, u"出版社名称"_qs, u"出版地"_qs },
                       { isbn, name, place });
}

} // namespace

// Each test function runs once per engine row, and one with its own _data function runs for each
// pairing of engine and data row.
class TestAddBook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // A fixed day makes the preset stock date predictable: 2024-06-01.
    void init() { Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    // Enter in an empty number fills the next number and moves on; the
    // counter moves only when the book is stored.
    void automaticNumberAdvancesOnSave()
    {
        Dialog d;
        MessagesRecorder::Scope rec;
        d.show();
        QCOMPARE(d.focus(), d.dialog->Edit2);
        d.enter(d.dialog->Edit2);
        QCOMPARE(d.focus(), d.dialog->DBEdit1);
        d.enter(d.dialog->DBEdit1);
        QCOMPARE(d.dialog->DBEdit1->text(), u"TS0037"_qs);
        QCOMPARE(d.focus(), d.dialog->DBEdit3);
        // Filling in a number does not use it up: the counter is still 37 until the save below
        // moves it to 38.
        QCOMPARE(books::bookNumberValue(d.db), 37);

        // Sent as key events, like a user's typing; QLineEdit::setText() would not emit
        // textEdited.
        books::typeText(d.dialog->DBEdit2, u"围城"_qs);
        QCOMPARE(d.dialog->DBEdit14->text(), u"WC"_qs); // the initials follow the title
        rec->answers << Messages::Answer::No; // no further book
        // The handler saves, asks whether to go on, gets the queued No and closes the dialog,
        // leaving Saved set for the checks.
        d.dialog->BitBtn1Click();
        QVERIFY(d.dialog->Saved);
        QVERIFY(!d.dialog->isVisible());
        QCOMPARE(books::bookNumberValue(d.db), 38);
        QSqlQuery q = Db::exec(d.db, u"SELECT * FROM \"书籍资料\""_qs);
        QVERIFY(q.next());
        QCOMPARE(q.value(u"书籍编号"_qs).toString(), u"TS0037"_qs);
        QCOMPARE(q.value(u"拼音"_qs).toString(), u"WC"_qs);
        QCOMPARE(q.value(u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(q.value(u"入库时间"_qs).toString().left(10), u"2024-06-01"_qs);
        QCOMPARE(rec->entries.last().text, u"书籍资料添加成功！是否继续添加？"_qs);
    }

    void publisherFromTheIsbn()
    {
        Dialog d;
        addPublisher(d.db, u"7-302"_qs, u"清华大学出版社"_qs, u"北京"_qs);
        addPublisher(d.db, u"7-5053"_qs, u"电子工业出版社"_qs, u"北京"_qs);
        MessagesRecorder::Scope rec;
        d.show();
        // A scanned ISBN as the book number fills the publisher and the ISBN.
        d.dialog->DBEdit1->setText(u"9787302123456"_qs);
        d.enter(d.dialog->DBEdit1);
        QCOMPARE(d.dialog->DBEdit8->text(), u"清华大学出版社"_qs);
        QCOMPARE(d.dialog->DBEdit9->text(), u"北京"_qs);
        QCOMPARE(d.dialog->DBEdit3->text(), u"9787302123456"_qs);
        QCOMPARE(d.focus(), d.dialog->DBEdit3);

        // Cleared first, so a publisher found here can only come from the new look-up.
        d.dialog->DBEdit8->clear();
        // Ten digits are matched as they are: 7505312345 starts with 7-5053 once the hyphen is
        // ignored.
        d.dialog->DBEdit3->setText(u"7505312345"_qs);
        d.enter(d.dialog->DBEdit3);
        QCOMPARE(d.dialog->DBEdit8->text(), u"电子工业出版社"_qs);
        QCOMPARE(d.focus(), d.dialog->DBEdit2);

        // 12 characters, or hyphens of another length: no look-up.
        d.dialog->DBEdit8->clear();
        // The first has 12 characters, the second 17 with its hyphens. Both must stay as typed and
        // leave the publisher empty.
        for (const QString &isbn : { u"978730212345"_qs, u"978-7-302-12345-6"_qs }) {
            d.dialog->DBEdit3->setText(isbn);
            d.enter(d.dialog->DBEdit3);
            QCOMPARE(d.dialog->DBEdit8->text(), QString());
            QCOMPARE(d.dialog->DBEdit3->text(), isbn);
        }
        QVERIFY(rec->entries.isEmpty());
    }

    // Same ISBN: with several books the picker chooses; cancelling copies
    // nothing and leaves the focus in the ISBN.
    void sameIsbnCheck()
    {
        Dialog d;
        // Three books share the ISBN but have titles 红楼梦1 to 红楼梦3, so the ISBN leads to the picker
        // and a full title to one book.
        for (int i = 1; i <= 3; ++i)
            books::addBook(d.db,
                           { { u"书籍编号"_qs, QStringLiteral("X%1").arg(i) },
                             { u"标准ISBN"_qs, u"9787020000001"_qs },
                             { u"书籍名称"_qs, QStringLiteral("红楼梦%1").arg(i) },
                             { u"作者信息"_qs, u"曹雪芹"_qs },
                             { u"馆藏地"_qs, u"分馆"_qs },
                             { u"bookimage"_qs, books::pngPicture() } });
        MessagesRecorder::Scope rec;
        d.show();
        d.dialog->DBEdit3->setText(u"9787020000001"_qs);
        d.dialog->DBEdit3->setFocus();
        // Queued before the Enter below, which does not return while the picker is open. onDialog
        // looks every 10 ms and gives up after about a minute.
        books::onDialog<TfrmSelBook>([](TfrmSelBook *p) {
            QCOMPARE(p->DBGridEh1->loadedRows(), 3);
            p->SpeedButton3Click();
        });
        d.enter(d.dialog->DBEdit3);
        QCOMPARE(rec->entries.first().text, u"检测到系统中已经存在相同的ISBN,是否调出相应信息？"_qs);
        QCOMPARE(d.dialog->DBEdit2->text(), QString());
        QCOMPARE(d.focus(), d.dialog->DBEdit3);

        books::onDialog<TfrmSelBook>([](TfrmSelBook *p) {
            // Rows count from 0, so this is the second book, 红楼梦2.
            p->DBGridEh1->setCurrentRow(1);
            p->SpeedButton2Click();
        });
        d.enter(d.dialog->DBEdit3);
        QCOMPARE(d.dialog->DBEdit2->text(), u"红楼梦2"_qs);
        QCOMPARE(d.dialog->DBEdit4->text(), u"曹雪芹"_qs);
        QCOMPARE(d.dialog->DBComboBox6->currentText(), QString()); // 馆藏地 is not copied
        // The picture has no text field to look at, so it is checked in the record behind the
        // dialog.
        QCOMPARE(d.list->EditRow.value(u"bookimage"_qs).toByteArray(), books::pngPicture());
        QCOMPARE(d.focus(), d.dialog->DBEdit2);

        // The same title: one book, copied without a picker; the ISBN comes too.
        d.dialog->DBEdit3->clear();
        d.dialog->DBEdit4->clear();
        d.dialog->DBEdit2->setText(u"红楼梦3"_qs);
        rec->clear();
        d.enter(d.dialog->DBEdit2);
        QCOMPARE(rec->entries.first().text, u"检测到系统中已经存在相同名称的书籍,是否调出相应信息？"_qs);
        QCOMPARE(d.dialog->DBEdit3->text(), u"9787020000001"_qs);
        QCOMPARE(d.focus(), d.dialog->DBEdit19);

        // "No" copies nothing; an unticked box asks nothing.
        d.dialog->DBEdit4->clear();
        // Emptied again: if the No were ignored, the author would come back.
        rec->clear();
        rec->answers << Messages::Answer::No;
        d.enter(d.dialog->DBEdit2);
        QCOMPARE(d.dialog->DBEdit4->text(), QString());
        // With the box unticked the same title is entered once more, and this time no question may
        // appear.
        d.dialog->CheckBox1->setChecked(false);
        rec->clear();
        d.enter(d.dialog->DBEdit2);
        QVERIFY(rec->entries.isEmpty());
    }

    void noDuplicateCheckInEditMode()
    {
        // Uses Windows and not Dialog, whose constructor wants the ID of the edited book before
        // there is a database to add it to.
        Windows w(false);
        const qint64 id = books::addBook(
            w.db,
            { { u"书籍编号"_qs, u"X1"_qs }, { u"标准ISBN"_qs, u"1"_qs }, { u"书籍名称"_qs, u"甲"_qs } });
        // A second book with the same ISBN and title. In add mode Enter in either field would ask
        // about it; in edit mode both must stay silent.
        books::addBook(
            w.db,
            { { u"书籍编号"_qs, u"X2"_qs }, { u"标准ISBN"_qs, u"1"_qs }, { u"书籍名称"_qs, u"甲"_qs } });
        w.list->EditRow.beginEdit(w.db, id);
        w.dialog->setWindowTitle(u"修改书籍资料"_qs);
        MessagesRecorder::Scope rec;
        w.dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(w.dialog));
        QVERIFY(!w.dialog->Panel3->isVisible());
        QCOMPARE(w.dialog->DBEdit1->text(), u"X1"_qs);
        QTest::keyClick(w.dialog->DBEdit3, Qt::Key_Return);
        QTest::keyClick(w.dialog->DBEdit2, Qt::Key_Return);
        QVERIFY(rec->entries.isEmpty());
        // Enter in the ISBN and then in the title still moves the focus on, although no check is
        // made.
        QCOMPARE(QApplication::focusWidget(), w.dialog->DBEdit19);

        // A number another book has is refused; the dialog stays open.
        w.dialog->DBEdit1->setText(u"x2"_qs);
        w.dialog->BitBtn1Click();
        QCOMPARE(rec->lastText(), u"书籍编号已经存在！请重新输入！"_qs);
        QVERIFY(w.dialog->isVisible());
        QVERIFY(!w.dialog->Saved);
        QCOMPARE(books::valueOf(w.db, u"书籍资料"_qs, u"书籍编号"_qs, u"\"ID\" = ?"_qs, { id }).toString(),
                 u"X1"_qs);
        // Cancelling also ends the edit on the list's record, not just the dialog.
        w.dialog->BitBtn2Click();
        QVERIFY(!w.list->EditRow.isEditing());
    }

    void classLookups()
    {
        Dialog d;
        // The seeded classes go first, so that the tree holds just the two added here.
        fixture::clearClasses(d.db);
        fixture::addClass(d.db, u"图书类型"_qs, 1, 0, u"I"_qs, u"文学"_qs);
        fixture::addClass(d.db, u"图书类型"_qs, 2, 1, u"I24"_qs, u"小说"_qs);
        // The IDs 1 and 2 were chosen by hand; on PostgreSQL the identity has to be moved past
        // them.
        fixture::syncIds(d.db, u"图书类型"_qs);
        Db::exec(d.db, u"DELETE FROM \"ztfl\""_qs);
        fixture::insertRow(d.db, u"ztfl"_qs, { u"ztcode"_qs, u"ztname"_qs },
                           { u"I247"_qs, u"新体长篇小说"_qs });
        // 甲 is there twice but counts once. With 乙 that makes two titles in I247, so the next
        // order number is 2 + 1 = 3.
        for (const QString &title : { u"甲"_qs, u"甲"_qs, u"乙"_qs })
            books::addBook(d.db, { { u"书籍名称"_qs, title }, { u"中图分类"_qs, u"I247"_qs } });
        MessagesRecorder::Scope rec;
        d.show();

        d.dialog->DBEdit6->setText(u"I247"_qs);
        d.enter(d.dialog->DBEdit6);
        QCOMPARE(d.dialog->DBEdit7->text(), u"新体长篇小说"_qs);
        QCOMPARE(d.dialog->DBEdit23->text(), u"3"_qs); // two titles in the class
        QCOMPARE(d.dialog->DBEdit22->text(), u"I247/3"_qs);
        QCOMPARE(d.focus(), d.dialog->DBEdit7);

        // Changing the order number by hand rebuilds the call number from class and number, and
        // the focus stays where it is.
        d.dialog->DBEdit23->setText(u"12"_qs);
        d.dialog->DBEdit23->setFocus();
        d.enter(d.dialog->DBEdit23);
        QCOMPARE(d.dialog->DBEdit22->text(), u"I247/12"_qs);
        QCOMPARE(d.focus(), d.dialog->DBEdit23);

        // An unknown code stays as typed.
        d.dialog->DBEdit6->setText(u"Z99"_qs);
        d.enter(d.dialog->DBEdit6);
        // The class name from the earlier look-up is left alone, and the focus moves on as if the
        // code had been found.
        QCOMPARE(d.dialog->DBEdit7->text(), u"新体长篇小说"_qs);
        QCOMPARE(d.focus(), d.dialog->DBEdit7);

        // Empty: the tree picker.
        d.dialog->DBEdit6->clear();
        books::onDialog<Tfrmbooktypesl>([](Tfrmbooktypesl *p) {
            // Nodes read code*name. I24 is a child of I, so the search has to be recursive.
            const auto found = p->TreeView1->findItems(u"I24*小说"_qs, Qt::MatchExactly | Qt::MatchRecursive);
            QVERIFY(!found.isEmpty());
            p->TreeView1->setCurrentItem(found.first());
            p->Button1Click();
        });
        d.enter(d.dialog->DBEdit6);
        QCOMPARE(d.dialog->DBEdit6->text(), u"I24"_qs);
        QCOMPARE(d.dialog->DBEdit7->text(), u"小说"_qs);
        // The three books are in I247, not I24. Titles are counted for the exact code, so I24 has
        // none and the number is 0 + 1 = 1.
        QCOMPARE(d.dialog->DBEdit23->text(), u"1"_qs);
        QCOMPARE(d.dialog->DBEdit22->text(), u"I24/1"_qs);
        // After the picker the focus goes to DBEdit5, whereas a typed code leads to DBEdit7.
        QCOMPARE(d.focus(), d.dialog->DBEdit5);
        QVERIFY(rec->entries.isEmpty());
    }

    void publisherPickerAndCopyFromABook()
    {
        Dialog d;
        addPublisher(d.db, u"7-02"_qs, u"人民文学出版社"_qs, u"北京"_qs);
        // The number, site, status and date differ from what a new row should have, so a value
        // copied by mistake would show. The 4 copies are meant to be taken over.
        books::addBook(d.db,
                       { { u"书籍编号"_qs, u"OLD1"_qs },
                         { u"书籍名称"_qs, u"边城"_qs },
                         { u"拼音"_qs, u"BC"_qs },
                         { u"馆藏地"_qs, u"分馆"_qs },
                         { u"在馆状态"_qs, u"借出"_qs },
                         { u"藏书总量"_qs, 4 },
                         { u"入库时间"_qs, QDate(2001, 1, 1) } });
        MessagesRecorder::Scope rec;
        d.show();
        // Queued first, since Enter in the empty publisher field opens the picker modally.
        books::onDialog<Tfrmchubanshe>([](Tfrmchubanshe *p) {
            QVERIFY(p->Button1->isVisible());
            p->Button1Click();
        });
        d.enter(d.dialog->DBEdit8); // empty: the picker
        QCOMPARE(d.dialog->DBEdit8->text(), u"人民文学出版社"_qs);
        QCOMPARE(d.dialog->DBEdit9->text(), u"北京"_qs);
        QCOMPARE(d.focus(), d.dialog->DBEdit4);

        // Typed before the copy, to show that the number of the source book does not replace it.
        d.dialog->DBEdit1->setText(u"NEW1"_qs);
        books::onDialog<TfrmSelBookLd>([](TfrmSelBookLd *p) {
            p->DBGridEh1->setCurrentRow(0);
            p->SpeedButton2Click();
        });
        d.dialog->SpeedButton11Click();
        QCOMPARE(d.dialog->DBEdit2->text(), u"边城"_qs);
        QCOMPARE(d.dialog->DBEdit12->text(), u"4"_qs);
        QCOMPARE(d.dialog->DBEdit1->text(), u"NEW1"_qs); // never the number,
        QCOMPARE(d.dialog->DBComboBox6->currentText(), QString()); // nor the holding site
        // The source book is lent and dated 2001, but the new row keeps its presets: 在馆 and today.
        QCOMPARE(d.dialog->DBComboBox7->currentText(), u"在馆"_qs);
        QCOMPARE(d.dialog->DBDateTimeEditEh1->date(), QDate(2024, 6, 1));
    }

    void copyOptionsExcludeEachOther()
    {
        Dialog d;
        MessagesRecorder::Scope rec;
        d.show();
        TfrmAddBook *dlg = d.dialog;
        QVERIFY(dlg->RadioButton1->isChecked());
        // Ticking a copy option switches the radio buttons to the second one. Ticking another
        // unticks the first, and unticking the last returns to RadioButton1 and no copying.
        dlg->CheckBox2->setChecked(true);
        QVERIFY(dlg->RadioButton2->isChecked());
        dlg->CheckBox4->setChecked(true);
        QVERIFY(!dlg->CheckBox2->isChecked());
        QVERIFY(dlg->RadioButton2->isChecked());
        QCOMPARE(dlg->copyOption(), CopyOption::Copies);
        dlg->CheckBox4->setChecked(false);
        QVERIFY(dlg->RadioButton1->isChecked());
        QCOMPARE(dlg->copyOption(), CopyOption::None);
        // The letter is refused and the 5 is added to the 2 already in the box, which gives 25.
        QTest::keyClicks(dlg->Edit1, u"a5"_qs);
        QCOMPARE(dlg->Edit1->text(), u"25"_qs); // digits only
    }

    // Three volumes: three rows under consecutive numbers, the counter moved three times.
    void volumesStoreSeveralRows()
    {
        Dialog d;
        MessagesRecorder::Scope rec;
        d.show();
        TfrmAddBook *dlg = d.dialog;
        // Typed by hand but equal to the counter's next number, so the later volumes continue from
        // it without a gap.
        dlg->DBEdit1->setText(u"TS0037"_qs);
        dlg->DBEdit2->setText(u"资治通鉴"_qs);
        dlg->DBEdit6->setText(u"K204"_qs);
        dlg->DBEdit23->setText(u"8"_qs);
        dlg->DBEdit22->setText(u"K204/8"_qs);
        // CheckBox7 turns on storing by volume, and Edit10 holds how many volumes to store.
        dlg->CheckBox7->setChecked(true);
        dlg->Edit10->setText(u"3"_qs);
        dlg->RadioButton1->setChecked(true);
        rec->answers << Messages::Answer::No;
        dlg->BitBtn1Click();
        QVERIFY(dlg->Saved);
        // Three numbers used: 37 + 3 = 40.
        QCOMPARE(books::bookNumberValue(d.db), 40);
        QSqlQuery q = Db::exec(
            d.db, u"SELECT \"书籍编号\", \"当前本数\", \"索书号\" FROM \"书籍资料\" ORDER BY \"ID\""_qs);
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
        // Number, volume and call number all move together. The order number counts up from the
        // typed 8, giving K204/8, K204/9 and K204/10.
        QCOMPARE(rows,
                 (QStringList { u"TS0037 第1卷 K204/8"_qs, u"TS0038 第2卷 K204/9"_qs,
                                u"TS0039 第3卷 K204/10"_qs }));
    }

    // "继续添加" with "复制本书": the next row keeps the values but the number.
    void continueWithACopy()
    {
        Dialog d;
        MessagesRecorder::Scope rec;
        d.show();
        TfrmAddBook *dlg = d.dialog;
        dlg->DBEdit1->setText(u"A1"_qs);
        dlg->DBEdit2->setText(u"骆驼祥子"_qs);
        dlg->DBEdit23->setText(u"2"_qs);
        dlg->CheckBox2->setChecked(true);
        // Yes keeps the dialog open on a new row, which is filled from the saved one because
        // CheckBox2 is ticked.
        rec->answers << Messages::Answer::Yes;
        dlg->BitBtn1Click();
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->DBEdit1->text(), QString());
        QCOMPARE(dlg->DBEdit2->text(), u"骆驼祥子"_qs);
        QCOMPARE(dlg->DBEdit23->text(), u"2"_qs); // "不变"
        // The record has to be in the insert state again; otherwise the next save would not add a
        // second row.
        QCOMPARE(d.list->EditRow.state(), ItemRecord::State::Insert);
        // Enter fills the empty number automatically. Without it the save would stop and ask for
        // one.
        d.enter(dlg->DBEdit1);
        rec->answers << Messages::Answer::No;
        dlg->BitBtn1Click();
        QCOMPARE(fixture::count(d.db, u"书籍资料"_qs), 2);
        QVERIFY(!dlg->isVisible());
    }

    void saveChecksAndFailures()
    {
        Dialog d;
        books::addBook(d.db, { { u"书籍编号"_qs, u"TAKEN"_qs } });
        // Makes the database itself reject this title, which no check in the dialog would do.
        books::failInsertOf(d.db, u"坏书"_qs);
        MessagesRecorder::Scope rec;
        d.show();
        TfrmAddBook *dlg = d.dialog;
        // The checks run in a fixed order: number, title, price, then whether the number is taken.
        // Each step below mends one field so that the next check is reached.
        dlg->BitBtn1Click();
        QCOMPARE(rec->lastText(), u"请输入书籍编号！"_qs);
        QCOMPARE(d.focus(), dlg->DBEdit1);
        dlg->DBEdit1->setText(u" "_qs); // spaces count
        dlg->BitBtn1Click();
        QCOMPARE(rec->lastText(), u"请输入书籍名称！"_qs);
        QCOMPARE(d.focus(), dlg->DBEdit2);

        // Number and price are both wrong here, and the price is reported first. The lower case
        // also shows that TAKEN is matched regardless of case.
        dlg->DBEdit1->setText(u"taken"_qs);
        dlg->DBEdit2->setText(u"书"_qs);
        dlg->DBEdit5->setText(u"二十元"_qs);
        dlg->BitBtn1Click();
        QCOMPARE(rec->lastText(), u"书籍价格必须是数字！"_qs);
        dlg->DBEdit5->setText(u"20"_qs);
        dlg->BitBtn1Click();
        QCOMPARE(rec->lastText(), u"书籍编号已经存在！请重新输入！"_qs);
        QCOMPARE(d.focus(), dlg->DBEdit1);

        // The database refuses the row: its message, nothing stored, the counter
        // unmoved, the dialog open with what was typed.
        dlg->DBEdit1->setText(u"NEW"_qs);
        dlg->DBEdit2->setText(u"坏书"_qs);
        rec->clear();
        dlg->BitBtn1Click();
        QCOMPARE(rec->entries.size(), 1);
        QVERIFY(rec->lastText().contains(u"insert refused"_qs));
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->Saved);
        QCOMPARE(dlg->DBEdit2->text(), u"坏书"_qs);
        // The counter may move only together with a stored row; otherwise a refused save would
        // leave a gap in the numbers.
        QCOMPARE(books::bookNumberValue(d.db), 37);
        QCOMPARE(fixture::count(d.db, u"书籍资料"_qs), 1);

        // A retry after the fix stores once.
        dlg->DBEdit2->setText(u"好书"_qs);
        rec->answers << Messages::Answer::No;
        dlg->BitBtn1Click();
        QVERIFY(dlg->Saved);
        QCOMPARE(fixture::count(d.db, u"书籍资料"_qs), 2);
        QCOMPARE(books::valueOf(d.db, u"书籍资料"_qs, u"书籍价格"_qs, u"\"书籍编号\" = ?"_qs, { u"NEW"_qs })
                     .toDouble(),
                 20.0);
    }

    // Start field, key and the field expected to have the focus afterwards, all by object name.
    // Enter and Down can lead to different fields, as in the two DBEdit13 rows.
    void keyNavigation_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        const int enter = Qt::Key_Return, down = Qt::Key_Down, up = Qt::Key_Up;
        const QList<std::tuple<const char *, int, const char *>> rows = {
            { "DBEdit3", up, "DBEdit1" },
            { "DBEdit2", down, "DBEdit19" },
            { "DBEdit19", enter, "DBEdit8" },
            { "DBEdit19", up, "DBEdit2" },
            { "DBEdit8", down, "DBEdit4" },
            { "DBEdit4", enter, "DBEdit9" },
            { "DBEdit9", enter, "DBEdit5" },
            { "DBEdit5", enter, "DBEdit11" },
            { "DBEdit11", enter, "DBEdit10" },
            { "DBEdit10", enter, "DBComboBox4" },
            { "DBComboBox4", down, "DBComboBox2" },
            { "DBComboBox2", down, "DBEdit15" },
            { "DBEdit15", up, "DBComboBox2" },
            { "DBEdit16", enter, "DBComboBox3" },
            { "DBComboBox3", down, "DBEdit17" },
            { "DBEdit17", enter, "DBEdit12" },
            { "DBEdit12", enter, "DBEdit13" },
            { "DBEdit13", enter, "DBComboBox1" },
            { "DBEdit13", down, "DBEdit6" },
            { "DBComboBox1", enter, "DBEdit6" },
            { "DBEdit6", up, "DBEdit13" },
            { "DBEdit7", enter, "DBEdit23" },
            { "DBEdit23", down, "DBEdit22" },
            { "DBEdit22", down, "DBComboBox5" },
            { "DBComboBox5", down, "DBComboBox1" },
            { "DBComboBox5", enter, "DBComboBox6" },
            { "DBComboBox6", enter, "DBMemo2" },
            { "BitBtn1", down, "BitBtn2" },
            { "BitBtn1", up, "Edit2" },
        };
        // Names the rows by field and key, such as "DBEdit3 Up", so a failure tells which step
        // went wrong.
        for (const auto &[from, key, to] : rows)
            QTest::addRow("%s %s", from,
                          key == enter      ? "Enter"
                              : key == down ? "Down"
                                            : "Up")
                << QString::fromLatin1(from) << key << QString::fromLatin1(to);
    }
    void keyNavigation()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        Dialog d;
        MessagesRecorder::Scope rec;
        d.show();
        auto *start = d.dialog->findChild<QWidget *>(from);
        start->setFocus();
        // Sent to whichever widget really holds the focus, since a field may pass it on to a part
        // of itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), to);
    }

    // The fields the form names are aqua, as drawn, while they have the
    // focus and their own colour once left; the others never are.
    void aquaWhileFocused()
    {
        Dialog d;
        MessagesRecorder::Scope rec;
        d.show();
        TfrmAddBook *dlg = d.dialog;
        dlg->DBEdit4->setText(u"钱锺书"_qs); // text in a field leaves its colour
        // The two lists have to agree with the form: a field moved from one to the other changes
        // what is expected of it below.
        const QStringList aqua
            = { u"Edit2"_qs,       u"Edit12"_qs,      u"DBEdit4"_qs,     u"DBEdit5"_qs,     u"DBEdit6"_qs,
                u"DBEdit7"_qs,     u"DBEdit8"_qs,     u"DBEdit9"_qs,     u"DBEdit10"_qs,    u"DBEdit11"_qs,
                u"DBEdit12"_qs,    u"DBEdit13"_qs,    u"DBEdit15"_qs,    u"DBEdit16"_qs,    u"DBEdit17"_qs,
                u"DBEdit19"_qs,    u"DBEdit22"_qs,    u"DBEdit23"_qs,    u"DBComboBox1"_qs, u"DBComboBox2"_qs,
                u"DBComboBox3"_qs, u"DBComboBox4"_qs, u"DBComboBox5"_qs, u"DBMemo1"_qs };
        const QStringList plain
            = { u"DBEdit1"_qs,     u"DBEdit2"_qs,           u"DBEdit3"_qs, u"DBComboBox6"_qs,
                u"DBComboBox7"_qs, u"DBDateTimeEditEh1"_qs, u"DBMemo2"_qs };
        for (const QString &name : aqua + plain) {
            auto *field = dlg->findChild<QWidget *>(name);
            QVERIFY2(field, qPrintable(name));
            field->setFocus();
            QVERIFY2(field->hasFocus(), qPrintable(name));
            // One comparison covers both lists: a name in aqua must look aqua with the focus, a
            // name in plain must not.
            QCOMPARE(FieldDriving::looksAqua(FieldDriving::shownBackground(field)), aqua.contains(name));
            // Moves the focus away, after which no field of either list may look aqua.
            dlg->BitBtn1->setFocus();
            QVERIFY2(!FieldDriving::looksAqua(FieldDriving::shownBackground(field)), qPrintable(name));
        }
        // The key fields keep their yellow.
        dlg->DBEdit2->setFocus();
        QCOMPARE(FieldDriving::shownBackground(dlg->DBEdit2), QColor(0xFB, 0xFB, 0xC6));
        QTest::keyClick(dlg, Qt::Key_F2); // the ISBN search box
        QCOMPARE(QApplication::focusWidget(), dlg->Edit2);
        QVERIFY(FieldDriving::looksAqua(FieldDriving::shownBackground(dlg->Edit2)));
    }

    // Every box opens its list at a click on its arrow (the dialog used to
    // crash there), keeps its colour rule, and a pick by the mouse moves on
    // as the form says.
    void everyBoxOpensByTheMouse()
    {
        Dialog d;
        MessagesRecorder::Scope rec;
        d.show();
        TfrmAddBook *dlg = d.dialog;
        const QList<QComboBox *> boxes = FieldDriving::openableBoxes(dlg);
        // A guard on the helper: if it missed a box, the loop would pass without testing it.
        QCOMPARE(boxes.size(), 7);
        for (QComboBox *box : boxes) {
            const QByteArray name = box->objectName().toLatin1();
            QVERIFY2(FieldDriving::clickArrow(box), name);
            // Closing the list with Escape must leave the focus in the box, or the colour check
            // below would see an unfocused one.
            QVERIFY2(FieldDriving::escapeList(box), name);
            QVERIFY2(box->hasFocus(), name);
            // The two exceptions are the combo boxes listed as plain in aquaWhileFocused().
            QCOMPARE(FieldDriving::looksAqua(FieldDriving::shownBackground(box)),
                     box != dlg->DBComboBox6 && box != dlg->DBComboBox7);
        }
        // 书籍开本 picked with the mouse: 所属语种 is next.
        QVERIFY(FieldDriving::clickArrow(dlg->DBComboBox4));
        QVERIFY(FieldDriving::clickItem(dlg->DBComboBox4, u"32开"_qs));
        // Retries for a while, as the focus may move only after further events have been handled.
        QTRY_COMPARE(QApplication::focusWidget(), dlg->DBComboBox2);
        QVERIFY(rec->entries.isEmpty());
    }

    // 入库时间 emptied and typed key by key is what is stored; left empty it
    // stores no date; partly typed it is refused, never stored as no date.
    void dateTypedIntoTheEmptyField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: NULL; "-": nothing stored
        QTest::newRow("a whole date") << u"2024-12-31"_qs << u"2024-12-31"_qs;
        QTest::newRow("no date") << QString() << QString();
        QTest::newRow("partly typed") << u"2024-12"_qs << u"-"_qs;
    }
    void dateTypedIntoTheEmptyField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Dialog d;
        MessagesRecorder::Scope rec;
        d.show();
        TfrmAddBook *dlg = d.dialog;
        dlg->DBEdit1->setText(u"D1"_qs);
        dlg->DBEdit2->setText(u"T"_qs);
        // A new row starts with today's date, so the field is emptied first. The typing below then
        // begins from nothing, and for "no date" it sends no keys at all.
        FieldDriving::retype(dlg->DBDateTimeEditEh1, QString());
        QVERIFY(dlg->DBDateTimeEditEh1->text().isEmpty());
        QTest::keyClicks(dlg->DBDateTimeEditEh1, typed);
        rec->answers << Messages::Answer::No;
        // A real click, because it takes the focus out of the date field as a user's would;
        // calling the handler would not.
        QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
        const QVariant value
            = books::valueOf(d.db, u"书籍资料"_qs, u"入库时间"_qs, u"\"书籍编号\" = ?"_qs, { u"D1"_qs });
        // The refused case: message, focus back in the date, dialog still open and no row stored.
        // The return skips the checks that need a stored row.
        if (stored == u"-"_qs) {
            QCOMPARE(rec->lastText(), u"入库时间输入错误！请按yyyy-MM-dd输入日期。"_qs);
            QCOMPARE(QApplication::focusWidget(), dlg->DBDateTimeEditEh1);
            QVERIFY(dlg->isVisible());
            QCOMPARE(fixture::count(d.db, u"书籍资料"_qs), 0);
            return;
        }
        QCOMPARE(rec->lastText(), u"书籍资料添加成功！是否继续添加？"_qs);
        // A null date turns into an empty string, so the "no date" row passes both comparisons
        // with an empty expectation.
        QCOMPARE(value.isNull(), stored.isEmpty());
        QCOMPARE(value.toString().left(10), stored);
    }

    void countsAreReadOnlyForOneCopyPerRow()
    {
        Dialog d;
        frmlogin()->OneToOne = 1;
        MessagesRecorder::Scope rec;
        d.show();
        QVERIFY(d.dialog->DBEdit12->isReadOnly() && d.dialog->DBEdit13->isReadOnly());
        // Hidden and shown again because the setting takes effect when the dialog is shown, not
        // while it is open.
        d.dialog->hide();
        frmlogin()->OneToOne = 0;
        d.show();
        QVERIFY(!d.dialog->DBEdit12->isReadOnly() && !d.dialog->DBEdit13->isReadOnly());
        // These buttons must stay usable when the counts can be edited.
        for (const char *name : { "SpeedButton8", "SpeedButton15", "SpeedButton16", "SpeedButton13",
                                  "Button4", "SpeedButton19" })
            QVERIFY2(d.dialog->findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
    }
};

// Provides main() with a QApplication. The moc output is included after it because TestAddBook is
// declared in this .cpp.
QTEST_MAIN(TestAddBook)
#include "tst_addbook.moc"
