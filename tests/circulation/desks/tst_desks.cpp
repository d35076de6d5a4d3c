/*
 * Drives the lending and return desk windows through their fields, keys and buttons, then checks
 * the lists, the messages and the rows left in the test database. For each test init() sets up
 * readers, books and a login window whose settings the desks work by, and cleanup() ends that
 * state again. Messages are read back from a recorder, and modal dialogs are answered by handlers
 * registered before the call that opens them. The last two tests run the main window instead, with
 * a ShellHome of their own and on SQLite only.
 */
#include <QtTest>

#include "DeskFixture.h"
#include "FakeDeskPickers.h"
#include "DeskKeys.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ShellHome.h"
#include "TestDb.h"
#include "catalogue/pickers/selbookDlg.h"
#include "catalogue/pickers/selbookldDlg.h"
#include "circulation/desks/DeskBookPickers.h"
#include "circulation/desks/DeskRegistration.h"
#include "circulation/desks/booklendDlg.h"
#include "circulation/desks/bookreturnDlg.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "shell/loginDlg.h"
#include "shell/mainDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace circulation;
using fixture::column;
using fixture::enter;
using fixture::type;

namespace {

// A fixed day keeps every expected date and amount constant. A 30-day loan made on it falls due on
// 2024-04-14: 16 days are left in March and 14 follow in April.
const QDate kToday(2024, 3, 15);

} // namespace

// The database handle, the fake pickers, begin() and end() come from the DeskTestState base. The
// login pointer and the book ids are set again by init(), so a test may change them or the rows
// behind them without affecting the next one.
class TestDesks : public QObject, DeskTestState
{
    Q_OBJECT

    Tfrmlogin *login = nullptr;
    // Row ids of the four books, not their printed numbers. The lists, pendingIds() and the loan
    // table all identify a book by this id.
    qint64 b1 = 0, b2 = 0, b3 = 0, b9 = 0;

private slots:
    // Qt Test repeats each test function for every row of this global table, so the tests below
    // run once per database engine added here.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        // Has to come first, because every line below writes through the database handle that the
        // base provides.
        begin(kToday);
        // The type allows three books for 30 days with two renewals, at 0.5 rent a day and a fine
        // of 1 for each day overdue. The amounts expected at the return desk follow from these
        // rates.
        fixture::addType(db, u"学生"_qs, 3, 30, 2, u"0.5"_qs, u"1"_qs);
        const QVariantMap student { { u"读者类型"_qs, u"学生"_qs } };
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, student);
        fixture::addReader(db, u"R002"_qs, u"李四"_qs, student);
        // No row exists for this reader's type, which is the case that yields the fallback limits
        // of 1000.
        fixture::addReader(db, u"R003"_qs, u"王五"_qs, { { u"读者类型"_qs, u"无此类型"_qs } });
        // Expired by exactly one day, so a check that is off by one day shows up. The flag 无限制 is
        // set to 否 together with the end date.
        fixture::addReader(db, u"OLD"_qs, u"赵六"_qs,
                           { { u"读者类型"_qs, u"学生"_qs },
                             { u"无限制"_qs, u"否"_qs },
                             { u"截止日期"_qs, kToday.addDays(-1) } });
        fixture::addReader(db, u"LOST"_qs, u"钱七"_qs,
                           { { u"读者类型"_qs, u"学生"_qs }, { u"读者状态"_qs, u"挂失"_qs } });
        b1 = fixture::addBook(db, u"B001"_qs, u"红楼梦"_qs);
        b2 = fixture::addBook(db, u"B002"_qs, u"数据库原理"_qs);
        b3 = fixture::addBook(db, u"B003"_qs, u"数据结构"_qs);
        b9 = fixture::addBook(db, u"B009"_qs, u"已借的书"_qs);
        fixture::setBook(db, b3, u"标准ISBN"_qs, u"9787040000001"_qs);
        // The copy number is appended to the displayed title, so the desk shows this book as "数据结构
        // 2".
        fixture::setBook(db, b3, u"当前本数"_qs, u"2"_qs);

        WindowRegistry &r = WindowRegistry::instance();
        r.addWindow(u"frmlogin"_qs, [] { return new Tfrmlogin; });
        // The window is fetched at once so that its settings can be filled in before a test builds
        // a desk.
        login = qobject_cast<Tfrmlogin *>(r.window(u"frmlogin"_qs));
        login->OperatorName = u"王老师"_qs;
        // With 1 a book is lent by its own status; with 0 the number of copies remaining is
        // counted instead.
        login->OneToOne = 1;
        // With 1 the return desk lists all loans of a reader at once; with 0 it starts empty and
        // takes the books as they are scanned.
        login->ReturnMode = 1;
        // A local copy is needed because a lambda cannot capture a member by value directly. The
        // copy is another handle to the same connection, not a new connection.
        const QSqlDatabase given = db;
        r.addWindow(u"frmReaderCz"_qs, [given] { return new TfrmReaderCz(given); });
        r.addWindow(u"frmSelReader"_qs, [given] { return new TfrmSelReader(given); });
    }
    void cleanup() { end(); }

    void lendingDeskLendsWithinTheQuota()
    {
        MessagesRecorder::Scope rec;
        // This older loan counts against the quota: it is the 1 expected in Edit10, and it leaves
        // room for two more books.
        fixture::lendBook(db, u"R001"_qs, b9, kToday.addDays(-3), kToday.addDays(27));
        TfrmbookLend w(db);
        w.show();
        // The desk stays above other windows without blocking them, so it must not be modal.
        QVERIFY(!w.isModal());
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w.Label12->text(), u"王老师"_qs);
        // The exact second can be compared because the test state holds the clock at this time;
        // the label would otherwise depend on when the test runs.
        QCOMPARE(w.Label13->text(), u"2024-03-15 09:00:00"_qs);
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.Timer1->interval(), 1000);
        QVERIFY(w.ComboBox1->findText(u"李四"_qs) >= 0);

        // The leading blank and the lower case test that the input is normalised. The field then
        // shows the number as it is stored.
        enter(w.Edit1, u" r001"_qs);
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(w.Edit1->text(), u"R001"_qs);
        QCOMPARE(w.ComboBox1->currentText(), u"张三"_qs);
        QCOMPARE(w.Edit4->text(), u"学生"_qs);
        QCOMPARE(w.Edit5->text(), u"3"_qs);
        QCOMPARE(w.Edit6->text(), u"30"_qs);
        QCOMPARE(w.Edit10->text(), u"1"_qs);
        QCOMPARE(w.Edit12->text(), u"2"_qs);

        enter(w.Edit7, u"b001"_qs);
        QVERIFY(w.Edit7->text().isEmpty());
        QCOMPARE(column(w.ListView1, 0), QStringList { u"B001"_qs });
        // The due date is today plus the 30 days of the reader's type. Column 6 carries the row
        // id, which is what a commit needs to find the book.
        QCOMPARE(w.ListView1->topLevelItem(0)->text(5), u"2024-04-14"_qs);
        QCOMPARE(w.ListView1->topLevelItem(0)->text(6), QString::number(b1));
        // The same number a second time is refused with a message, and the list keeps its single
        // row.
        enter(w.Edit7, u"B001"_qs);
        QCOMPARE(rec->texts(), QStringList { u"此书已经在借阅列表中！"_qs });
        rec->clear();
        // Enter on an empty field is ignored silently, unlike an empty reader number, which gives
        // a warning.
        enter(w.Edit7, QString());
        QVERIFY(rec->entries.isEmpty());

        // Two titles match: the picker browses both, the chosen one is added.
        pickers->chosen = b3;
        enter(w.Edit8, u"数据"_qs);
        // Both 数据库原理 and 数据结构 contain the typed text, so the choice goes to the picker with two
        // rows.
        QCOMPARE(pickers->chooserRows, 2);
        QCOMPARE(w.pendingIds(), (QList<qint64> { b1, b3 }));
        QCOMPARE(w.ListView1->topLevelItem(1)->text(1), u"数据结构 2"_qs);

        // One loan and two pending reach the quota of three.
        enter(w.Edit9, u"97870"_qs);
        // The book with this ISBN is already pending, yet the quota message appears and not the
        // one about duplicates. The quota is therefore judged first.
        QCOMPARE(rec->texts(), QStringList { u"借阅数量已经到达可借数量！"_qs });
        QVERIFY(w.Edit9->text().isEmpty());
        rec->clear();

        w.ListView1->setCurrentItem(w.ListView1->topLevelItem(0));
        // F6 removes the current row of the list even though the focus is in the number field.
        // Only b3 stays pending.
        QTest::keyClick(w.Edit7, Qt::Key_F6);
        QCOMPARE(w.pendingIds(), QList<qint64> { b3 });

        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"书籍借阅成功！"_qs });
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Information);
        // The older loan of b9 is excluded, which leaves the one row that the commit wrote.
        QCOMPARE(Db::scalar(db,
                            u"SELECT \"书籍索引\" FROM \"书籍借阅清单\" WHERE \"读者索引\" = 'R001' "
                            "AND \"书籍索引\" <> ?"_qs,
                            { b9 })
                     .toLongLong(),
                 b3);
        QCOMPARE(fixture::bookValue(db, b3, u"在馆状态"_qs).toString(), u"借出"_qs);
        QCOMPARE(fixture::bookValue(db, b1, u"在馆状态"_qs).toString(), u"在馆"_qs);
        // The reader's counter rises by one for the commit; the loan placed by the fixture never
        // went through the desk and is not counted.
        QCOMPARE(fixture::readerLendings(db, u"R001"_qs), 1);
        // Cleared for the next reader.
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(w.Edit5->text().isEmpty());
        QCOMPARE(w.ListView1->topLevelItemCount(), 0);
        QVERIFY(!w.reader());
    }

    // An empty message stands for a reader who is served. An expired reader is refused when
    // lending but may still bring books back, while a lost card stops both desks.
    void readerRefusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("returnDesk");
        QTest::addColumn<QString>("message");
        QTest::newRow("expired yesterday, lending") << u"OLD"_qs << false << u"该读者已经过期！"_qs;
        QTest::newRow("expired yesterday, return") << u"OLD"_qs << true << QString();
        QTest::newRow("lost, lending") << u"LOST"_qs << false << u"该读者已经挂失！"_qs;
        QTest::newRow("lost, return") << u"LOST"_qs << true << u"该读者已经挂失！"_qs;
        QTest::newRow("unknown, return") << u"R404"_qs << true << u"没有找到该读者编号！"_qs;
        QTest::newRow("empty, lending") << u"  "_qs << false << u"请输入读者编号！"_qs;
    }
    void readerRefusals()
    {
        QFETCH(QString, number);
        QFETCH(bool, returnDesk);
        QFETCH(QString, message);
        MessagesRecorder::Scope rec;
        // Both readers need a loan: the return desk reports a reader without loans with a message
        // of its own, which would spoil the row that expects silence.
        for (const char *r : { "OLD", "LOST" })
            fixture::lendBook(db, QString::fromLatin1(r), b9, kToday.addDays(-3), kToday.addDays(27));
        TfrmbookLend lend(db);
        Tfrmbookreturn back(db);
        lend.FormShow();
        back.FormShow();
        bool served = false;
        if (returnDesk) {
            enter(back.Edit1, number);
            served = back.reader().has_value();
            // ReturnMode is 1 here, so the reader's number alone brings up the one loan.
            if (served)
                QCOMPARE(back.ListView1->topLevelItemCount(), 1);
        } else {
            enter(lend.Edit1, number);
            served = lend.reader().has_value();
        }
        QCOMPARE(rec->texts(), message.isEmpty() ? QStringList() : QStringList { message });
        QCOMPARE(served, message.isEmpty());
        // Refusals carry the warning icon, in contrast to the plain information shown for a reader
        // who has no loans.
        if (!message.isEmpty())
            QCOMPARE(rec->entries.first().icon, Messages::Icon::Warning);
    }

    void reservedBookGoesToItsReader()
    {
        MessagesRecorder::Scope rec;
        // Status and reservation row are set separately, since the desk names the holder of the
        // reservation in its refusal and needs the row for that.
        fixture::setBook(db, b1, u"在馆状态"_qs, u"已被预定"_qs);
        fixture::reserve(db, b1, u"R002"_qs);
        TfrmbookLend w(db);
        w.FormShow();
        enter(w.Edit1, u"R001"_qs);
        enter(w.Edit7, u"B001"_qs);
        QCOMPARE(rec->texts(), QStringList { u"此书已经被R002号读者预定！"_qs });
        QVERIFY(w.pendingIds().isEmpty());
        rec->clear();

        // The same window goes on to the next reader, for whom the same book is now accepted.
        enter(w.Edit1, u"R002"_qs);
        enter(w.Edit7, u"B001"_qs);
        QCOMPARE(w.pendingIds(), QList<qint64> { b1 });
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"书籍借阅成功！"_qs });
        QCOMPARE(
            Db::scalar(db, u"SELECT \"读者索引\" FROM \"书籍借阅清单\" WHERE \"书籍索引\" = ?"_qs, { b1 })
                .toString(),
            u"R002"_qs);
        // The commit uses up the borrower's reservation. If the row stayed, the book would still
        // be held for this reader after its return.
        QCOMPARE(fixture::rows(db, u"读者预定"_qs), 0);
        QCOMPARE(fixture::bookValue(db, b1, u"在馆状态"_qs).toString(), u"借出"_qs);
    }

    void changedNumberDropsTheReader()
    {
        MessagesRecorder::Scope rec;
        TfrmbookLend w(db);
        w.FormShow();
        enter(w.Edit1, u"R001"_qs);
        enter(w.Edit7, u"B001"_qs);
        QCOMPARE(w.pendingIds().size(), 1);
        // A single keystroke in the number is enough to drop the reader and clear the details,
        // before Enter is pressed. Otherwise books could be lent to a reader whose number is no
        // longer on screen.
        QTest::keyClick(w.Edit1, Qt::Key_Backspace);
        QVERIFY(!w.reader());
        QVERIFY(w.Edit4->text().isEmpty());
        enter(w.Edit7, u"B002"_qs);
        w.BitBtn1Click();
        w.SpeedButton12Click();
        // The book entry, the commit and the call of SpeedButton12 each give the same message,
        // hence a list of three equal texts.
        QCOMPARE(rec->texts(), QStringList(3, u"请先输入读者编号！"_qs));
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 0);
        // A failed check leaves no reader behind either.
        rec->clear();
        enter(w.Edit1, u"R001"_qs);
        QVERIFY(w.reader());
        // setText() does not emit textEdited as a keystroke does, so the check run by the next
        // call is what has to drop the old reader.
        w.Edit1->setText(u"LOST"_qs);
        w.SpeedButton1Click();
        QVERIFY(!w.reader());
    }

    void otherWaysToTheReader()
    {
        MessagesRecorder::Scope rec;
        TfrmbookLend w(db);
        w.FormShow();
        // By name: a type without a row gives the "1000" limits.
        type(w.ComboBox1->lineEdit(), u"王五"_qs);
        QTest::keyClick(w.ComboBox1->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.Edit1->text(), u"R003"_qs);
        QCOMPARE(w.Edit5->text(), u"1000"_qs);
        QCOMPARE(w.Edit6->text(), u"1000"_qs);
        QCOMPARE(w.Edit12->text(), u"1000"_qs);
        enter(w.Edit7, u"B001"_qs);
        // The fallback limit is used as a real number of days: 1000 days after 2024-03-15 is
        // 2026-12-10.
        QCOMPARE(w.ListView1->topLevelItem(0)->text(5), kToday.addDays(1000).toString(u"yyyy-MM-dd"_qs));
        // A name nobody has changes nothing.
        w.ComboBox1->setEditText(u"无名"_qs);
        // The unknown name leaves the previous reader in place; a mistyped name does not empty the
        // desk.
        w.ComboBox1Select();
        QCOMPARE(w.Edit1->text(), u"R003"_qs);

        // By the reader picker.
        ModalDriver::onNext<TfrmSelReader>([](TfrmSelReader *p) {
            // These two fields are how the picker hands back its result, so the handler fills them
            // in before it accepts the dialog.
            p->Picked = true;
            p->SelectedNo = u"R002"_qs;
            p->accept();
        });
        // The handler is already registered at this point. The picker is modal, so nothing after
        // this call runs until the handler has closed it.
        w.SpeedButton5Click();
        QCOMPARE(w.Edit1->text(), u"R002"_qs);
        QCOMPARE(w.Edit5->text(), u"3"_qs);

        // By the book picker.
        pickers->number = u"B002"_qs;
        w.SpeedButton9Click();
        // b1 was added while R003 was at the desk and stays pending after the picker changed the
        // reader to R002; b2 is appended behind it.
        QCOMPARE(w.pendingIds(), (QList<qint64> { b1, b2 }));
        QVERIFY(rec->entries.isEmpty());
    }

    void failedCommitKeepsTheDesk()
    {
        MessagesRecorder::Scope rec;
        TfrmbookLend w(db);
        w.FormShow();
        enter(w.Edit1, u"R001"_qs);
        enter(w.Edit7, u"B001"_qs);
        enter(w.Edit7, u"B002"_qs);
        fixture::setBook(db, b2, u"在馆状态"_qs, u"借出"_qs); // lent at another desk meanwhile
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"此书不在馆内或者不允许借出！"_qs });
        // Both books stay in the list although only b2 was refused, so the operator can correct
        // the list and try again.
        QCOMPARE(w.pendingIds(), (QList<qint64> { b1, b2 }));
        // The refused book becomes the current row, which is why BitBtn2 below removes b2 without
        // another selection.
        QCOMPARE(w.ListView1->currentItem(), w.ListView1->topLevelItem(1));
        // The commit is all or nothing: b1 could have been lent, but neither a loan row nor a
        // changed status or counter may remain of it.
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 0);
        QCOMPARE(fixture::bookValue(db, b1, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(fixture::bookValue(db, b1, u"借出次数"_qs).toInt(), 0);
        // Removing the book lends the rest.
        w.BitBtn2Click();
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"书籍借阅成功！"_qs);
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 1);
    }

    void returnDeskListsAllLoans()
    {
        MessagesRecorder::Scope rec;
        fixture::addReader(db, u"R005"_qs, u"孙八"_qs, { { u"押金金额"_qs, 100 } });
        Db::exec(db, u"UPDATE \"读者资料\" SET \"读者类型\" = '学生' WHERE \"读者编号\" = 'R005'"_qs);
        fixture::setBook(db, b1, u"在馆状态"_qs, u"借出"_qs);
        fixture::setBook(db, b2, u"在馆状态"_qs, u"借出"_qs);
        // Ten days overdue by kToday. The loan itself ran 30 days, 25 of them in February of a
        // leap year and 5 in March.
        fixture::lendBook(db, u"R005"_qs, b1, QDate(2024, 2, 4), QDate(2024, 3, 5));
        fixture::lendBook(db, u"R005"_qs, b2, kToday, kToday.addDays(30));
        Tfrmbookreturn w(db);
        w.show();
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w.Label6->text(), u"0"_qs);

        // Two different refusals: B003 exists but is not on loan, X999 does not exist at all.
        enter(w.Edit7, u"B003"_qs);
        QCOMPARE(rec->texts(), QStringList { u"此书还没有借出！"_qs });
        enter(w.Edit7, u"X999"_qs);
        QCOMPARE(rec->lastText(), u"没有找到该书籍编号！"_qs);
        rec->clear();

        // Scanning a lent book brings up its borrower with every loan ticked.
        enter(w.Edit7, u"B002"_qs);
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(w.Edit1->text(), u"R005"_qs);
        QCOMPARE(w.Edit2->text(), u"孙八"_qs);
        QCOMPARE(w.Edit10->text(), u"2"_qs);
        QCOMPARE(column(w.ListView1, 0), (QStringList { u"B001"_qs, u"B002"_qs }));
        QCOMPARE(column(w.ListView1, 5), (QStringList { u"2024-02-04"_qs, u"2024-03-15"_qs }));
        QCOMPARE(column(w.ListView1, 6), (QStringList { u"2024-03-05"_qs, u"2024-04-14"_qs }));
        // Rent runs to the due date at most: b1 was out for 40 days, but 30 count as rent and the
        // other 10 as overdue. A book lent today counts as one day.
        QCOMPARE(column(w.ListView1, 7), (QStringList { u"30"_qs, u"1"_qs }));
        QCOMPARE(column(w.ListView1, 8), (QStringList { u"15"_qs, u"0.5"_qs }));
        QCOMPARE(column(w.ListView1, 9), (QStringList { u"10"_qs, u"未超期"_qs }));
        QCOMPARE(column(w.ListView1, 10), (QStringList { u"10"_qs, u"0"_qs }));
        QCOMPARE(w.ListView1->topLevelItem(1)->checkState(0), Qt::Checked);
        // Label6 sums the fines, Label9 the rents and Label15 both: 10 + (15 + 0.5) = 25.5.
        QCOMPARE(w.Label6->text(), u"10"_qs);
        QCOMPARE(w.Label9->text(), u"15.5"_qs);
        QCOMPARE(w.Label15->text(), u"25.5"_qs);

        // The sums cover ticked rows only and follow each change of a tick, so 0.5 drops out of
        // the rent and the total.
        w.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(w.Label9->text(), u"15"_qs);
        QCOMPARE(w.Label15->text(), u"25"_qs);
        // Unticks every row. With an amount of zero the deduction opens no dialog, and the commit
        // then asks for a selection.
        w.BitBtn5Click();
        QCOMPARE(w.Label15->text(), u"0"_qs);
        w.SpeedButton2Click(); // nothing to deduct
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"请选中要归还的书籍！"_qs });
        rec->clear();
        // Ticks every row again, so the total returns to 25.5 before b2 is taken out once more.
        w.BitBtn2Click();
        QCOMPARE(w.Label15->text(), u"25.5"_qs);
        w.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);

        // The amount due goes to the deposit dialog, preset for a deduction.
        bool preset = false;
        ModalDriver::onNext<TfrmReaderCz>([&](TfrmReaderCz *d) {
            // The comparison is only stored here and verified after the call. A failing QVERIFY
            // would return from the handler before the dialog is confirmed.
            preset = d->Edit1->text() == u"R005"_qs && d->Edit2->text() == u"孙八"_qs
                && d->RadioButton2->isChecked() && d->Edit4->text() == u"25"_qs
                && d->memo1->toPlainText() == u"书籍租金罚款"_qs;
            d->BitBtn1Click();
        });
        w.SpeedButton2Click();
        QVERIFY(preset);
        // The deposit of 100 less the 25 due, that is 15 rent and 10 fine, leaves 75.
        QCOMPARE(Money::fromVariant(
                     Db::scalar(db, u"SELECT \"押金金额\" FROM \"读者资料\" WHERE \"读者编号\" = 'R005'"_qs)),
                 Money::yuan(75));
        QCOMPARE(Db::scalar(db, u"SELECT \"备注\" FROM \"读者充押金\""_qs).toString(), u"书籍租金罚款"_qs);
        rec->clear();

        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"书籍归还成功！"_qs });
        // Only the ticked loan was returned; the unticked b2 is the one row left and keeps its
        // lent status.
        QCOMPARE(Db::scalar(db, u"SELECT \"书籍索引\" FROM \"书籍借阅清单\""_qs).toLongLong(), b2);
        QCOMPARE(fixture::rows(db, u"书籍归还清单"_qs), 1);
        QCOMPARE(Money::fromVariant(Db::scalar(db, u"SELECT \"罚款金额\" FROM \"书籍归还清单\""_qs)),
                 Money::yuan(10));
        QCOMPARE(fixture::bookValue(db, b1, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(fixture::bookValue(db, b2, u"在馆状态"_qs).toString(), u"借出"_qs);
        QVERIFY(w.Edit1->text().isEmpty());
        QCOMPARE(w.ListView1->topLevelItemCount(), 0);
        QCOMPARE(w.Label15->text(), u"0"_qs);
    }

    void returnDeskScansBookByBook()
    {
        MessagesRecorder::Scope rec;
        // Both settings change before the desk is built: books are taken one at a time, and copies
        // are counted by the title.
        login->ReturnMode = 0;
        login->OneToOne = 0;
        // No copy is left, so the return must raise the count from 0 to 1.
        fixture::setBook(db, b1, u"馆内剩余"_qs, 0);
        fixture::lendBook(db, u"R001"_qs, b1, kToday.addDays(-5), kToday.addDays(25));
        fixture::lendBook(db, u"R001"_qs, b2, kToday.addDays(-5), kToday.addDays(25));
        Tfrmbookreturn w(db);
        w.FormShow();
        enter(w.Edit7, u"B001"_qs);
        // In this mode a scanned book does not bring up its borrower, so the reader has to come
        // first. The commit without a reader gives a different text.
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号！"_qs });
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"请先输入读者编号或书籍编号！"_qs);
        rec->clear();

        enter(w.Edit1, u"R001"_qs);
        // The number of loans is shown at once, but the list stays empty until a book is scanned.
        QCOMPARE(w.Edit10->text(), u"2"_qs);
        QCOMPARE(w.ListView1->topLevelItemCount(), 0);
        enter(w.Edit7, u"B001"_qs);
        enter(w.Edit7, u"b001"_qs); // listed once however often it is scanned
        enter(w.Edit7, u"B003"_qs); // not this reader's: nothing, silently
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(column(w.ListView1, 0), QStringList { u"B001"_qs });
        // Five days at 0.5; the second loan is not in the list and adds nothing.
        QCOMPARE(w.Label9->text(), u"2.5"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"书籍归还成功！"_qs });
        QCOMPARE(fixture::rows(db, u"书籍归还清单"_qs), 1);
        QCOMPARE(fixture::bookValue(db, b1, u"馆内剩余"_qs).toInt(), 1);
        QCOMPARE(Db::scalar(db, u"SELECT \"书籍索引\" FROM \"书籍借阅清单\""_qs).toLongLong(), b2);

        // A reader without loans.
        rec->clear();
        enter(w.Edit1, u"R002"_qs);
        QCOMPARE(rec->texts(), QStringList { u"该读者还未借阅书籍！"_qs });
        QCOMPARE(rec->entries.first().icon, Messages::Icon::Information);
    }

    void catalogueBookPickers()
    {
        MessagesRecorder::Scope rec;
        WindowRegistry &r = WindowRegistry::instance();
        const QSqlDatabase given = db;
        r.addWindow(u"frmSelBook"_qs, [] { return new TfrmSelBook; });
        // This picker takes its database through a setter, so the factory calls it before handing
        // the window out.
        r.addWindow(u"frmSelBookLd"_qs, [given] {
            auto *p = new TfrmSelBookLd;
            p->setDatabase(given);
            return p;
        });
        // From here the desk opens the two registered picker windows instead of the fakes used by
        // the other tests.
        DeskBookPickers::useCatalogue();
        TfrmbookLend w(db);
        w.FormShow();
        QVERIFY(w.SpeedButton9->isEnabled());
        enter(w.Edit1, u"R001"_qs);
        // Two titles match: the second row of the picker is lent.
        ModalDriver::onNext<TfrmSelBook>([](TfrmSelBook *p) {
            // Rows count from zero, so this is the second match, b3.
            p->DBGridEh1->selectRow(1);
            p->SpeedButton2Click();
        });
        enter(w.Edit8, u"数据"_qs);
        QCOMPARE(w.pendingIds(), QList<qint64> { b3 });
        // Closing the picker without a choice adds nothing.
        ModalDriver::onNext<TfrmSelBook>([](TfrmSelBook *p) { p->SpeedButton3Click(); });
        enter(w.Edit8, u"数据"_qs);
        QCOMPARE(w.pendingIds(), QList<qint64> { b3 });
        // The searching picker hands back a number, which is added.
        ModalDriver::onNext<TfrmSelBookLd>([](TfrmSelBookLd *p) { p->SpeedButton2Click(); });
        w.SpeedButton9Click();
        // The number that comes back belongs to B001, so b1 joins the list behind b3.
        QCOMPARE(w.pendingIds(), (QList<qint64> { b3, b1 }));
        QVERIFY(rec->entries.isEmpty());
    }

    void commandsOpenTheDesksOverTheWorkArea()
    {
        // The global table repeats this test per engine, but the windows do not depend on the
        // engine, so one run is enough.
        if (TestDb::currentEngine() != TestDb::Engine::SQLite)
            QSKIP("the shell is engine-neutral");
        ShellHome h(TestDb::Engine::SQLite);
        circulation::registerDesks();
        Tfrmmain *main = frmmain();
        main->applyRights(OperatorRights::all());
        main->showMaximized();
        // Positions are compared below, so the main window must really be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(main->runCommand(u"N23"_qs));
        auto *lend = WindowRegistry::instance().get<TfrmbookLend>(u"frmbookLend"_qs);
        QVERIFY(lend && lend->isVisible() && !lend->isModal());
        QCOMPARE(lend->pos(), main->workAreaOrigin());
        QVERIFY(main->runCommand(u"N25"_qs));
        auto *back = WindowRegistry::instance().get<Tfrmbookreturn>(u"frmbookreturn"_qs);
        QVERIFY(back && back->isVisible());
        QCOMPARE(back->pos(), main->workAreaOrigin());
        // Esc only hides a desk; the next command shows the same one.
        QTest::keyClick(lend->Edit1, Qt::Key_Escape);
        QVERIFY(!lend->isVisible());
        main->runCommand(u"N23"_qs);
        // The pointers must be equal: a second instance would mean two lending desks, each with
        // its own reader and pending list.
        QCOMPARE(WindowRegistry::instance().get<TfrmbookLend>(u"frmbookLend"_qs), lend);
        QVERIFY(lend->isVisible());
    }

    void userSwitchLeavesNothingOfThePreviousOperatorToUse()
    {
        if (TestDb::currentEngine() != TestDb::Engine::SQLite)
            QSKIP("the shell is engine-neutral");
        ShellHome h(TestDb::Engine::SQLite);
        fixture::addType(h.db(), u"学生"_qs, 3, 30, 2, u"0.5"_qs, u"1"_qs);
        // The reader exists in the shell's own database, so a number that reached the desk would
        // bring up a reader and fail the check at the end.
        fixture::addReader(h.db(), u"R001"_qs, u"张三"_qs, { { u"读者类型"_qs, u"学生"_qs } });
        circulation::registerDesks();
        LoginState::instance().OperatorName = u"王老师"_qs;
        Tfrmmain *main = frmmain();
        main->applyRights(OperatorRights::all());
        main->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(main->runCommand(u"N25"_qs));
        QVERIFY(main->runCommand(u"N23"_qs));
        auto *lend = WindowRegistry::instance().get<TfrmbookLend>(u"frmbookLend"_qs);
        QVERIFY(QTest::qWaitForWindowExposed(lend));
        // The position is taken while the desk is visible, because the test later types at the
        // same place on the screen.
        const QPoint field = lend->Edit1->mapToGlobal(lend->Edit1->rect().center());

        MessagesRecorder::Scope rec;
        // close() opens a modal dialog and does not return until it is answered. The timer fires
        // inside that dialog's event loop and presses its button.
        QTimer::singleShot(0, [] {
            auto *exit = QApplication::activeModalWidget();
            QVERIFY(exit);
            exit->findChild<QPushButton *>(u"BitBtn3"_qs)->click(); // 切换用户
        });
        // Switching the user refuses the close event, so close() returns false and the program
        // goes on at the login window.
        QVERIFY(!main->close());
        QStringList visible;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                visible << w->objectName();
        }
        // The desks and the main window must be hidden, not merely covered, or the next person
        // could still use them.
        QCOMPARE(visible, QStringList { u"frmlogin"_qs });
        QVERIFY(LoginState::instance().OperatorName.isEmpty());

        // A reader number typed where the desk stood reaches none of its fields.
        QWidget *there = QApplication::widgetAt(field);
        QVERIFY(!there || there->window() == frmlogin());
        // widgetAt() gives null where no window of the program lies. The keys then go to the
        // widget with the focus, as they would for a real keyboard, and nothing is typed if there
        // is none.
        QWidget *target = there ? there : QApplication::focusWidget();
        if (target) {
            QTest::keyClicks(target, u"R001"_qs);
            QTest::keyClick(target, Qt::Key_Return);
        }
        QVERIFY(lend->Edit1->text().isEmpty());
        QVERIFY(!lend->reader());
        // This text would show that the desk had run a look-up, even one that found nobody.
        QVERIFY(!rec->texts().contains(u"没有找到该读者编号！"_qs));
    }
};

// Supplies main() with an application object for the widgets. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDesks)
#include "tst_desks.moc"
