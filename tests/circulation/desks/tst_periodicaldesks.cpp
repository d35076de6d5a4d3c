/*
 * Drives the periodical lending and return windows against a test database and checks what they
 * show, say and store. Before a test, init seeds one reader type, readers, four periodicals and a
 * book sharing a periodical's number, and resets the shared login state. The tests type into the
 * windows' fields, press F5 or call the click handlers, then compare the list columns and recorded
 * messages with fixed values and read the tables back through SQL. The last data-driven test runs
 * the same steps on the book return window too, so that both kinds are held to one charging rule.
 */
#include <QtTest>

#include "DeskFixture.h"
#include "FakeDeskPickers.h"
#include "DeskKeys.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"
#include "circulation/desks/DeskBookPickers.h"
#include "circulation/desks/booklendokDlg.h"
#include "circulation/desks/qikanlendDlg.h"
#include "circulation/desks/qikanreturnDlg.h"
#include "circulation/loans/Renewals.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/readers/ReaderRow.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace circulation;
using fixture::column;
using fixture::enter;

namespace {

// Due dates, overdue days and rents below are worked from this day. 2024 is a leap year, so a loan
// of 29 February due on 5 March runs five days, not four.
const QDate kToday(2024, 3, 15);

// Reads one column of a periodical's row. An identifier cannot be bound as a query parameter, so
// the column name is quoted and spliced into the text, while the id is bound.
QVariant periodicalValue(const QSqlDatabase &db, qint64 id, const QString &column)
{
    return Db::scalar(
        db, QStringLiteral("SELECT %1 FROM \"期刊资料\" WHERE \"ID\" = ?").arg(Dialect::quote(column)),
        { id });
}

} // namespace

// The periodical lending and return desks: the book desks' steps on the
// periodical tables, rules and words.
class TestPeriodicalDesks : public QObject, DeskTestState
{
    Q_OBJECT

    qint64 q1 = 0, q2 = 0, q3 = 0, q4 = 0;

private slots:
    // Rows added here are global test data: Qt Test runs the test functions once per row, and a
    // function with its own data table runs once per combination of the two.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        // Must come first, because the inserts below write through db.
        begin(kToday);
        // Books and periodicals have their own rules in one type row.
        fixture::insertRow(db, u"读者类型"_qs,
                           { { u"类型名称"_qs, u"学生"_qs },
                             { u"书籍借出册数"_qs, 9 },
                             { u"书籍借出天数"_qs, 60 },
                             { u"杂志借出册数"_qs, 2 },
                             { u"杂志借出天数"_qs, 7 },
                             { u"期刊续借次数"_qs, 1 },
                             { u"期刊每日租金"_qs, u"0.2"_qs },
                             { u"期刊超期罚款"_qs, u"0.5"_qs },
                             { u"书籍超期罚款"_qs, u"9"_qs },
                             { u"无限制"_qs, u"否"_qs } });
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, { { u"读者类型"_qs, u"学生"_qs } });
        // No row of 读者类型 has this name, so the lookup of this reader's rules finds nothing;
        // readerWithoutTypeGetsNoLimits depends on that.
        fixture::addReader(db, u"R003"_qs, u"王五"_qs, { { u"读者类型"_qs, u"无此类型"_qs } });
        // The ids are taken afresh for each test, since the rows are inserted again. Tests use
        // them for SQL and pendingIds, and the Q numbers for typing.
        q1 = fixture::addPeriodical(db, u"Q001"_qs, u"读者"_qs);
        q2 = fixture::addPeriodical(db, u"Q002"_qs, u"收获"_qs);
        q3 = fixture::addPeriodical(db, u"Q003"_qs, u"收获"_qs); // the same name as Q002
        q4 = fixture::addPeriodical(db, u"Q004"_qs, u"已借的期刊"_qs);
        // Only Q002 gets a category and a price. Q003 shares its name but has neither, so the list
        // columns also show which of the two was picked.
        Db::exec(db,
                 u"UPDATE \"期刊资料\" SET \"标准ISSN\" = '1000-1999', \"分类名称\" = '文学', "
                 "\"期刊价格\" = 8.5 WHERE \"ID\" = ?"_qs,
                 { q2 });
        // A book with the same number must never be taken for the periodical.
        fixture::addBook(db, u"Q001"_qs, u"同号的书"_qs);

        // LoginState is a singleton that outlives a single test. Setting its fields here keeps a
        // test that changes one, as readerWithoutTypeGetsNoLimits does with OneToOne, from
        // affecting the next.
        LoginState &s = LoginState::instance();
        s.OperatorName = u"王老师"_qs;
        s.OneToOne = 1;
        s.ReturnMode = 1;
        WindowRegistry &r = WindowRegistry::instance();
        // The factory captures its own copy of the connection handle rather than this, and builds
        // a new window at each call.
        const QSqlDatabase given = db;
        r.addWindow(u"frmReaderCz"_qs, [given] { return new TfrmReaderCz(given); });
    }
    void cleanup() { end(); }

    void lendingDeskLendsPeriodicals()
    {
        MessagesRecorder::Scope rec;
        // One periodical loan and one book loan: the desk must count the first against the quota
        // of 2 and ignore the second.
        fixture::lend(db, true, u"R001"_qs, q4, kToday.addDays(-2));
        fixture::lendBook(db, u"R001"_qs, fixture::addBook(db, u"B1"_qs, u"书"_qs), kToday,
                          kToday.addDays(9));
        Tfrmqikanlend w(db);
        w.show();
        QCOMPARE(w.objectName(), u"frmqikanlend"_qs);
        QCOMPARE(w.windowTitle(), u"期刊借阅"_qs);
        QCOMPARE(w.ListView1->columnCount(), 7);
        QCOMPARE(w.ListView1->headerItem()->text(0), u"期刊编号"_qs);
        // Its buttons carry the periodical desk's names.
        QCOMPARE(w.findChild<QToolButton *>(u"SpeedButton8"_qs), w.SpeedButton5);
        // Object names and member names are crossed: the object called SpeedButton5 is the member
        // SpeedButton9, not the member SpeedButton5. Code that looks buttons up by name must not
        // assume the two agree.
        QCOMPARE(w.findChild<QToolButton *>(u"SpeedButton5"_qs), w.SpeedButton9);

        enter(w.Edit1, u"R001"_qs);
        QVERIFY(rec->entries.isEmpty());
        // Quota, days and renewals come from the periodical columns of the type row. Reading the
        // book columns by mistake would give 9 and 60 here.
        QCOMPARE(w.Edit5->text(), u"2"_qs);
        QCOMPARE(w.Edit6->text(), u"7"_qs);
        QCOMPARE(w.Edit12->text(), u"1"_qs);
        QCOMPARE(w.Edit10->text(), u"1"_qs); // periodical loans only

        // Marks Q004 as out, which the last case of the table needs for its refusal.
        Db::exec(db, u"UPDATE \"期刊资料\" SET \"在馆状态\" = '借出' WHERE \"ID\" = ?"_qs, { q4 });
        // Empty fields and misses are said in the desk's words.
        const struct
        {
            QLineEdit *edit;
            QString text;
            QString message;
        } misses[] = { { w.Edit7, u"  "_qs, u"请输入期刊编号！"_qs },
                       { w.Edit8, QString(), u"请输入期刊名称！"_qs },
                       { w.Edit9, QString(), u"请输入ISSN！"_qs },
                       { w.Edit7, u"Q999"_qs, u"没有找到该期刊编号！"_qs },
                       { w.Edit8, u"收"_qs, u"没有找到该期刊！"_qs },
                       { w.Edit9, u"1000"_qs, u"没有找到该期刊！"_qs },
                       { w.Edit7, u"Q004"_qs, u"此期刊不在馆内！"_qs } };
        // Blanks alone count as empty. 收 and 1000 are only the beginnings of 收获 and 1000-1999, so
        // a name or ISSN has to match whole. Clearing the recorder first means each comparison
        // sees one case's message alone.
        for (const auto &m : misses) {
            rec->clear();
            enter(m.edit, m.text);
            QCOMPARE(rec->texts(), QStringList { m.message });
        }
        rec->clear();

        // Two periodicals named alike: the first is taken, no picker opens,
        // and the name stays selected for the next scan.
        enter(w.Edit8, u"收获"_qs);
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(pickers->choosers, 0);
        QCOMPARE(w.pendingIds(), QList<qint64> { q2 });
        QCOMPARE(w.Edit8->selectedText(), u"收获"_qs);
        QCOMPARE(column(w.ListView1, 2), QStringList { u"文学"_qs });
        QCOMPARE(column(w.ListView1, 3), QStringList { u"8.5"_qs });
        // Today plus the type's 7 periodical days: 15 March becomes 22 March.
        QCOMPARE(column(w.ListView1, 5), QStringList { u"2024-03-22"_qs });
        // Saves a picture only when the variable is set, to the directory it holds. The test comes
        // first in the condition, so ordinary runs don't wait for the window to be exposed.
        if (qEnvironmentVariableIsSet("TSG_KEEP_RENDERS") && QTest::qWaitForWindowExposed(&w))
            w.grab().save(qEnvironmentVariable("TSG_KEEP_RENDERS") + u"/qikanlend.png"_qs);
        // This ISSN is that of Q002, which is already pending, yet the quota message is the only
        // one given.
        enter(w.Edit9, u"1000-1999"_qs);
        QCOMPARE(rec->texts(), QStringList { u"借阅数量已经到达可借数量！"_qs }); // 1 lent + 1 pending of 2
        rec->clear();

        // The fake picker answers with Q003, which is in the library, so only the quota can stop
        // it. The kinds are compared by address, so the desk has to pass on the very object that
        // periodicals() returns.
        pickers->number = u"Q003"_qs;
        w.SpeedButton9Click();
        QVERIFY(pickers->askedFor == &ItemKind::periodicals());
        QCOMPARE(w.pendingIds(), QList<qint64> { q2 });
        QCOMPARE(rec->texts(), QStringList { u"借阅数量已经到达可借数量！"_qs });
        rec->clear();

        w.BitBtn2Click(); // nothing selected: nothing removed
        QCOMPARE(w.pendingIds(), QList<qint64> { q2 });
        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"期刊借阅成功！"_qs });
        // The loan row stores the type's 期刊续借次数, 1, as its own renewal allowance.
        QCOMPARE(
            Db::scalar(db, u"SELECT \"允许续借\" FROM \"期刊借阅清单\" WHERE \"期刊索引\" = ?"_qs, { q2 })
                .toInt(),
            1);
        QCOMPARE(Db::scalar(db, u"SELECT \"操作员\" FROM \"期刊借阅清单\" WHERE \"期刊索引\" = ?"_qs, { q2 })
                     .toString(),
                 u"王老师"_qs);
        QCOMPARE(periodicalValue(db, q2, u"在馆状态"_qs).toString(), u"借出"_qs);
        QCOMPARE(periodicalValue(db, q2, u"借出次数"_qs).toInt(), 1);
        QCOMPARE(fixture::readerLendings(db, u"R001"_qs), 1);
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 1); // the book loans untouched
        QVERIFY(w.Edit1->text().isEmpty());
    }

    // A quota or not-in-library refusal of an add by name or ISSN goes back
    // to the number field, emptied or selected, for the next scan.
    void refusalsGoBackToTheNumberField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("quota");
        // Both fields meet both refusals, giving four rows. The strings are object names, which
        // the test resolves with findChild.
        for (const char *f : { "Edit8", "Edit9" }) {
            QTest::addRow("%s, quota", f) << QString::fromLatin1(f) << true;
            QTest::addRow("%s, not in the library", f) << QString::fromLatin1(f) << false;
        }
    }
    void refusalsGoBackToTheNumberField()
    {
        QFETCH(QString, field);
        QFETCH(bool, quota);
        MessagesRecorder::Scope rec;
        // Q004 is out and gets an ISSN, so the name route and the ISSN route lead to the same
        // refused periodical.
        Db::exec(
            db,
            u"UPDATE \"期刊资料\" SET \"在馆状态\" = '借出', \"标准ISSN\" = '2000-0004' WHERE \"ID\" = ?"_qs,
            { q4 });
        Tfrmqikanlend w(db);
        w.show();
        // hasFocus is true only in an active window, so the focus check below would fail without
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        enter(w.Edit1, u"R001"_qs);
        if (quota) {
            // R001 has no loans in this test, so two pending periodicals fill the quota of 2. Q004
            // is then both over the quota and out of the library, and the quota message is the one
            // expected.
            enter(w.Edit7, u"Q001"_qs);
            enter(w.Edit7, u"Q002"_qs);
            QCOMPARE(w.pendingIds(), (QList<qint64> { q1, q2 }));
        } else {
            // Text left in the number field shows the difference between the two outcomes: a quota
            // refusal empties the field, a not-in-library refusal keeps the text and selects it.
            w.Edit7->setText(u"Q001"_qs);
        }
        auto *used = w.findChild<QLineEdit *>(field);
        const QString text = field == u"Edit8"_qs ? u"已借的期刊"_qs : u"2000-0004"_qs;
        enter(used, text);
        QCOMPARE(rec->texts(),
                 QStringList { quota ? u"借阅数量已经到达可借数量！"_qs : u"此期刊不在馆内！"_qs });
        QVERIFY(w.Edit7->hasFocus());
        if (quota)
            QVERIFY(w.Edit7->text().isEmpty());
        else
            QCOMPARE(w.Edit7->selectedText(), u"Q001"_qs);
        QCOMPARE(used->text(), text);
    }

    void readerWithoutTypeGetsNoLimits()
    {
        MessagesRecorder::Scope rec;
        // With OneToOne at 0 the desk goes by the count in 馆内剩余 instead of the status in 在馆状态.
        // Q001, set to zero copies left, is therefore refused although its status was not changed.
        LoginState::instance().OneToOne = 0;
        Db::exec(db, u"UPDATE \"期刊资料\" SET \"馆内剩余\" = 0 WHERE \"ID\" = ?"_qs, { q1 });
        fixture::lend(db, true, u"R003"_qs, q4, kToday);
        Tfrmqikanlend w(db);
        w.FormShow();
        enter(w.Edit1, u"R003"_qs);
        // A reader whose type is not found gets 1000 for both the quota and the days, instead of
        // an empty field or zero.
        QCOMPARE(w.Edit5->text(), u"1000"_qs);
        QCOMPARE(w.Edit6->text(), u"1000"_qs);
        QCOMPARE(w.Edit10->text(), u"1"_qs);
        enter(w.Edit7, u"Q001"_qs);
        QCOMPARE(rec->texts(), QStringList { u"此期刊馆内剩余不足！"_qs });
        rec->clear();
        enter(w.Edit7, u"Q002"_qs);
        enter(w.Edit7, u"Q003"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"期刊借阅成功！"_qs });
        // In this mode lending brings the remaining count down to 0 and leaves the status at 在馆.
        QCOMPARE(periodicalValue(db, q2, u"馆内剩余"_qs).toInt(), 0);
        QCOMPARE(periodicalValue(db, q3, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(fixture::readerLendings(db, u"R003"_qs), 1); // once for the two
    }

    void returnDeskTakesPeriodicalsBack()
    {
        MessagesRecorder::Scope rec;
        fixture::addReader(db, u"R005"_qs, u"孙八"_qs,
                           { { u"读者类型"_qs, u"学生"_qs }, { u"押金金额"_qs, 50 } });
        Db::exec(db, u"UPDATE \"期刊资料\" SET \"在馆状态\" = '借出' WHERE \"ID\" IN (?, ?)"_qs, { q1, q2 });
        // Q001 ten days overdue, Q002 due in a week.
        fixture::insertRow(db, u"期刊借阅清单"_qs,
                           { { u"读者索引"_qs, u"R005"_qs },
                             { u"期刊索引"_qs, q1 },
                             { u"借阅日期"_qs, QDate(2024, 2, 29) },
                             { u"应还日期"_qs, QDate(2024, 3, 5) } });
        // Lent on 21 February and due 30 days later, on 22 March.
        fixture::lend(db, true, u"R005"_qs, q2, kToday.addDays(-23));
        Tfrmqikanreturn w(db);
        w.show();
        QCOMPARE(w.objectName(), u"frmqikanreturn"_qs);
        QCOMPARE(w.windowTitle(), u"期刊归还"_qs);

        // Neither a periodical that is not lent nor an unknown number is lent.
        for (const QString &number : { u"Q003"_qs, u"X999"_qs }) {
            rec->clear();
            enter(w.Edit7, number);
            QCOMPARE(rec->texts(), QStringList { u"此期刊还没有借出！"_qs });
        }
        rec->clear();

        // A lower-case number finds Q001, and that one number brings up its borrower with all of
        // the borrower's periodical loans, Q002 included.
        enter(w.Edit7, u"q001"_qs);
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(w.Edit1->text(), u"R005"_qs);
        QCOMPARE(column(w.ListView1, 0), (QStringList { u"Q001"_qs, u"Q002"_qs }));
        QCOMPARE(column(w.ListView1, 1), (QStringList { u"读者"_qs, u"收获"_qs }));
        // The type's periodical rates: rent 0.2 a day up to the due date, 0.5
        // for each of the 10 days overdue.
        QCOMPARE(column(w.ListView1, 8), (QStringList { u"1"_qs, u"4.6"_qs }));
        // Q001's rent is 5 days at 0.2, which is 1; Q002's is the 23 days so far at 0.2, which is
        // 4.6. Only Q001 is overdue, 10 days at 0.5, so its fine is 5.
        QCOMPARE(column(w.ListView1, 10), (QStringList { u"5"_qs, u"0"_qs }));
        // Rents and fines of the checked rows together: 1 + 4.6 + 5 + 0.
        QCOMPARE(w.Label15->text(), u"10.6"_qs);
        if (qEnvironmentVariableIsSet("TSG_KEEP_RENDERS") && QTest::qWaitForWindowExposed(&w))
            w.grab().save(qEnvironmentVariable("TSG_KEEP_RENDERS") + u"/qikanreturn.png"_qs);

        // Leaves only Q001 checked, so the amount due falls to 1 + 5 = 6, and the return below
        // must leave Q002 on loan.
        w.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        bool preset = false;
        // Has to be registered before the click, because the modal dialog blocks until it is
        // closed. The findings leave the callback through preset, which also stays false if the
        // dialog never opens.
        ModalDriver::onNext<TfrmReaderCz>([&](TfrmReaderCz *d) {
            preset = d->Edit4->text() == u"6"_qs && d->memo1->toPlainText() == u"期刊租金罚款"_qs;
            d->BitBtn1Click();
        });
        w.SpeedButton2Click();
        QVERIFY(preset);
        QCOMPARE(Db::scalar(db, u"SELECT \"备注\" FROM \"读者充押金\""_qs).toString(), u"期刊租金罚款"_qs);
        rec->clear();

        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"期刊归还成功！"_qs });
        QCOMPARE(fixture::rows(db, u"期刊归还清单"_qs), 1);
        QCOMPARE(Db::scalar(db, u"SELECT \"期刊索引\" FROM \"期刊归还清单\""_qs).toLongLong(), q1);
        QCOMPARE(Money::fromVariant(Db::scalar(db, u"SELECT \"罚款金额\" FROM \"期刊归还清单\""_qs)),
                 Money::yuan(5));
        // Q002's loan is the one left in the table.
        QCOMPARE(Db::scalar(db, u"SELECT \"期刊索引\" FROM \"期刊借阅清单\""_qs).toLongLong(), q2);
        QCOMPARE(periodicalValue(db, q1, u"在馆状态"_qs).toString(), u"在馆"_qs);
        QCOMPARE(periodicalValue(db, q2, u"在馆状态"_qs).toString(), u"借出"_qs);
    }

    // The return desk lists an overdue loan, a renewal desk at another
    // workstation renews it, and the return then charges from the renewal
    // (lent today), not from the dates it listed. Books and periodicals alike.
    void returnAfterARenewalElsewhereChargesFromTheRenewal_data()
    {
        QTest::addColumn<bool>("periodical");
        QTest::addColumn<QStringList>("listed"); // rent, overdue days and fine as listed
        QTest::addColumn<QString>("rent"); // for the one day since the renewal
        // Lent 40 days ago for 30 days: rent 30 × 0.5 = 15, fine 10 × 9 = 90.
        QTest::newRow("books") << false << QStringList { u"15"_qs, u"10"_qs, u"90"_qs } << u"0.5"_qs;
        // The same dates at the periodical rates: rent 30 × 0.2 = 6, fine 10 × 0.5 = 5.
        QTest::newRow("periodicals") << true << QStringList { u"6"_qs, u"10"_qs, u"5"_qs } << u"0.2"_qs;
    }
    void returnAfterARenewalElsewhereChargesFromTheRenewal()
    {
        QFETCH(bool, periodical);
        QFETCH(QStringList, listed);
        QFETCH(QString, rent);
        MessagesRecorder::Scope rec;
        // The type row from init sets no book rent, and the books case needs one.
        Db::exec(db, u"UPDATE \"读者类型\" SET \"书籍每日租金\" = '0.5'"_qs);
        const qint64 item = periodical ? q1 : fixture::addBook(db, u"B001"_qs, u"红楼梦"_qs);
        const QString items = periodical ? u"\"期刊资料\""_qs : u"\"书籍资料\""_qs;
        const QString loans = periodical ? u"\"期刊借阅清单\""_qs : u"\"书籍借阅清单\""_qs;
        const QString returns = periodical ? u"\"期刊归还清单\""_qs : u"\"书籍归还清单\""_qs;
        Db::exec(db, u"UPDATE "_qs + items + u" SET \"在馆状态\" = '借出' WHERE \"ID\" = ?"_qs, { item });
        fixture::lend(db, periodical, u"R001"_qs, item, kToday.addDays(-40)); // due ten days ago
        // The periodical window derives from the book window, so one pointer type serves both
        // cases.
        std::unique_ptr<Tfrmbookreturn> w;
        if (periodical)
            w = std::make_unique<Tfrmqikanreturn>(db);
        else
            w = std::make_unique<Tfrmbookreturn>(db);
        w->show();
        enter(w->Edit1, u"R001"_qs);
        const QTreeWidgetItem *row = w->ListView1->topLevelItem(0);
        QVERIFY(row);
        QCOMPARE((QStringList { row->text(8), row->text(9), row->text(10) }), listed);
        {
            // A second connection to the same database plays the other workstation. The inner
            // block ends the life of this handle before removeDatabase is called; Qt warns that a
            // connection is still in use if a handle to it remains.
            QSqlDatabase other
                = TestDb::openAnother(TestDb::currentEngine(), t->databaseName(), u"renewal desk"_qs);
            RenewalCommit r;
            r.kind = periodical ? LoanKind::Periodical : LoanKind::Book;
            r.readerNo = u"R001"_qs;
            r.today = kToday;
            r.renewDays = 30;
            // There is a single loan in the table, so its serial can be read without a condition.
            r.serials = { Db::scalar(other, u"SELECT \"序号\" FROM "_qs + loans).toLongLong() };
            Renewals::commit(other, r);
        }
        QSqlDatabase::removeDatabase(u"renewal desk"_qs);
        rec->clear();
        // The desk is not reloaded after the renewal, so it still lists the old dates when F5 is
        // pressed.
        QTest::keyClick(w->Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { periodical ? u"期刊归还成功！"_qs : u"书籍归还成功！"_qs });
        QSqlQuery q = Db::exec(db,
                               u"SELECT \"借阅日期\", \"借出天数\", \"租金金额\", \"超期天数\", "
                               "\"罚款金额\" FROM "_qs
                                   + returns);
        QVERIFY(q.next());
        QCOMPARE(dateOf(q.value(0)), kToday);
        // Lent and returned on the same day counts as one day, hence a rent of one daily rate.
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(Money::fromVariant(q.value(2)).toString(), rent);
        // A return in time stores this word in the overdue column, not a zero.
        QCOMPARE(q.value(3).toString(), u"未超期"_qs);
        QVERIFY(Money::fromVariant(q.value(4)).isZero());
        QVERIFY(!q.next());
        QCOMPARE(fixture::rows(db, periodical ? u"期刊借阅清单"_qs : u"书籍借阅清单"_qs), 0);
    }

    void returnDeskWordsWithoutLoans()
    {
        MessagesRecorder::Scope rec;
        Tfrmqikanreturn w(db);
        w.FormShow();
        // Three situations have three wordings: pressing return with nobody entered, entering a
        // reader who has no periodical loans, and pressing return for that reader.
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号或期刊编号！"_qs });
        rec->clear();
        fixture::lendBook(db, u"R001"_qs, fixture::addBook(db, u"B1"_qs, u"书"_qs), kToday,
                          kToday.addDays(9));
        enter(w.Edit1, u"R001"_qs); // a book loan is no periodical loan
        QCOMPARE(rec->texts(), QStringList { u"该读者还未借阅期刊！"_qs });
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Information);
        rec->clear();
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"该读者没有借阅期刊！"_qs });
    }
};

// Generates main with an application object, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPeriodicalDesks)
#include "tst_periodicaldesks.moc"
