/*
 * Exercises the audio-visual lending and return desks by filling their edit boxes, pressing keys
 * and clicking buttons, then compares the recorded messages, the widgets and the database rows.
 * Before each test row init() adds three readers and registers the login window, whose OneToOne
 * and ReturnMode decide how the desks behave; a test that needs another mode changes the field
 * before it creates its desk. Messages collect in a MessagesRecorder scope, which is cleared
 * between steps so that a comparison sees just the latest step. Two tests leave the windows out
 * and pass a hand-built commit to AudioVisualLoans::giveBack, so that its exceptions reach the
 * test.
 */
#include <QtTest>

#include "DeskFixture.h"
#include "FakeDeskPickers.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "circulation/desks/yinxianglendDlg.h"
#include "circulation/desks/yinxiangreturnDlg.h"
#include "circulation/loans/AudioVisualLoans.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/money/RentFine.h"
#include "circulation/readers/ReaderRow.h"
#include "core/Clock.h"
#include "core/WindowRegistry.h"
#include "shell/loginDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace circulation;

namespace {

// Loan, due and expiry dates are offsets from this fixed day, so expected counts such as 30 days
// do not shift with the calendar.
const QDate kToday(2024, 3, 15);

// Works like a scanner: setText replaces whatever the box held, and the Return key then starts the
// desk's look-up.
void enter(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Remaining and total copies both start at the given number. The returned ID is what loans and
// pendingIds() refer to.
qint64 addItem(const QSqlDatabase &db, const QString &number, int remaining = 1)
{
    const qint64 id
        = fixture::addItem(db, u"音像制品"_qs, u"编号"_qs, number, u"名称"_qs, u"光盘"_qs + number);
    Db::exec(db, u"UPDATE \"音像制品\" SET \"剩余数量\" = ?, \"总数量\" = ? WHERE \"ID\" = ?"_qs,
             { remaining, remaining, id });
    return id;
}

// Writes the loan row alone. The item's state and remaining copies stay as they were, so a test
// that needs the item marked as lent has to update it itself.
void lendItem(const QSqlDatabase &db, const QString &reader, qint64 item, const QDate &on, const QDate &due)
{
    fixture::insertRow(db, u"音像借阅清单"_qs,
                       { { u"读者索引"_qs, reader },
                         { u"音像索引"_qs, item },
                         { u"借阅日期"_qs, on },
                         { u"应还日期"_qs, due },
                         { u"操作员"_qs, u"admin"_qs } });
}

// A column name cannot be a bound parameter, so it is quoted into the statement text; the ID is
// bound.
QVariant itemValue(const QSqlDatabase &db, qint64 id, const QString &column)
{
    return Db::scalar(
        db, QStringLiteral("SELECT %1 FROM \"音像制品\" WHERE \"ID\" = ?").arg(Dialect::quote(column)),
        { id });
}

// Inserting a return row fails inside the database.
void failReturnInsert(const QSqlDatabase &db)
{
    // SQLite can raise the error inside the trigger body, while PostgreSQL needs a trigger
    // function first. ABORT undoes only the failing statement and leaves an open transaction open,
    // so changes made earlier in a return disappear only if the commit rolls them back.
    QSqlQuery q(db);
    if (Dialect::of(db).isSqlite()) {
        QVERIFY(q.exec(u"CREATE TRIGGER tsg_fail BEFORE INSERT ON \"音像归还清单\" "
                       "BEGIN SELECT RAISE(ABORT, 'insert refused'); END"_qs));
    } else {
        QVERIFY(q.exec(
            u"CREATE FUNCTION tsg_fail() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'insert refused'; "
            "END $$ LANGUAGE plpgsql"_qs));
        QVERIFY(
            q.exec(u"CREATE TRIGGER tsg_fail BEFORE INSERT ON \"音像归还清单\" FOR EACH ROW EXECUTE FUNCTION "
                   "tsg_fail()"_qs));
    }
}

} // namespace

// DeskTestState, a private base, supplies the database handle, the test database and the begin()
// and end() pair used below.
class TestAvDesks : public QObject, DeskTestState
{
    Q_OBJECT

    Tfrmlogin *login = nullptr;

private slots:
    // Rows added here are global data: Qt Test runs each test function once per engine row,
    // multiplied by the function's own rows.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        begin(kToday);
        fixture::addReader(db, u"R001"_qs, u"张三"_qs);
        fixture::addReader(db, u"R002"_qs, u"李四"_qs);
        // This card ended the day before kToday and has its unlimited flag off, which is what
        // makes the lending desk refuse it later.
        fixture::addReader(db, u"OLD"_qs, u"赵六"_qs,
                           { { u"无限制"_qs, u"否"_qs }, { u"截止日期"_qs, kToday.addDays(-1) } });
        WindowRegistry &r = WindowRegistry::instance();
        r.addWindow(u"frmlogin"_qs, [] { return new Tfrmlogin; });
        // The tests keep this pointer so that they can switch modes on the same instance the
        // registry hands out. The defaults are lending by state (OneToOne 1) and listing all loans
        // of the borrower when an item is scanned (ReturnMode 1).
        login = qobject_cast<Tfrmlogin *>(r.window(u"frmlogin"_qs));
        login->OperatorName = u"王老师"_qs;
        login->OneToOne = 1;
        login->ReturnMode = 1;
    }
    void cleanup() { end(); }

    void loanDaysFollowTheDueDate_data()
    {
        QTest::addColumn<QDate>("lent");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<int>("days");
        // A return on the day of lending counts as one day, although the dates differ by 0.
        QTest::newRow("same day") << kToday << kToday.addDays(1000) << 1;
        QTest::newRow("five days") << kToday.addDays(-5) << kToday.addDays(995) << 5;
        // Counting stops at the due date: lent 40 days ago and due 10 days ago gives 40 - 10 = 30,
        // not 40.
        QTest::newRow("overdue: up to the due date") << kToday.addDays(-40) << kToday.addDays(-10) << 30;
        QTest::newRow("due today") << kToday.addDays(-3) << kToday << 3;
        // A null loan date leaves nothing to count from, so the minimum of one day applies even
        // though the due date has passed.
        QTest::newRow("no loan date, overdue: one day") << QDate() << kToday.addDays(-10) << 1;
    }
    void loanDaysFollowTheDueDate()
    {
        QFETCH(QDate, lent);
        QFETCH(QDate, due);
        QFETCH(int, days);
        QCOMPARE(RentFine::daysLent(lent, due, kToday), days);
    }

    // Checks the limit of 1000 at three points: when an item is added, when the list is committed,
    // and after the reader is looked up afresh.
    void aThousandOpenLoansRefuseTheNext()
    {
        const qint64 first = addItem(db, u"YX0001"_qs, 1000);
        const qint64 next = addItem(db, u"YX0002"_qs);
        {
            // One transaction spares a separate commit for each of the 999 rows. They can all name
            // the same item because lendItem() does not touch its stock.
            Db::Transaction tx(db);
            for (int i = 0; i < 999; ++i)
                lendItem(db, u"R001"_qs, first, kToday.addDays(-1), kToday.addDays(999));
            tx.commit();
        }
        MessagesRecorder::Scope rec;
        TfrmYinXiangLend w(db);
        w.show();
        enter(w.Edit1, u"R001"_qs);
        QCOMPARE(w.Edit5->text(), u"1000"_qs);
        QCOMPARE(w.Edit6->text(), u"1000"_qs);
        QCOMPARE(w.Edit10->text(), u"999"_qs);
        // With 999 open loans one more item can be added, but not a second.
        enter(w.Edit7, u"yx0002"_qs);
        // The number was typed in lower case, yet it found item YX0002.
        QCOMPARE(w.pendingIds(), QList<qint64> { next });
        // The due date is 1000 days after kToday: 2024-03-15 becomes 2026-12-10.
        QCOMPARE(w.ListView1->topLevelItem(0)->text(5), kToday.addDays(1000).toString(u"yyyy-MM-dd"_qs));
        enter(w.Edit7, u"YX0001"_qs);
        // Pending items count towards the limit: 999 open loans plus 1 pending make 1000. YX0001
        // has 1000 copies, so stock cannot be the reason for this refusal.
        QCOMPARE(rec->texts(), QStringList { u"借阅数量已经到达可借数量！"_qs });
        QVERIFY(w.Edit7->text().isEmpty());

        // Another desk lends the thousandth meanwhile: the commit refuses, nothing is written.
        lendItem(db, u"R001"_qs, first, kToday, kToday.addDays(1000));
        rec->clear();
        // The desk still shows 999 loans, but the table now holds 1000. The refusal therefore
        // depends on the commit counting again in the database instead of relying on what the
        // look-up found.
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"借阅数量已经到达可借数量！"_qs });
        QCOMPARE(fixture::rows(db, u"音像借阅清单"_qs), 1000);
        QCOMPARE(itemValue(db, next, u"在馆状态"_qs).toString(), u"在馆"_qs);
        // A refused commit keeps the pending list, so the operator does not have to scan the items
        // again.
        QCOMPARE(w.pendingIds(), QList<qint64> { next });

        // A fresh look-up of the reader now refuses the first add.
        rec->clear();
        w.BitBtn3Click();
        enter(w.Edit1, u"R001"_qs);
        enter(w.Edit7, u"YX0002"_qs);
        QCOMPARE(rec->texts(), QStringList { u"借阅数量已经到达可借数量！"_qs });
        QVERIFY(w.pendingIds().isEmpty());
    }

    void theNameBoxLooksTheReaderUp()
    {
        MessagesRecorder::Scope rec;
        TfrmYinXiangLend w(db);
        w.show();
        // The box offers all three readers from init(), the expired one included; the check comes
        // only once a name is chosen.
        QCOMPARE(w.ComboBox1->count(), 3);
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"李四"_qs));
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the test emits it itself.
        emit w.ComboBox1->activated(w.ComboBox1->currentIndex());
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(w.Edit1->text(), u"R002"_qs);
        QCOMPARE(w.Edit5->text(), u"1000"_qs);
        QVERIFY(w.reader());
        // The name goes through the desk's own check.
        w.ComboBox1->setEditText(u"赵六"_qs);
        // Setting the edit text does not emit activated either, so the slot is called directly.
        // Its refusal must also drop R002, which the desk held until now.
        w.ComboBox1Select();
        QCOMPARE(rec->texts(), QStringList { u"该读者已经过期！"_qs });
        QVERIFY(!w.reader());
        w.BitBtn3Click();
        QVERIFY(w.ComboBox1->currentText().isEmpty());
    }

    void lendingWritesLoansStockAndCounts_data()
    {
        QTest::addColumn<int>("oneToOne");
        QTest::newRow("by state") << 1;
        QTest::newRow("by copies") << 0;
    }
    // A1 has two copies and B1 one, so the two modes leave different traces. By state, lending
    // flips the item's state and leaves its remaining number alone; by copies, it lowers the
    // number and A1 stays in the house.
    void lendingWritesLoansStockAndCounts()
    {
        QFETCH(int, oneToOne);
        login->OneToOne = oneToOne;
        const qint64 a = addItem(db, u"A1"_qs, 2);
        const qint64 b = addItem(db, u"B1"_qs, 1);
        MessagesRecorder::Scope rec;
        TfrmYinXiangLend w(db);
        w.show();
        enter(w.Edit1, u"  r002 "_qs);
        // The typed number is trimmed and put in upper case before the look-up, and the box shows
        // the result.
        QCOMPARE(w.Edit1->text(), u"R002"_qs);
        enter(w.Edit7, u"A1"_qs);
        enter(w.Edit7, u"A1"_qs); // listed once
        enter(w.Edit7, u"B1"_qs);
        enter(w.Edit7, u"NONE"_qs);
        // The second A1 and the unknown number each give one message, and neither stops the items
        // around them from being listed.
        QCOMPARE(rec->texts(), (QStringList { u"该资料已经在借阅列表中！"_qs, u"没有找到该编号！"_qs }));
        rec->clear();
        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"借阅成功！"_qs });
        // A successful commit empties the desk, so the next reader starts from nothing.
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(w.pendingIds().isEmpty());
        QCOMPARE(
            Db::scalar(db,
                       u"SELECT count(*) FROM \"音像借阅清单\" WHERE \"读者索引\" = 'R002' AND \"操作员\" = "
                       "'王老师'"_qs)
                .toInt(),
            2);
        QCOMPARE(itemValue(db, a, u"借出次数"_qs).toInt(), 1);
        // Two items lent in one commit raise the reader's count by 1, not by 2, whereas the item
        // above has its own count.
        QCOMPARE(fixture::readerLendings(db, u"R002"_qs), 1);
        if (oneToOne == 1) {
            QCOMPARE(itemValue(db, a, u"在馆状态"_qs).toString(), u"借出"_qs);
            // By state the number stays at 2 even though the item is out.
            QCOMPARE(itemValue(db, a, u"剩余数量"_qs).toInt(), 2);
        } else {
            QCOMPARE(itemValue(db, a, u"在馆状态"_qs).toString(), u"在馆"_qs);
            // By copies one of two is left, 2 - 1 = 1, so A1 can still be lent, while B1 falls to
            // 1 - 1 = 0.
            QCOMPARE(itemValue(db, a, u"剩余数量"_qs).toInt(), 1);
            QCOMPARE(itemValue(db, b, u"剩余数量"_qs).toInt(), 0);
        }
        // Lent out: the next reader is refused it.
        rec->clear();
        enter(w.Edit1, u"R001"_qs);
        enter(w.Edit7, u"B1"_qs);
        // The mode decides the wording: B1 is refused for its state in one and for its remaining
        // number in the other.
        QCOMPARE(rec->texts(), QStringList { oneToOne == 1 ? u"不在馆内！"_qs : u"剩余数量不足！"_qs });
        // An expired card is refused at the lending desk only.
        rec->clear();
        enter(w.Edit1, u"OLD"_qs);
        QCOMPARE(rec->texts(), QStringList { u"该读者已经过期！"_qs });
    }

    void returnListsCountsAndGivesBack()
    {
        const qint64 a = addItem(db, u"A1"_qs);
        const qint64 b = addItem(db, u"B1"_qs);
        // lendItem() leaves the state alone, so both items are marked as lent here to agree with
        // their loans.
        Db::exec(db, u"UPDATE \"音像制品\" SET \"在馆状态\" = '借出'"_qs);
        lendItem(db, u"OLD"_qs, a, kToday, kToday.addDays(1000));
        lendItem(db, u"OLD"_qs, b, kToday.addDays(-40), kToday.addDays(-10));
        MessagesRecorder::Scope rec;
        TfrmYinXiangReturn w(db);
        w.show();
        // Scanning an item brings up its borrower, expired or not, with all loans ticked.
        enter(w.Edit7, u"a1"_qs);
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(w.Edit1->text(), u"OLD"_qs);
        QCOMPARE(w.Edit10->text(), u"2"_qs);
        QCOMPARE(w.ListView1->topLevelItemCount(), 2);
        // Column 7 holds the days lent, counted by the rule that loanDaysFollowTheDueDate checks.
        QCOMPARE(w.ListView1->topLevelItem(0)->text(7), u"1"_qs); // lent and returned today
        QCOMPARE(w.ListView1->topLevelItem(1)->text(7), u"30"_qs); // up to the due date
        // Column 11 carries the item's ID.
        QCOMPARE(w.ListView1->topLevelItem(0)->text(11), QString::number(a));
        // Only ticked rows are returned, so B1 must keep its loan and its state.
        w.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"归还成功！"_qs });
        QCOMPARE(fixture::rows(db, u"音像借阅清单"_qs), 1);
        QCOMPARE(Db::scalar(db, u"SELECT \"借出天数\" FROM \"音像归还清单\" WHERE \"音像索引\" = ?"_qs, { a })
                     .toInt(),
                 1);
        QCOMPARE(itemValue(db, a, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(itemValue(db, b, u"在馆状态"_qs).toString(), u"借出"_qs);
        rec->clear();
        enter(w.Edit7, u"A1"_qs);
        // A1 went back a moment ago and has no loan left, so scanning it no longer brings up a
        // borrower.
        QCOMPARE(rec->texts(), QStringList { u"还没有借出！"_qs });
    }

    // A loan changed at another workstation after the desk listed it is
    // counted as it stands when it is returned, not as it was listed.
    void returnCountsTheLoanAsItStandsNow()
    {
        const qint64 a = addItem(db, u"A1"_qs);
        Db::exec(db, u"UPDATE \"音像制品\" SET \"在馆状态\" = '借出'"_qs);
        lendItem(db, u"R001"_qs, a, kToday.addDays(-40), kToday.addDays(-10));
        MessagesRecorder::Scope rec;
        TfrmYinXiangReturn w(db);
        w.show();
        enter(w.Edit1, u"R001"_qs);
        // Listed as lent 40 days ago and due 10 days ago: 40 - 10 = 30 days.
        QCOMPARE(w.ListView1->topLevelItem(0)->text(7), u"30"_qs);
        {
            // The inner block destroys this handle before removeDatabase() is called, since Qt
            // requires that no QSqlDatabase object for the connection is still alive then.
            QSqlDatabase other
                = TestDb::openAnother(TestDb::currentEngine(), t->databaseName(), u"other desk"_qs);
            Db::exec(other, u"UPDATE \"音像借阅清单\" SET \"借阅日期\" = ?, \"应还日期\" = ?"_qs,
                     { Dialect::of(other).dateValue(kToday.addDays(-5)),
                       Dialect::of(other).dateValue(kToday.addDays(995)) });
        }
        QSqlDatabase::removeDatabase(u"other desk"_qs);
        rec->clear();
        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"归还成功！"_qs });
        QSqlQuery q = Db::exec(db, u"SELECT \"借阅日期\", \"借出天数\" FROM \"音像归还清单\""_qs);
        QVERIFY(q.next());
        // The return row takes the changed loan date and counts 5 days from it. The 30 shown in
        // the list would mean that the listed copy had been written.
        QCOMPARE(dateOf(q.value(0)), kToday.addDays(-5));
        QCOMPARE(q.value(1).toInt(), 5);
    }

    void aFailingReturnWritesNothing()
    {
        const qint64 a = addItem(db, u"A1"_qs);
        const qint64 b = addItem(db, u"B1"_qs);
        Db::exec(db, u"UPDATE \"音像制品\" SET \"在馆状态\" = '借出'"_qs);
        lendItem(db, u"R001"_qs, a, kToday.addDays(-2), kToday.addDays(998));
        lendItem(db, u"R001"_qs, b, kToday.addDays(-2), kToday.addDays(998));
        failReturnInsert(db);
        // Calling giveBack() directly lets the DbError reach the test instead of a desk's message.
        AvReturnCommit c;
        c.readerNo = u"R001"_qs;
        c.operatorName = u"王老师"_qs;
        c.today = kToday;
        c.loans = AudioVisualLoans::loansOf(db, u"R001"_qs, kToday);
        QCOMPARE(c.loans.size(), 2);
        QVERIFY_THROWS_EXCEPTION(DbError, AudioVisualLoans::giveBack(db, c));
        // Both loans are still there and A1 is still marked as lent, so one failing insert undoes
        // the whole return and not just its own item.
        QCOMPARE(fixture::rows(db, u"音像借阅清单"_qs), 2);
        QCOMPARE(fixture::rows(db, u"音像归还清单"_qs), 0);
        QCOMPARE(itemValue(db, a, u"在馆状态"_qs).toString(), u"借出"_qs);
    }

    void aLoanIsNeverReturnedTwice()
    {
        const qint64 a = addItem(db, u"A1"_qs, 2);
        lendItem(db, u"R001"_qs, a, kToday, kToday.addDays(1000));
        AvReturnCommit c;
        c.readerNo = u"R001"_qs;
        c.today = kToday;
        c.oneToOne = false;
        // The list is read once and used for both calls, like two desks that listed the same loan
        // before either returned it.
        c.loans = AudioVisualLoans::loansOf(db, u"R001"_qs, kToday);
        AudioVisualLoans::giveBack(db, c);
        QVERIFY_THROWS_EXCEPTION(DeskRefusal, AudioVisualLoans::giveBack(db, c));
        QCOMPARE(fixture::rows(db, u"音像归还清单"_qs), 1);
        // Stock starts at 2 and lendItem() does not lower it, so one return gives 3. A second one
        // getting through would give 4.
        QCOMPARE(itemValue(db, a, u"剩余数量"_qs).toInt(), 3);
    }

    void toolbarButtonsRepeatTheCommands()
    {
        const qint64 a = addItem(db, u"A1"_qs);
        addItem(db, u"B1"_qs);
        lendItem(db, u"R002"_qs, a, kToday, kToday.addDays(1000));
        MessagesRecorder::Scope rec;
        TfrmYinXiangLend lend(db);
        TfrmYinXiangReturn back(db);
        // Finds a button by its object name and gives null if the desk has none; the loop below
        // checks for that before it reads a caption.
        auto tool = [](QWidget *desk, const char *name) {
            return desk->findChild<QToolButton *>(QString::fromLatin1(name));
        };
        const struct
        {
            QWidget *desk;
            const char *name;
            QString caption;
        } named[]
            = { { &lend, "SpeedButton6", u"借阅【F5】"_qs },  { &lend, "SpeedButton7", u"删除【F6】"_qs },
                { &lend, "SpeedButton10", u"清空【F7】"_qs }, { &lend, "SpeedButton11", u"关闭ESC"_qs },
                { &back, "SpeedButton10", u"清空【F7】"_qs }, { &back, "SpeedButton11", u"关闭ESC"_qs } };
        for (const auto &n : named) {
            QVERIFY2(tool(n.desk, n.name), n.name);
            QCOMPARE(tool(n.desk, n.name)->text(), n.caption);
        }

        lend.show();
        enter(lend.Edit1, u"R001"_qs);
        enter(lend.Edit7, u"B1"_qs);
        // The delete button works on selected rows, so the row has to be selected first.
        lend.ListView1->topLevelItem(0)->setSelected(true);
        tool(&lend, "SpeedButton7")->click();
        QVERIFY(lend.pendingIds().isEmpty());
        tool(&lend, "SpeedButton6")->click();
        // Deleting the row left the list empty, and committing an empty list only asks for items.
        QCOMPARE(rec->texts(), QStringList { u"请输入音像资料物品信息！"_qs });
        tool(&lend, "SpeedButton10")->click();
        QVERIFY(lend.Edit1->text().isEmpty());
        tool(&lend, "SpeedButton11")->click();
        QVERIFY(!lend.isVisible());

        back.show();
        enter(back.Edit1, u"R002"_qs);
        QCOMPARE(back.ListView1->topLevelItemCount(), 1);
        tool(&back, "SpeedButton10")->click();
        QCOMPARE(back.ListView1->topLevelItemCount(), 0);
        tool(&back, "SpeedButton11")->click();
        QVERIFY(!back.isVisible());
    }

    void returnModeZeroListsTheScannedItemsOnce()
    {
        // Set before the desk is created. In this mode a reader's loans are not listed on look-up;
        // each item has to be scanned.
        login->ReturnMode = 0;
        const qint64 a = addItem(db, u"A1"_qs);
        lendItem(db, u"R001"_qs, a, kToday, kToday.addDays(1000));
        MessagesRecorder::Scope rec;
        TfrmYinXiangReturn w(db);
        w.show();
        enter(w.Edit7, u"A1"_qs);
        // A scan alone does not bring up the borrower here, as it does with ReturnMode 1, so the
        // reader has to come first.
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号！"_qs });
        enter(w.Edit1, u"R001"_qs);
        QCOMPARE(w.ListView1->topLevelItemCount(), 0);
        enter(w.Edit7, u"A1"_qs);
        enter(w.Edit7, u"A1"_qs);
        // The second scan of the same item adds no row, so one loan cannot be listed for return
        // twice.
        QCOMPARE(w.ListView1->topLevelItemCount(), 1);
        rec->clear();
        enter(w.Edit1, u"R002"_qs);
        // A reader without any open loan is reported at the look-up, before an item is scanned.
        QCOMPARE(rec->texts(), QStringList { u"该读者还未借阅音像资料物品！"_qs });
    }
};

// The desks are widgets, so the test needs the application object with a GUI that this macro
// creates. The moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAvDesks)
#include "tst_avdesks.moc"
