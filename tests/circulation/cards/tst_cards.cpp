/*
 * Exercises the circulation windows for card status, refunds, reservations, overdue lists,
 * lost-item fines, hand-outs and renewals against a real database. init() sets up three readers,
 * three books and one reader type under a fixed clock, and each test adds the loans or
 * reservations it needs. Most tests type into a window and press its buttons, then compare the
 * recorded messages and the table contents. Several change a row behind an open window, or from a
 * second connection, to check that saving looks at the data again and does not rely on what was
 * shown.
 */
#include <QtTest>

#include "DeskFixture.h"
#include "DeskKeys.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"
#include "Waits.h"
#include "catalogue/items/GridRowEditor.h"
#include "circulation/cards/readergsDlg.h"
#include "circulation/cards/readertkDlg.h"
#include "circulation/cards/readerzxDlg.h"
#include "circulation/desks/booklendDlg.h"
#include "circulation/desks/bookxulendDlg.h"
#include "circulation/desks/qikanlendDlg.h"
#include "circulation/desks/qikanxulenddlg.h"
#include "circulation/desks/yinxianglendDlg.h"
#include "circulation/handouts/HandOuts.h"
#include "circulation/handouts/bookffDlg.h"
#include "circulation/handouts/bookffmanDlg.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/loans/Renewals.h"
#include "circulation/money/Deposits.h"
#include "circulation/money/LostFines.h"
#include "circulation/money/addfkDlg.h"
#include "circulation/money/fkDlg.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/readers/Readers.h"
#include "circulation/reservations/Reservations.h"
#include "circulation/reservations/showcqDlg.h"
#include "circulation/reservations/showydDlg.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>

#include <thread>

using namespace circulation;

namespace {

// The clock is pinned to this day. Loan and reservation dates are mostly written as offsets from
// it, so "yesterday" and "today" have fixed meanings.
const QDate kToday(2024, 3, 15);

// Empties the field, sends the text as key events one character at a time, and ends with Return,
// which starts the look-up. A plain setText() skips that look-up, and some tests use it for just
// that reason.
void enter(QLineEdit *edit, const QString &text)
{
    edit->clear();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Return);
}

QString readerState(const QSqlDatabase &db, const QString &number)
{
    return Db::scalar(db, u"SELECT \"读者状态\" FROM \"读者资料\" WHERE \"读者编号\" = ?"_qs, { number })
        .toString();
}

// Gives the value from the reader's loan with the lowest 序号, so with several loans it is the
// earliest added one that is read.
QVariant loanValue(const QSqlDatabase &db, const QString &table, const QString &column,
                   const QString &readerNo)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT %1 FROM %2 WHERE \"读者索引\" = ? ORDER BY \"序号\"")
                          .arg(Dialect::quote(column), Dialect::quote(table)),
                      { readerNo });
}

// Accepts a real date as well as text, whichever the engine returns. Of text only the first ten
// characters, the ISO date, are used.
QDate dateOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate()
                                          : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Collects one field from the rows loaded so far, in the order shown, so a comparison with a list
// checks the sorting as well.
QStringList gridColumn(DBGridEh *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->loadedRows(); ++r)
        out << grid->value(r, field).toString();
    return out;
}

// A loan whose renewal counts are set.
void lendWithRenewals(const QSqlDatabase &db, const QString &table, const QString &itemIndex,
                      const QString &readerNo, qint64 itemId, int allowed, int used)
{
    // Lent ten days ago and due in twenty, so the loan is not overdue and the renewal counts alone
    // decide whether it can be renewed.
    fixture::insertRow(db, table,
                       { { u"读者索引"_qs, readerNo },
                         { itemIndex, itemId },
                         { u"借阅日期"_qs, kToday.addDays(-10) },
                         { u"应还日期"_qs, kToday.addDays(20) },
                         { u"允许续借"_qs, allowed },
                         { u"已经续借"_qs, used } });
}

} // namespace

class TestCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    QSqlDatabase db;
    // Row IDs of the three books, set again in each init() because every test has a new database.
    qint64 b1 = 0, b2 = 0, b3 = 0;

private slots:
    // Global data rows: each test runs once for each engine.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Clock::setNow(QDateTime(kToday, QTime(9, 0)));
        fixture::addType(db, u"学生"_qs, 3, 30, 2, u"0.5"_qs, u"1"_qs);
        // addType() wrote 30 for the renewal days as well. Setting them to 14, and the
        // periodical's to 7, lets a due date show which rule was applied.
        Db::exec(
            db,
            u"UPDATE \"读者类型\" SET \"书籍续借天数\" = 14, \"杂志借出册数\" = 2, \"杂志借出天数\" = 10, "
            "\"期刊续借次数\" = 1, \"期刊续借天数\" = 7"_qs);
        const QVariantMap student { { u"读者类型"_qs, u"学生"_qs } };
        // The only reader with money on deposit; the fine test starts from these 100.
        fixture::addReader(db, u"R001"_qs, u"张三"_qs,
                           { { u"读者类型"_qs, u"学生"_qs }, { u"押金金额"_qs, 100 } });
        fixture::addReader(db, u"R002"_qs, u"李四"_qs, student);
        // This type has no row in the reader types, which is the case renewalEdges() needs.
        fixture::addReader(db, u"R003"_qs, u"王五"_qs, { { u"读者类型"_qs, u"无此类型"_qs } });
        b1 = fixture::addBook(db, u"B001"_qs, u"红楼梦"_qs);
        b2 = fixture::addBook(db, u"B002"_qs, u"数据库原理"_qs);
        b3 = fixture::addBook(db, u"B003"_qs, u"数据结构"_qs);

        WindowRegistry &r = WindowRegistry::instance();
        r.reset();
        LoginState::instance().reset();
        LoginState::instance().OperatorName = u"王老师"_qs;
        // The factory keeps its own copy of the connection handle for as long as it is registered,
        // which matters for the order in cleanup().
        const QSqlDatabase given = db;
        r.addWindow(u"frmReaderCz"_qs, [given] { return new TfrmReaderCz(given); });
    }
    void cleanup()
    {
        // Windows go first, then the registry with its factory and the handle held there, then db,
        // and the database itself last. In another order a handle would outlive the connection it
        // refers to.
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        LoginState::instance().reset();
        Clock::reset();
        db = QSqlDatabase();
        t.reset();
    }

    // ---- card status ------------------------------------------------------

    void cancelledCardIsRefusedAtTheDesk()
    {
        MessagesRecorder::Scope rec;
        TfrmReaderZx w(db);
        w.FormShow();
        // A number typed without the look-up is no reader yet.
        w.Edit1->setText(u"R001"_qs);
        // The number was put in with setText(), so no look-up has taken place and the dialog has
        // no reader to cancel.
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号！"_qs });
        rec->clear();

        enter(w.Edit1, u"r001"_qs);
        // The look-up ignores case and puts the stored spelling of the number back into the field.
        QCOMPARE(w.Edit1->text(), u"R001"_qs);
        QCOMPARE(w.Edit2->text(), u"张三"_qs);
        QCOMPARE(w.Edit3->text(), u"学生"_qs);
        // Answering No leaves the reader as before, with one question and no message. The second
        // click finds no queued answer, which counts as agreement.
        rec->answers.enqueue(Messages::Answer::No);
        w.BitBtn1Click();
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.first().kind, u"confirm"_qs);
        QCOMPARE(rec->entries.first().text, u"是否确定注销当前读者：卡号为R001,姓名为张三？[Y/N]"_qs);
        QCOMPARE(readerState(db, u"R001"_qs), u"正常"_qs);
        w.BitBtn1Click();
        // The question is not part of texts(), so only the success message is left to compare.
        QCOMPARE(rec->texts(), QStringList { u"读者注销成功！"_qs });
        QCOMPARE(readerState(db, u"R001"_qs), u"注销"_qs);

        rec->clear();
        TfrmbookLend desk(db);
        desk.FormShow();
        // The lending desk reads the state that was just saved: it refuses the card and keeps no
        // current reader.
        enter(desk.Edit1, u"R001"_qs);
        QCOMPARE(rec->texts(), QStringList { u"该读者已经注销！"_qs });
        QVERIFY(!desk.reader());
    }

    void lostAndUnlock()
    {
        MessagesRecorder::Scope rec;
        // The reader starts out cancelled, not lost. The 解挂 choice sets a cancelled card back to
        // 正常 too.
        Db::exec(db, u"UPDATE \"读者资料\" SET \"读者状态\" = '注销' WHERE \"读者编号\" = 'R002'"_qs);
        TfrmReaderGs w(db);
        w.FormShow();
        enter(w.Edit1, u"R002"_qs);
        w.RadioButton2->setChecked(true);
        w.BitBtn1Click();
        QCOMPARE(rec->entries.first().text,
                 u"您选择的操作为：[解挂],当前读者：卡号为R002,姓名为李四,是否确定操作？[Y/N]"_qs);
        QCOMPARE(rec->texts(), QStringList { u"解挂操作成功！"_qs });
        QCOMPARE(readerState(db, u"R002"_qs), u"正常"_qs);

        rec->clear();
        // Starts the same dialog afresh for the next look-up.
        w.FormShow();
        enter(w.Edit1, u"R002"_qs);
        // Another number typed after the look-up drops the reader shown.
        w.Edit1->setText(QString());
        // Types without pressing Return, so the new number has not been looked up. The old
        // reader's name has to go at once, or the button would act on R002 while R001 stands in
        // the field.
        QTest::keyClicks(w.Edit1, u"R001"_qs);
        QVERIFY(w.Edit2->text().isEmpty());
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号！"_qs });
        rec->clear();
        enter(w.Edit1, u"R001"_qs);
        w.RadioButton1->setChecked(true);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"挂失操作成功！"_qs });
        QCOMPARE(readerState(db, u"R001"_qs), u"挂失"_qs);
        // R002 was the last reader looked up before the number changed and must not be the one
        // marked lost.
        QCOMPARE(readerState(db, u"R002"_qs), u"正常"_qs);
    }

    void statusOfAReaderDeletedMeanwhileChangesNothing()
    {
        MessagesRecorder::Scope rec;
        TfrmReaderZx zx(db);
        TfrmReaderGs gs(db);
        // Both dialogs share the base class that holds the look-up, so one loop puts them through
        // the same steps.
        for (ReaderCardDialog *w :
             { static_cast<ReaderCardDialog *>(&zx), static_cast<ReaderCardDialog *>(&gs) }) {
            rec->clear();
            // Added again on each pass, because the pass deletes it.
            fixture::addReader(db, u"R009"_qs, u"赵六"_qs, { { u"读者类型"_qs, u"学生"_qs } });
            w->FormShow();
            enter(w->Edit1, u"R009"_qs);
            QCOMPARE(w->Edit2->text(), u"赵六"_qs);
            // Another workstation refunds the card after the look-up.
            Db::exec(db, u"DELETE FROM \"读者资料\" WHERE \"读者编号\" = 'R009'"_qs);
            w->BitBtn1->click();
            // The update now finds no row. That has to be reported as a missing reader, not as a
            // success.
            QCOMPARE(rec->texts(), QStringList { u"没有找到该读者，请重新输入读者编号！"_qs });
            QVERIFY(!Readers::exists(db, u"R009"_qs));
            QVERIFY(w->Edit2->text().isEmpty());
            // The dialog must not close as accepted, since nothing was changed.
            QVERIFY(w->result() != QDialog::Accepted);
            QCOMPARE(readerState(db, u"R001"_qs), u"正常"_qs);
        }
    }

    void refundKeepsReadersWithOpenLoans()
    {
        MessagesRecorder::Scope rec;
        fixture::addReader(db, u"R004"_qs, u"赵六"_qs);
        fixture::lendBook(db, u"R001"_qs, b1, kToday, kToday.addDays(30));
        // The flag true means a periodical, so R001, R002 and R003 each hold a loan from a
        // different table, and R004 holds none.
        fixture::lend(db, true, u"R002"_qs, fixture::addPeriodical(db, u"Q001"_qs, u"读者"_qs));
        fixture::lendAudioVisual(db, u"R003"_qs, fixture::addAudioVisual(db, u"V001"_qs, u"碟片"_qs));
        TfrmReaderTk w(db);
        struct Case
        {
            QString number;
            QString message;
        };
        // Each reader with an open loan gets the message for that kind of item. R004 is the one
        // case that goes through.
        for (const Case &c : { Case { u"R001"_qs, u"此读者有书籍未归还，不能退卡！"_qs },
                               Case { u"R002"_qs, u"此读者有期刊未归还，不能退卡！"_qs },
                               Case { u"R003"_qs, u"此读者有音像制品未归还，不能退卡！"_qs },
                               Case { u"R004"_qs, u"读者退卡成功！"_qs } }) {
            rec->clear();
            w.FormShow();
            enter(w.Edit1, c.number);
            if (c.number == u"R001"_qs)
                QCOMPARE(w.Edit4->text(), u"100"_qs);
            w.BitBtn1Click();
            QCOMPARE(rec->texts(), QStringList { c.message });
            // The reader's row may be gone only after the success message; with a refusal it must
            // still be there.
            QCOMPARE(Readers::exists(db, c.number), c.message != u"读者退卡成功！"_qs);
        }
        // The recorder is emptied on each pass, so this is the question asked for R004, the last
        // case.
        QCOMPARE(rec->entries.first().text,
                 u"是否确定当前读者退卡：卡号为R004,姓名为赵六,退卡后将删除此读者资料，是否确定？[Y/N]"_qs);
        // R004 had no deposit, so removing the card writes nothing to the deposit ledger.
        QCOMPARE(fixture::rows(db, u"读者充押金"_qs), 0);

        // Deleted at another workstation after the look-up: not a success.
        rec->clear();
        w.FormShow();
        enter(w.Edit1, u"R003"_qs);
        // The loan is removed as well, so the refusal can come only from the missing reader.
        Db::exec(db, u"DELETE FROM \"音像借阅清单\""_qs);
        Db::exec(db, u"DELETE FROM \"读者资料\" WHERE \"读者编号\" = 'R003'"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"没有找到该读者，请重新输入读者编号！"_qs });
    }

    // ---- reservations and overdue lists ----------------------------------

    void showingPurgesEndedReservations()
    {
        MessagesRecorder::Scope rec;
        // The three books start as reserved, so the state each one ends with shows what the purge
        // did.
        for (qint64 id : { b1, b2, b3 })
            fixture::setBook(db, id, u"在馆状态"_qs, u"已被预定"_qs);
        // Takes the end date as an argument, because here the date decides the outcome.
        auto reserve = [&](const QString &reader, qint64 book, const QDate &ends) {
            fixture::insertRow(db, u"读者预定"_qs,
                               { { u"读者编号"_qs, reader },
                                 { u"书籍索引"_qs, book },
                                 { u"预定日期"_qs, kToday.addDays(-7) },
                                 { u"终止日期"_qs, ends } });
        };
        // Three cases. b1's only reservation ended on 14 March and is dropped. b2's ends on 15
        // March, today, and still counts. b3 has one that ended and one that runs to 20 March, so
        // it must stay reserved.
        reserve(u"R001"_qs, b1, kToday.addDays(-1));
        reserve(u"R002"_qs, b2, kToday);
        reserve(u"R001"_qs, b3, kToday.addDays(-1));
        reserve(u"R002"_qs, b3, kToday.addDays(5));
        // A return request belongs to the second grid and must not be counted as a reservation.
        fixture::insertRow(db, u"申请归还"_qs, { { u"读者编号"_qs, u"R001"_qs }, { u"书籍索引"_qs, b2 } });

        TfrmShowYd w(db);
        w.FormShow();
        // R001's two ended reservations are gone, and both rows left are R002's.
        QCOMPARE(gridColumn(w.DBGridEh1, u"读者编号"_qs), (QStringList { u"R002"_qs, u"R002"_qs }));
        QCOMPARE(fixture::bookValue(db, b1, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(fixture::bookValue(db, b2, u"在馆状态"_qs).toString(), u"已被预定"_qs);
        // Still held by a live reservation.
        QCOMPARE(fixture::bookValue(db, b3, u"在馆状态"_qs).toString(), u"已被预定"_qs);
        QCOMPARE(w.DBGridEh2->loadedRows(), 1);

        // Deleting the current reservation releases its book.
        for (int r = 0; r < w.DBGridEh1->loadedRows(); ++r) {
            // Looks for the row by its book, so the test does not depend on how the grid is
            // sorted.
            if (w.DBGridEh1->value(r, u"书籍索引"_qs).toLongLong() == b2)
                w.DBGridEh1->setCurrentRow(r);
        }
        w.Button4Click();
        QCOMPARE(rec->texts(), QStringList { u"删除成功！"_qs });
        QCOMPARE(fixture::bookValue(db, b2, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(w.DBGridEh1->loadedRows(), 1);

        // Requests touch no book; deleting them all leaves the reservations.
        w.Button6Click();
        // The reservation that remains is R002's for b3.
        QCOMPARE(fixture::rows(db, u"申请归还"_qs), 0);
        QCOMPARE(fixture::rows(db, u"读者预定"_qs), 1);
        // A lent book stays lent when its reservations go.
        fixture::setBook(db, b3, u"在馆状态"_qs, u"借出"_qs);
        // Gives the next step one reserved book beside one that is lent, to show that deleting the
        // reservations frees only the reserved one.
        reserve(u"R001"_qs, b1, kToday.addDays(3));
        fixture::setBook(db, b1, u"在馆状态"_qs, u"已被预定"_qs);
        w.Button1Click();
        QCOMPARE(fixture::rows(db, u"读者预定"_qs), 0);
        QCOMPARE(fixture::bookValue(db, b1, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(fixture::bookValue(db, b3, u"在馆状态"_qs).toString(), u"借出"_qs);
    }

    void overdueListsShowLoansDueBeforeToday()
    {
        const qint64 p1 = fixture::addPeriodical(db, u"Q001"_qs, u"读者"_qs);
        const qint64 p2 = fixture::addPeriodical(db, u"Q002"_qs, u"故事会"_qs);
        // Due 14 March, so it is listed. The next loan is due today and is not yet overdue, and
        // the third was due on 5 March.
        fixture::lendBook(db, u"R002"_qs, b1, kToday.addDays(-31), kToday.addDays(-1));
        fixture::lendBook(db, u"R001"_qs, b2, kToday.addDays(-30), kToday);
        fixture::lendBook(db, u"R001"_qs, b3, kToday.addDays(-40), kToday.addDays(-10));
        fixture::insertRow(db, u"期刊借阅清单"_qs,
                           { { u"读者索引"_qs, u"R001"_qs },
                             { u"期刊索引"_qs, p1 },
                             { u"借阅日期"_qs, kToday.addDays(-20) },
                             { u"应还日期"_qs, kToday.addDays(-1) } });
        fixture::insertRow(db, u"期刊借阅清单"_qs,
                           { { u"读者索引"_qs, u"R002"_qs },
                             { u"期刊索引"_qs, p2 },
                             { u"借阅日期"_qs, kToday.addDays(-20) },
                             { u"应还日期"_qs, kToday } });
        TfrmShowCq books(db);
        books.show();
        // B003, due 5 March, stands before B001, due 14 March, although B001's loan was added
        // first.
        QCOMPARE(gridColumn(books.DBGridEh1, u"书籍编号"_qs), (QStringList { u"B003"_qs, u"B001"_qs }));
        TfrmshowqkCq periodicals(db);
        periodicals.show();
        QCOMPARE(gridColumn(periodicals.DBGridEh1, u"期刊编号"_qs), QStringList { u"Q001"_qs });
        QVERIFY(!periodicals.isModal());
    }

    // ---- lost-item fines -------------------------------------------------

    void lostFineRecordsOrDeductsFromTheDeposit()
    {
        MessagesRecorder::Scope rec;
        TfrmAddFk w(db);
        w.FormShow();
        // The checks run in a fixed order, each with its own message: first the reader, then
        // whether there is an amount, then whether it is a number.
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号！"_qs });
        rec->clear();
        enter(w.Edit1, u"R001"_qs);
        QCOMPARE(w.Edit2->text(), u"张三"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"请输入罚款金额！"_qs });
        rec->clear();
        // The second character is a letter, so this is text and not ten.
        w.Edit5->setText(u"1o"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"罚款金额输入错误！"_qs });
        rec->clear();

        // From the deposit: one ledger row and the balance, no fine row.
        w.Edit5->setText(u"30.5"_qs);
        w.Edit6->setText(u"红楼梦"_qs);
        // Button1 opens the deposit window, which init() registered, as a modal dialog. What to do
        // in it must be set up before the click.
        ModalDriver::onNext<TfrmReaderCz>([](TfrmReaderCz *d) { d->BitBtn1Click(); });
        w.Button1Click();
        QCOMPARE(rec->texts(), QStringList { u"操作成功！"_qs });
        // The 100 on deposit less 30.5 leaves 69.5, and the ledger below records the same sum as a
        // negative payment.
        QCOMPARE(Deposits::balance(db, u"R001"_qs)->toString(), u"69.5"_qs);
        QCOMPARE(Money::fromVariant(Db::scalar(db, u"SELECT \"充押金额\" FROM \"读者充押金\""_qs)).toString(),
                 u"-30.5"_qs);
        QCOMPARE(Db::scalar(db, u"SELECT \"备注\" FROM \"读者充押金\""_qs).toString(),
                 u"丢失罚款,书名:红楼梦"_qs);
        QCOMPARE(fixture::rows(db, u"丢失罚款"_qs), 0);

        // A failing balance update leaves the ledger and the balance as they were.
        QSqlQuery q(db);
        // The two engines need different triggers: SQLite can raise the error in the trigger
        // itself, while PostgreSQL calls a function for it. Either way each later update of a
        // reader row fails.
        if (t->engine() == TestDb::Engine::SQLite) {
            QVERIFY(q.exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON \"读者资料\" "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs));
        } else {
            QVERIFY(q.exec(u"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                           "END $$ LANGUAGE plpgsql"_qs));
            QVERIFY(q.exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON \"读者资料\" FOR EACH ROW "
                           "EXECUTE FUNCTION refuse()"_qs));
        }
        rec->clear();
        ModalDriver::onNext<TfrmReaderCz>([](TfrmReaderCz *d) {
            d->BitBtn1Click();
            // The failed attempt does not finish the dialog, so it is closed here to let
            // Button1Click() return.
            d->reject();
        });
        w.Button1Click();
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Error);
        // The one ledger row is from the first deduction. The ledger entry and the balance are
        // saved together or not at all.
        QCOMPARE(fixture::rows(db, u"读者充押金"_qs), 1);
        QCOMPARE(Deposits::balance(db, u"R001"_qs)->toString(), u"69.5"_qs);

        // Recording the fine itself leaves the deposit alone.
        rec->clear();
        // A blank before the number and an amount of zero are both accepted. The trigger is still
        // in place, so this success also shows that recording a fine does not update the reader's
        // row.
        w.Edit5->setText(u" 0"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"操作成功！"_qs });
        QCOMPARE(Db::scalar(db, u"SELECT \"书籍名称\" FROM \"丢失罚款\" WHERE \"读者编号\" = 'R001'"_qs)
                     .toString(),
                 u"红楼梦"_qs);
    }

    void lostFineIsFoundByTheReadersNumber()
    {
        MessagesRecorder::Scope rec;
        TfrmAddFk w(db);
        // Looked up in another letter case: stored under the reader's own number.
        w.FormShow();
        enter(w.Edit1, u"r001"_qs);
        QCOMPARE(w.Edit2->text(), u"张三"_qs);
        w.Edit5->setText(u"12"_qs);
        w.BitBtn1->click();
        // Typed with a name by hand and no look-up: stored as typed.
        w.FormShow();
        // setText() without Return means no look-up, so the number goes into the table in lower
        // case.
        w.Edit1->setText(u"r002"_qs);
        w.Edit2->setText(u"李四"_qs);
        w.Edit5->setText(u"3"_qs);
        w.BitBtn1->click();
        QCOMPARE(rec->texts(), (QStringList { u"操作成功！"_qs, u"操作成功！"_qs }));
        // The amounts 12 and 3 differ so that each fine can be found without relying on its
        // number.
        QCOMPARE(
            Db::scalar(db, u"SELECT \"读者编号\" FROM \"丢失罚款\" WHERE \"罚款金额\" = 12"_qs).toString(),
            u"R001"_qs);

        Tfrmfk list(db);
        list.FormShow();
        // The second fine was stored under r002 and is still found by R002, so the list's search
        // ignores case.
        for (const QString &number : { u"R001"_qs, u"R002"_qs }) {
            list.Edit1->setText(number);
            list.SpeedButton1->click();
            QCOMPARE(list.DBGridEh1->loadedRows(), 1);
            QCOMPARE(gridColumn(list.DBGridEh1, u"读者姓名"_qs),
                     QStringList { number == u"R001"_qs ? u"张三"_qs : u"李四"_qs });
        }
    }

    // ---- hand-outs -------------------------------------------------------

    void handOutQuantities_data()
    {
        // These rows combine with the engine rows, so each text is tried once for each engine.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        // Only blanks count as nothing entered and get the prompt, while the texts below get the
        // error message.
        QTest::newRow("empty") << u"  "_qs << u"请输入发放数量！"_qs;
        QTest::newRow("letters") << u"2a"_qs << u"发放数量输入错误！"_qs;
        QTest::newRow("fraction") << u"1.5"_qs << u"发放数量输入错误！"_qs;
        QTest::newRow("negative") << u"-2"_qs << u"发放数量输入错误！"_qs;
        QTest::newRow("zero") << u"0"_qs << u"发放数量输入错误！"_qs;
        QTest::newRow("whole") << u" 3 "_qs << QString();
    }
    void handOutQuantities()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        int n = 0;
        // An empty result means the text was accepted, and only then is n compared. The blanks
        // around 3 are ignored.
        QCOMPARE(HandOuts::quantityError(text, &n), refusal);
        if (refusal.isEmpty())
            QCOMPARE(n, 3);
    }

    void handOutChecksPendingLinesTogether()
    {
        MessagesRecorder::Scope rec;
        // Stock of 5 at a price of 12.5 for the first book and 3 for the second, so the sums below
        // are easy to follow.
        fixture::setBook(db, b1, u"馆内剩余"_qs, 5);
        fixture::setBook(db, b1, u"书籍价格"_qs, u"12.5"_qs);
        fixture::setBook(db, b2, u"馆内剩余"_qs, 3);
        TfrmBookFF w(db);
        w.FormShow();
        enter(w.Edit1, u"R001"_qs);
        QCOMPARE(w.Edit2->text(), u"张三"_qs);
        w.Edit3->setText(u"2"_qs);
        enter(w.Edit7, u"B001"_qs);
        w.Edit3->setText(u"3"_qs);
        enter(w.Edit7, u"B002"_qs);
        // The first line already takes the 3 copies of B002. A second line of 3 would need 6, so
        // it is refused, although the stock in the table is still 3 because nothing has been
        // saved.
        enter(w.Edit7, u"B002"_qs);
        QCOMPARE(rec->texts(), QStringList { u"此书馆内剩余数量小于发放数量！"_qs });
        QCOMPARE(w.lines().size(), 2);
        rec->clear();

        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"书籍发放成功！"_qs });
        // 5 less 2 leaves 3, and for B002 3 less 3 leaves 0. Stock changes only now, when the
        // lines are saved.
        QCOMPARE(fixture::bookValue(db, b1, u"馆内剩余"_qs).toInt(), 3);
        QCOMPARE(fixture::bookValue(db, b2, u"馆内剩余"_qs).toInt(), 0);
        // The value stored is quantity times price: 2 times 12.5 gives 25.
        QCOMPARE(Money::fromVariant(
                     Db::scalar(db, u"SELECT \"价值金额\" FROM \"书籍发放\" WHERE \"书籍编号\" = 'B001'"_qs))
                     .toString(),
                 u"25"_qs);
        QCOMPARE(Db::scalar(db, u"SELECT \"读者姓名\" FROM \"书籍发放\" WHERE \"书籍编号\" = 'B002'"_qs)
                     .toString(),
                 u"张三"_qs);
        QCOMPARE(w.ListView1->topLevelItemCount(), 0);

        // Stock taken meanwhile elsewhere refuses the whole commit.
        rec->clear();
        w.Edit3->setText(u"2"_qs);
        enter(w.Edit7, u"B001"_qs);
        w.Edit3->setText(u"1"_qs);
        enter(w.Edit7, u"B003"_qs);
        // The line for 2 copies was accepted while 3 were left. Lowering the stock to 1 makes it
        // impossible, so saving has to check the stock again.
        fixture::setBook(db, b1, u"馆内剩余"_qs, 1);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"此书馆内剩余数量小于发放数量！"_qs });
        QCOMPARE(fixture::rows(db, u"书籍发放"_qs), 2);
        // B003's own line was in order, but it is not handed out alone: its stock stays 1. Both
        // lines remain in the window for correction.
        QCOMPARE(fixture::bookValue(db, b3, u"馆内剩余"_qs).toInt(), 1);
        QCOMPARE(w.lines().size(), 2);

        // The list deletes a row and leaves the stock.
        TfrmBookFFman list(db);
        list.setManageMode(false);
        // isHidden() tells about the button itself. isVisible() would be false here in either
        // mode, because the window has not been shown.
        QVERIFY(list.ToolButton3->isHidden());
        list.setManageMode(true);
        list.FormShow();
        QCOMPARE(gridColumn(list.DBGridEh1, u"书籍编号"_qs), (QStringList { u"B001"_qs, u"B002"_qs }));
        // Part of a name is enough: 张 finds both rows of 张三.
        list.Edit2->setText(u"张"_qs);
        list.SpeedButton2Click();
        QCOMPARE(list.DBGridEh1->loadedRows(), 2);
        list.DBGridEh1->setCurrentRow(0);
        list.ToolButton3Click();
        QCOMPARE(fixture::rows(db, u"书籍发放"_qs), 1);
        // The deleted row had handed out 2 copies of B001. If deleting it returned them, the stock
        // would be 3 and not 1.
        QCOMPARE(fixture::bookValue(db, b1, u"馆内剩余"_qs).toInt(), 1);

        // Managing edits the reader's name and the day in place; the quantity
        // stays as handed out, and a day that is not a date keeps the row.
        rec->clear();
        QAbstractItemModel *m = list.DBGridEh1->model();
        // Gives the first row's cell for a field. A field without a column gives an invalid index.
        auto cell = [&](const QString &field) {
            for (int c = 0; c < m->columnCount(); ++c) {
                if (list.DBGridEh1->queryModel()->column(c).field == field)
                    return m->index(0, c);
            }
            return QModelIndex();
        };
        QVERIFY(!(m->flags(cell(u"发放数量"_qs)) & Qt::ItemIsEditable));
        QVERIFY(m->setData(cell(u"读者姓名"_qs), u"张三丰"_qs));
        // February has no 30th. The grid accepts the text, and the check comes when the row is
        // posted.
        QVERIFY(m->setData(cell(u"发放日期"_qs), u"2026-02-30"_qs));
        QVERIFY(!list.rowEditor()->post());
        QCOMPARE(rec->texts(), QStringList { u"发放日期输入错误！"_qs });
        // The name was valid, yet it is not saved either: the row is written whole or not at all.
        // One row is left in the table, so the query needs no condition.
        QCOMPARE(Db::scalar(db, u"SELECT \"读者姓名\" FROM \"书籍发放\""_qs).toString(), u"张三"_qs);
        // Correcting the day is enough. The new name is still waiting in the editor, and both are
        // saved by the next post().
        QVERIFY(m->setData(cell(u"发放日期"_qs), u"2026-03-01"_qs));
        QVERIFY(list.rowEditor()->post());
        QCOMPARE(Db::scalar(db, u"SELECT \"读者姓名\" FROM \"书籍发放\""_qs).toString(), u"张三丰"_qs);
        QCOMPARE(Db::scalar(db, u"SELECT \"发放日期\" FROM \"书籍发放\""_qs).toDate(), QDate(2026, 3, 1));
        list.setManageMode(false);
        QVERIFY(!(m->flags(cell(u"读者姓名"_qs)) & Qt::ItemIsEditable));
    }

    void handOutReaderCheck()
    {
        MessagesRecorder::Scope rec;
        Db::exec(db, u"UPDATE \"读者资料\" SET \"读者状态\" = '挂失' WHERE \"读者编号\" = 'R002'"_qs);
        TfrmBookFF w(db);
        w.FormShow();
        enter(w.Edit1, u"R404"_qs);
        // An unknown number passes without a message at this point, while a card reported lost is
        // refused aloud and its holder's name is not filled in.
        QVERIFY(rec->entries.isEmpty());
        enter(w.Edit1, u"R002"_qs);
        QCOMPARE(rec->texts(), QStringList { u"该读者已经挂失！"_qs });
        QVERIFY(w.Edit2->text().isEmpty());
    }

    // ---- the delete key of the pending lists ------------------------------

    void deleteKeyRemovesOnlyTheSelectedLine()
    {
        MessagesRecorder::Scope rec;
        for (const QString &n : { u"Q001"_qs, u"Q002"_qs })
            fixture::addPeriodical(db, n, u"期刊"_qs + n);
        for (const QString &n : { u"YX01"_qs, u"YX02"_qs })
            fixture::addItem(db, u"音像制品"_qs, u"编号"_qs, n, u"名称"_qs, u"光盘"_qs + n);
        TfrmBookFF handOut(db);
        TfrmbookLend books(db);
        Tfrmqikanlend periodicals(db);
        TfrmYinXiangLend audioVisual(db);
        struct Desk
        {
            QDialog *window;
            QStringList numbers;
            // The hand-out window keeps lines() and the lending desks pendingIds(), so each entry
            // brings its own way of counting.
            std::function<qsizetype()> pending;
        };
        const QList<Desk> desks {
            { &handOut, { u"B001"_qs, u"B002"_qs }, [&] { return handOut.lines().size(); } },
            { &books, { u"B001"_qs, u"B002"_qs }, [&] { return books.pendingIds().size(); } },
            { &periodicals, { u"Q001"_qs, u"Q002"_qs }, [&] { return periodicals.pendingIds().size(); } },
            { &audioVisual, { u"YX01"_qs, u"YX02"_qs }, [&] { return audioVisual.pendingIds().size(); } },
        };
        for (const Desk &d : desks) {
            const QString name = d.window->objectName();
            d.window->show();
            // Keyboard focus works only in an active window, and the Tab step below depends on it.
            QVERIFY2(QTest::qWaitForWindowActive(d.window), qPrintable(name));
            enter(d.window->findChild<QLineEdit *>(u"Edit1"_qs), u"R001"_qs);
            // Only the hand-out window needs a quantity before a book can be entered.
            if (d.window == &handOut)
                handOut.Edit3->setText(u"1"_qs);
            for (const QString &n : d.numbers)
                enter(d.window->findChild<QLineEdit *>(u"Edit7"_qs), n);
            QCOMPARE(rec->texts(), QStringList());
            auto *list = d.window->findChild<QTreeWidget *>(u"ListView1"_qs);
            QCOMPARE(list->topLevelItemCount(), 2);

            // Tab into the list makes its first line current, not selected.
            list->clearSelection();
            list->setFocus(Qt::TabFocusReason);
            QVERIFY2(list->currentItem() && list->selectedItems().isEmpty(), qPrintable(name));
            // The first line is current but not selected, so the key must remove nothing, neither
            // from the list nor from the lines held behind it.
            QTest::keyClick(list, Qt::Key_F6);
            QCOMPARE(fixture::column(list, 0), d.numbers);
            QCOMPARE(d.pending(), 2);

            // Selecting the second line does not make it current. That it goes and the first stays
            // shows that the selection decides.
            list->topLevelItem(1)->setSelected(true);
            QTest::keyClick(list, Qt::Key_F6);
            QCOMPARE(fixture::column(list, 0), QStringList { d.numbers.first() });
            // The desk's own record has to shrink with the list, or the removed item would still
            // be saved later.
            QCOMPARE(d.pending(), 1);
            d.window->hide();
        }
    }

    // ---- renewals --------------------------------------------------------

    void renewalDeskRenewsWhatHasRenewalsLeft()
    {
        MessagesRecorder::Scope rec;
        // The first loan has used 2 of its 2 renewals, the second 1 of 2, so only b2 can still be
        // renewed.
        lendWithRenewals(db, u"书籍借阅清单"_qs, u"书籍索引"_qs, u"R001"_qs, b1, 2, 2);
        lendWithRenewals(db, u"书籍借阅清单"_qs, u"书籍索引"_qs, u"R001"_qs, b2, 2, 1);
        Tfrmbookxulend w(db);
        w.show();
        QVERIFY(!w.isModal());
        QCOMPARE(w.windowTitle(), u"书籍续借"_qs);
        // The shortcut is sent to the window itself, and without a reader it stops at the first
        // check.
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号！"_qs });
        rec->clear();

        enter(w.Edit1, u"R001"_qs);
        // The 14 days are the renewal period of the reader's type, not its lending period of 30.
        QCOMPARE(w.Edit7->text(), u"14"_qs);
        QCOMPARE(w.Edit12->text(), u"2"_qs);
        QCOMPARE(w.Edit10->text(), u"2"_qs);
        QCOMPARE(w.ListView1->topLevelItemCount(), 2);
        QCOMPARE(w.ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // Column 8 holds the renewals allowed and column 9 those already used.
        QCOMPARE(w.ListView1->topLevelItem(0)->text(8), u"2"_qs);
        QCOMPARE(w.ListView1->topLevelItem(0)->text(9), u"2"_qs);

        // The used-up loan alone is refused and loses its tick.
        w.setTicked(0, true);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"请选中要续借的书籍！达到续借次数的书籍将不能续借！"_qs });
        QCOMPARE(w.ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
        rec->clear();

        // Ticks loans for the user. Of the two listed, only b2 changes when the renewal is saved.
        w.BitBtn2Click();
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"书籍续借成功！"_qs });
        QVERIFY(w.Edit1->text().isEmpty());
        const QString byBook = u"SELECT %1 FROM \"书籍借阅清单\" WHERE \"书籍索引\" = ?"_qs;
        // Fourteen days are counted from today, 15 March, which gives 29 March. Counting from the
        // old due date of 4 April would have given 18 April.
        QCOMPARE(dateOf(Db::scalar(db, byBook.arg(u"\"应还日期\""_qs), { b2 })), QDate(2024, 3, 29));
        // The loan date moves to the day of the renewal as well.
        QCOMPARE(dateOf(Db::scalar(db, byBook.arg(u"\"借阅日期\""_qs), { b2 })), kToday);
        QCOMPARE(Db::scalar(db, byBook.arg(u"\"已经续借\""_qs), { b2 }).toInt(), 2);
        // b1 keeps its count and its old due date, so the used-up loan was left out and not
        // renewed along with b2.
        QCOMPARE(Db::scalar(db, byBook.arg(u"\"已经续借\""_qs), { b1 }).toInt(), 2);
        QCOMPARE(dateOf(Db::scalar(db, byBook.arg(u"\"应还日期\""_qs), { b1 })), kToday.addDays(20));
    }

    void renewalEdges()
    {
        MessagesRecorder::Scope rec;
        // A type that is missing gives 1000 days; a loan stored without
        // counts can be renewed once.
        Db::exec(db,
                 u"INSERT INTO \"书籍借阅清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\", \"应还日期\") "
                 "VALUES ('R003', ?, ?, ?)"_qs,
                 { b3, Dialect::of(db).dateValue(kToday), Dialect::of(db).dateValue(kToday) });
        // The insert left these columns to their defaults, so they are set to NULL here to get a
        // loan without counts.
        Db::exec(db, u"UPDATE \"书籍借阅清单\" SET \"允许续借\" = NULL, \"已经续借\" = NULL"_qs);
        Tfrmbookxulend w(db);
        w.FormShow();
        enter(w.Edit1, u"R003"_qs);
        QCOMPARE(w.Edit7->text(), u"1000"_qs);
        // Missing counts are read as one renewal allowed and none used.
        QCOMPARE(w.ListView1->topLevelItem(0)->text(8), u"1"_qs);
        QCOMPARE(w.ListView1->topLevelItem(0)->text(9), u"0"_qs);
        w.BitBtn2Click();
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"书籍续借成功！"_qs });
        QCOMPARE(dateOf(loanValue(db, u"书籍借阅清单"_qs, u"应还日期"_qs, u"R003"_qs)), kToday.addDays(1000));
        rec->clear();
        enter(w.Edit1, u"R003"_qs);
        w.BitBtn2Click();
        w.BitBtn1Click();
        // That single renewal is now used up, so the same steps are refused the second time.
        QCOMPARE(rec->texts(), QStringList { u"请选中要续借的书籍！达到续借次数的书籍将不能续借！"_qs });

        // A reader without loans: nothing at the check, the desk's words at renewal.
        rec->clear();
        enter(w.Edit1, u"R002"_qs);
        QVERIFY(rec->entries.isEmpty());
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"该读者没有续借图书信息！"_qs });

        // The periodical desk, with its own rules and texts.
        rec->clear();
        const qint64 p1 = fixture::addPeriodical(db, u"Q001"_qs, u"读者"_qs);
        lendWithRenewals(db, u"期刊借阅清单"_qs, u"期刊索引"_qs, u"R001"_qs, p1, 1, 0);
        Tfrmqikanxulend q(db);
        q.FormShow();
        enter(q.Edit1, u"R001"_qs);
        // The 2 and the 7 are the periodical rules set in init(), not the book rules of the same
        // reader type.
        QCOMPARE(q.Edit5->text(), u"2"_qs);
        QCOMPARE(q.Edit7->text(), u"7"_qs);
        QCOMPARE(q.ListView1->topLevelItem(0)->text(1), u"读者"_qs);
        q.BitBtn2Click();
        q.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"期刊续借成功！"_qs });
        QCOMPARE(dateOf(loanValue(db, u"期刊借阅清单"_qs, u"应还日期"_qs, u"R001"_qs)), kToday.addDays(7));
    }

    void renewalOfALoanGoneMeanwhileWritesNothing()
    {
        lendWithRenewals(db, u"书籍借阅清单"_qs, u"书籍索引"_qs, u"R001"_qs, b1, 2, 0);
        lendWithRenewals(db, u"书籍借阅清单"_qs, u"书籍索引"_qs, u"R001"_qs, b2, 2, 0);
        const QList<RenewalRow> rows = Renewals::loansOf(db, LoanKind::Book, u"R001"_qs);
        QCOMPARE(rows.size(), 2);
        // Done after the list was read, so the second serial in it no longer has a loan.
        Db::exec(db, u"DELETE FROM \"书籍借阅清单\" WHERE \"序号\" = ?"_qs, { rows.at(1).serial });
        RenewalCommit c;
        c.readerNo = u"R001"_qs;
        c.today = kToday;
        c.renewDays = 14;
        c.serials = { rows.at(0).serial, rows.at(1).serial };
        QVERIFY_THROWS_EXCEPTION(DeskRefusal, Renewals::commit(db, c));
        // The first loan was still there and had renewals left, but its count stays 0: one missing
        // loan calls off the whole renewal.
        QCOMPARE(loanValue(db, u"书籍借阅清单"_qs, u"已经续借"_qs, u"R001"_qs).toInt(), 0);
        // Another reader's number renews nothing either.
        c.readerNo = u"R002"_qs;
        c.serials = { rows.at(0).serial };
        // The serial exists but belongs to R001, so the commit matches on the reader as well as
        // the serial.
        QVERIFY_THROWS_EXCEPTION(DeskRefusal, Renewals::commit(db, c));
    }

    void twoDesksCannotRenewPastTheCount()
    {
        if (t->engine() != TestDb::Engine::PostgreSQL)
            QSKIP("needs two server connections");
        // One renewal is left, 1 used of 2, and both desks will try to take it.
        lendWithRenewals(db, u"书籍借阅清单"_qs, u"书籍索引"_qs, u"R001"_qs, b1, 2, 1);
        const qint64 serial = Renewals::loansOf(db, LoanKind::Book, u"R001"_qs).first().serial;
        RenewalCommit c;
        c.readerNo = u"R001"_qs;
        c.today = kToday;
        c.renewDays = 14;
        c.serials = { serial };

        // Desk A renews inside its transaction; desk B, which listed the
        // same loan with one renewal left, waits for A and then finds none.
        std::optional<Db::Transaction> a;
        // Held in an optional so the transaction can be ended at a chosen point, before the thread
        // is joined.
        a.emplace(db);
        // The update locks the loan's row until the commit, and desk B has to wait there.
        Db::exec(db, u"UPDATE \"书籍借阅清单\" SET \"已经续借\" = \"已经续借\" + 1 WHERE \"序号\" = ?"_qs,
                 { serial });
        QString outcome;
        const QString database = t->databaseName();
        std::thread deskB([&] {
            {
                // Desk B needs a connection of its own: Qt ties a connection to the thread that
                // created it, and a shared one would be part of A's transaction.
                QSqlDatabase other = TestDb::openPg(u"deskB"_qs, database);
                try {
                    Renewals::commit(other, c);
                    outcome = u"renewed"_qs;
                } catch (const DeskRefusal &r) {
                    outcome = r.message();
                } catch (const DbError &e) {
                    outcome = e.message();
                }
                other.close();
            }
            // Comes after the inner block, when the handle to this connection no longer exists.
            QSqlDatabase::removeDatabase(u"deskB"_qs);
        });
        // A commits only once B is seen waiting, so B really started while the renewal was still
        // open. The result is checked after join(), because a failed check returns at once and the
        // thread must not be running then.
        const bool waited = Waits::untilBlocked(db);
        a->commit();
        a.reset();
        deskB.join();
        QVERIFY(waited);
        // B finds 2 of 2 used after the wait and gets the usual refusal. Had it relied on the
        // count it listed earlier, the total below would be 3.
        QCOMPARE(outcome, u"请选中要续借的书籍！达到续借次数的书籍将不能续借！"_qs);
        QCOMPARE(loanValue(db, u"书籍借阅清单"_qs, u"已经续借"_qs, u"R001"_qs).toInt(), 2);
    }
};

// Provides main() with a QApplication for the windows. The moc file follows because the class is
// declared in this source file.
QTEST_MAIN(TestCards)
#include "tst_cards.moc"
