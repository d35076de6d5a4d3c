/*
 * Drives the deposit windows through their widgets and click handlers against a fresh test
 * database, then checks the messages shown, the rows of 读者充押金 and the reader's balance. Setup
 * fixes the clock at 2024-05-10, stores reader R001 with a deposit of 30 and registers the login
 * window that supplies the operator's name; teardown removes windows first and the database last.
 * Message boxes go to a recorder and modal windows to ModalDriver handlers, so answers and
 * handlers have to be queued before the call that opens the box or window. Ledger amounts are
 * signed, and the balance is kept apart from the ledger rows.
 */
#include <QtTest>

#include "DeviceSim.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ReaderFixture.h"
#include "TestDb.h"
#include "circulation/cards/CardDevices.h"
#include "circulation/money/Deposits.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/money/readerczmanDlg.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/InstallSettings.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "shell/loginDlg.h"

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

using circulation::Deposits;

namespace {

// Turns a missing balance into -999999 yuan, a value no test expects, so an absent reader fails
// the comparison instead of dereferencing an empty optional.
Money balanceOf(const QSqlDatabase &db, const QString &number)
{
    return Deposits::balance(db, number).value_or(Money::yuan(-999999));
}

// Returns the amounts in 序号 order, so a test can compare the whole ledger with one list. An empty
// list means nothing was written.
QList<Money> ledger(const QSqlDatabase &db)
{
    QSqlQuery q = Db::exec(db, u"SELECT \"充押金额\" FROM \"读者充押金\" ORDER BY \"序号\""_qs);
    QList<Money> out;
    while (q.next())
        out << Money::fromVariant(q.value(0));
    return out;
}

} // namespace

class TestDeposits : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // A second handle to the connection that t owns. It has to be dropped before t is reset,
    // because Qt connections should have no handles left when they are removed.
    QSqlDatabase db;

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        // The values here are what later tests rely on: 30 is the starting balance in the sums,
        // and the ID number is the one the simulated card presents.
        fixture::addReader(db, u"R001"_qs, u"张三"_qs,
                           { { u"押金金额"_qs, 30 },
                             { u"读者类型"_qs, u"学生"_qs },
                             { u"身份证号"_qs, u"110101198001011234"_qs } });
        WindowRegistry &r = WindowRegistry::instance();
        r.reset();
        r.addWindow(u"frmlogin"_qs, [] { return new Tfrmlogin; });
        // The deposit window shows this name in Edit6, so the login window has to exist before a
        // deposit window is shown.
        qobject_cast<Tfrmlogin *>(r.window(u"frmlogin"_qs))->OperatorName = u"王老师"_qs;
        // A local copy lets the factory capture the handle by value; capturing the member would
        // tie the factory to this object and to whatever db holds later.
        const QSqlDatabase given = db;
        r.addWindow(u"frmReaderCz"_qs, [given] { return new TfrmReaderCz(given); });
    }
    void cleanup()
    {
        // The windows were built with copies of the database handle, so they go before db is
        // cleared and t is reset.
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        Clock::reset();
        db = QSqlDatabase();
        t.reset();
    }

    void deductionWritesOneRowAndLeavesTheRest()
    {
        MessagesRecorder::Scope rec;
        TfrmReaderCz w(db);
        w.FormShow();
        QCOMPARE(w.Edit6->text(), u"王老师"_qs);
        QCOMPARE(w.DateTimePicker2->date(), QDate(2024, 5, 10));
        // Typed in lower case on purpose: the look-up finds R001 and writes the stored spelling
        // back into the box.
        w.Edit1->setText(u"r001"_qs);
        w.SpeedButton1Click();
        QCOMPARE(w.Edit1->text(), u"R001"_qs);
        QCOMPARE(w.Edit2->text(), u"张三"_qs);
        QCOMPARE(w.Edit3->text(), u"学生"_qs);
        QCOMPARE(w.Edit5->text(), u"30"_qs);
        QCOMPARE(w.Edit11->text(), u"110101198001011234"_qs);
        w.RadioButton2->setChecked(true);
        w.Edit4->setText(u"20"_qs);
        w.memo1->setPlainText(u"补扣"_qs);
        w.BitBtn1Click();
        // The question is recorded among the entries but does not appear in texts(), which holds
        // just the success message. No answer was queued, and the recorder then lets the deduction
        // go ahead.
        QCOMPARE(rec->entries.at(0).kind, u"confirm"_qs);
        QCOMPARE(rec->entries.at(0).text, u"是否确定扣押金？"_qs);
        QCOMPARE(rec->texts(), QStringList { u"操作成功！"_qs });
        // The box holds a positive 20 and the deduction choice supplies the sign: the ledger gets
        // -20 and the balance goes from 30 to 10.
        QCOMPARE(ledger(db), QList<Money> { Money::yuan(-20) });
        QCOMPARE(balanceOf(db, u"R001"_qs), Money::yuan(10));
        QCOMPARE(w.lastBalance(), std::optional<Money>(Money::yuan(10)));
        // Cleared for the next reader; the kind stays.
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(w.Edit4->text().isEmpty());
        QVERIFY(w.memo1->toPlainText().isEmpty());
        QCOMPARE(w.Edit5->text(), u"0"_qs);
        QVERIFY(w.RadioButton2->isChecked());
        const QString note = Db::scalar(db, u"SELECT \"备注\" FROM \"读者充押金\""_qs).toString();
        QCOMPARE(note, u"补扣"_qs);
    }

    void restoreFromMinimisedKeepsTheDate()
    {
        TfrmReaderCz w(db);
        w.show();
        QCOMPARE(w.DateTimePicker2->date(), QDate(2024, 5, 10));
        w.DateTimePicker2->setDate(QDate(2024, 5, 1));
        // Moving the clock on by a day makes a wrong reset visible: a date taken from today would
        // read 11 May, not the 1 May chosen by hand.
        Clock::setNow(QDateTime(QDate(2024, 5, 11), QTime(9, 0)));
        w.setWindowState(Qt::WindowMinimized);
        w.setWindowState(Qt::WindowNoState);
        QCOMPARE(w.DateTimePicker2->date(), QDate(2024, 5, 1));
        // Opened again, it starts from today.
        w.hide();
        w.show();
        QCOMPARE(w.DateTimePicker2->date(), QDate(2024, 5, 11));
    }

    // In each row, lookUp says whether the reader is fetched first, and a non-empty retyped is
    // typed over the number afterwards. R002 is not in the database.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("lookUp");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << u"R001"_qs << true << QString() << u"0"_qs << u"请输入充扣金额！"_qs;
        // A lone space gets the same message as zero, not the one for a malformed number.
        QTest::newRow("empty amount") << u"R001"_qs << true << QString() << u" "_qs << u"请输入充扣金额！"_qs;
        // The second character is the letter O, so the text looks like 20 but does not parse.
        QTest::newRow("not a number") << u"R001"_qs << true << QString() << u"2O"_qs << u"金额输入错误！"_qs;
        QTest::newRow("not looked up")
            << u"R001"_qs << false << QString() << u"5"_qs << u"请先输入读者编号！"_qs;
        QTest::newRow("number changed after the look-up")
            << u"R001"_qs << true << u"R002"_qs << u"5"_qs << u"请先输入读者编号！"_qs;
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, number);
        QFETCH(bool, lookUp);
        QFETCH(QString, retyped);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        MessagesRecorder::Scope rec;
        TfrmReaderCz w(db);
        w.FormShow();
        w.Edit1->setText(number);
        if (lookUp)
            w.SpeedButton1Click();
        if (!retyped.isEmpty()) {
            w.Edit1->setFocus();
            w.Edit1->selectAll();
            // Real key events are sent so that the edit box reacts as it does to a user. The name
            // must vanish at once, since it belonged to the old number and the deposit must not go
            // to a reader who was not looked up.
            QTest::keyClicks(w.Edit1, retyped);
            QVERIFY(w.Edit2->text().isEmpty());
        }
        w.Edit4->setText(amount);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { message });
        QVERIFY(ledger(db).isEmpty());
        QCOMPARE(balanceOf(db, u"R001"_qs), Money::yuan(30));
    }

    void unknownReaderAndDeclinedConfirmation()
    {
        MessagesRecorder::Scope rec;
        TfrmReaderCz w(db);
        w.FormShow();
        w.Edit1->setText(u"R404"_qs);
        w.SpeedButton1Click();
        QCOMPARE(rec->texts(), QStringList { u"没有找到该读者，请重新输入读者编号！"_qs });
        rec->clear();

        w.Edit1->setText(u"R001"_qs);
        w.SpeedButton1Click();
        w.RadioButton1->setChecked(true);
        w.Edit4->setText(u"50"_qs);
        // Queued before the click because the question is answered while BitBtn1Click is still
        // running.
        rec->answers.enqueue(Messages::Answer::No);
        w.BitBtn1Click();
        // A single entry, the question itself, shows that neither a success nor an error message
        // followed the refusal.
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.at(0).text, u"是否确定充押金？"_qs);
        QVERIFY(ledger(db).isEmpty());
        // The fields stay for another try.
        QCOMPARE(w.Edit4->text(), u"50"_qs);
        QCOMPARE(w.Edit2->text(), u"张三"_qs);
    }

    // Checks the static entry point that other desks use: its result tells the caller whether the
    // deduction was really made.
    void presetDeductionRunsOnlyWhenConfirmed()
    {
        MessagesRecorder::Scope rec;
        // Cancelled: the desk's deduction writes nothing.
        ModalDriver::onNext<TfrmReaderCz>([](TfrmReaderCz *d) { d->BitBtn2Click(); });
        QVERIFY(!TfrmReaderCz::deduct(u"R001"_qs, u"12.5"_qs, Deposits::bookRentNote()));
        QVERIFY(ledger(db).isEmpty());

        QString shownNote;
        bool deduction = false;
        QString shownAmount;
        // The handler runs while deduct is still inside its modal window, so the presets are
        // copied out here, before confirming clears the fields.
        ModalDriver::onNext<TfrmReaderCz>([&](TfrmReaderCz *d) {
            shownNote = d->memo1->toPlainText();
            deduction = d->RadioButton2->isChecked();
            shownAmount = d->Edit4->text();
            d->BitBtn1Click();
        });
        QVERIFY(TfrmReaderCz::deduct(u"R001"_qs, u"12.5"_qs, Deposits::periodicalRentNote()));
        QCOMPARE(shownNote, u"期刊租金罚款"_qs);
        QVERIFY(deduction);
        QCOMPARE(shownAmount, u"12.5"_qs);
        // The amount keeps its fraction: 12.5 is stored as -12.5, and 30 - 12.5 leaves 17.5.
        QCOMPARE(ledger(db), QList<Money> { *Money::parse(u"-12.5"_qs) });
        QCOMPARE(balanceOf(db, u"R001"_qs), *Money::parse(u"17.5"_qs));
    }

    void pickerFillsTheNumberAndLooksUp()
    {
        const QSqlDatabase given = db;
        // SpeedButton5 opens the picker, and init does not register it, so this test adds its own
        // factory.
        WindowRegistry::instance().addWindow(u"frmSelReader"_qs,
                                             [given] { return new TfrmSelReader(given); });
        TfrmReaderCz w(db);
        w.show();
        ModalDriver::onNext<TfrmSelReader>([](TfrmSelReader *p) {
            // R001 is the sole reader in the database, so row 0 is known to be that reader.
            p->DBGridEh1->setCurrentRow(0);
            p->SpeedButton1Click();
        });
        w.SpeedButton5Click();
        QCOMPARE(w.Edit1->text(), u"R001"_qs);
        QCOMPARE(w.Edit2->text(), u"张三"_qs);
        w.close();
    }

    void idCardFindsTheReaderAtTheDesk()
    {
        MessagesRecorder::Scope rec;
        DeviceSim sim;
        InstallSettings::instance().setIdCardLibrary(DeviceSim::library(u"tsg_idcard_sim"_qs));
        // Binding comes after the library path is set, so that the window talks to the simulator.
        circulation::CardDevices::bind();
        TfrmReaderCz w(db);
        w.FormShow();

        // An ID that no reader has: only Edit11 changes, no message.
        sim.setIdCard(u"李四"_qs, u"女"_qs, u"19900101"_qs, QString(), u"220202199001010000"_qs, QString());
        // A marker text: had the failed search cleared or refilled the reader's fields, it would
        // be gone.
        w.Edit2->setText(u"unchanged"_qs);
        w.SpeedButton13Click();
        QCOMPARE(w.Edit11->text(), u"220202199001010000"_qs);
        QCOMPARE(w.Edit2->text(), u"unchanged"_qs);
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(rec->entries.isEmpty());

        sim.setIdCard(u"张三"_qs, u"男"_qs, u"19800101"_qs, QString(), u"110101198001011234"_qs, QString());
        w.SpeedButton13Click();
        QCOMPARE(w.Edit1->text(), u"R001"_qs);
        QCOMPARE(w.Edit2->text(), u"张三"_qs);
        QCOMPARE(w.Edit5->text(), u"30"_qs);

        // No reader at all: the device message.
        InstallSettings::instance().setIdCardLibrary(QString());
        // Clearing the setting takes effect through a new bind, after which the same button
        // reports a missing device.
        circulation::CardDevices::bind();
        w.SpeedButton13Click();
        QCOMPARE(rec->texts(), QStringList { u"没有找到身份证读卡器！"_qs });
    }

    void ledgerModesAndDeleteKeepsTheBalance()
    {
        circulation::DepositRequest r;
        r.readerNo = u"R001"_qs;
        r.amount = Money::yuan(5);
        r.date = QDate(2024, 5, 1);
        // Both records go to R001 because r is reused with just its date and amount changed: 30 +
        // 5 + 7 = 42.
        Deposits::record(db, r);
        r.date = QDate(2024, 5, 9);
        r.amount = Money::yuan(7);
        Deposits::record(db, r);
        QCOMPARE(balanceOf(db, u"R001"_qs), Money::yuan(42));

        MessagesRecorder::Scope rec;
        TfrmReaderCzMan w(db);
        w.setManageMode(true);
        w.show();
        QVERIFY(w.ToolButton2->isVisible() && w.ToolButton3->isVisible() && w.ToolButton13->isVisible());
        QCOMPARE(w.DBGridEh1->loadedRows(), 2);
        // Newest first.
        QCOMPARE(Money::fromVariant(w.DBGridEh1->value(0, u"充押金额"_qs)), Money::yuan(7));
        w.DBGridEh1->setCurrentRow(0);
        w.ToolButton3Click();
        QCOMPARE(rec->entries.at(0).text, u"是否确定删除当前记录？"_qs);
        QCOMPARE(w.DBGridEh1->loadedRows(), 1);
        // Deleting the 7 yuan row removes the history entry without reversing the money, so the
        // balance stays at 42 and not 35.
        QCOMPARE(balanceOf(db, u"R001"_qs), Money::yuan(42));
        w.setManageMode(false);
        QVERIFY(!w.ToolButton2->isVisible() && !w.ToolButton3->isVisible() && !w.ToolButton13->isVisible());
        w.close();
    }
};

QTEST_MAIN(TestDeposits)
#include "tst_deposits.moc"
