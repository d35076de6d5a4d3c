/*
 * Checks how items move from the catalogue into a write-off table and back, first through the
 * WriteOffs calls and then through the write-off dialog and the list window. init() gives each
 * test its own database, a fixed clock and a known login state, and cleanup() takes them down
 * again. A test puts rows in with the fixture helpers, acts through a call or a widget, and then
 * reads the tables back with value() and count(), so a window's own display is not the only
 * evidence. MessagesRecorder collects the questions and messages the windows raise and supplies
 * queued answers to them.
 */
#include <QtTest>

#include "BookFixture.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "Waits.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/items/GridRowEditor.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/writeoffs/WriteOffs.h"
#include "catalogue/writeoffs/bookzxDlg.h"
#include "catalogue/writeoffs/bookzxmanDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/TfrmDaoChu.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <thread>

using namespace catalogue;

namespace {

// init() pins Clock to this day, so the dialog's starting date and the shelving date of a restore
// can be compared exactly, whatever day the tests run.
const QDate kToday(2024, 5, 10);

// A book with a recognisable value in many columns, among them a picture and a loan count of 7. If
// a move between the tables drops a column, the comparison with these values shows it.
QVariantMap fullBook(const QString &number)
{
    return { { u"书籍编号"_qs, number },
             { u"书籍名称"_qs, u"平凡的世界"_qs },
             { u"标准ISBN"_qs, u"9787530212004"_qs },
             { u"作者信息"_qs, u"路遥"_qs },
             { u"书籍价格"_qs, u"64.5"_qs },
             { u"中图分类"_qs, u"I247"_qs },
             { u"分类名称"_qs, u"小说"_qs },
             { u"出版社名"_qs, u"北京十月文艺出版社"_qs },
             { u"书籍页码"_qs, u"1200"_qs },
             { u"藏书总量"_qs, 3 },
             { u"馆内剩余"_qs, 3 },
             { u"存放位置"_qs, u"二楼"_qs },
             { u"入库时间"_qs, QDate(2021, 3, 1) },
             { u"在馆状态"_qs, u"在馆"_qs },
             { u"借出次数"_qs, 7 },
             { u"内容简介"_qs, u"简介"_qs },
             { u"选中"_qs, true },
             { u"bookimage"_qs, books::pngPicture() } };
}

// Reads one column of the row with the given item number. Asking for ID and testing isValid() is
// how the tests below check that a row exists.
QVariant value(const QSqlDatabase &db, const QString &table, const QString &column, const QString &number)
{
    // The two kinds of item name their number column differently, so the table name decides: 期刊注销
    // is searched by 期刊编号, 书籍注销 by 书籍编号.
    const QString numberColumn = table.startsWith(u"期刊"_qs) ? u"期刊编号"_qs : u"书籍编号"_qs;
    return books::valueOf(db, table, column, fixture::q(numberColumn) + u" = ?"_qs, { number });
}

// Counts the whole table without a filter, so an expected 0 or 1 also catches a stray or doubled
// row.
qint64 count(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, u"SELECT count(*) FROM "_qs + fixture::q(table)).toLongLong();
}

// A date column may come back as a real date or as text, depending on the engine. From text only
// the first ten characters are read, so "2023-06-01T00:00:00" gives 1 June 2023. Text that is not
// an ISO date gives an invalid QDate, which fails the comparison.
QDate dateOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate()
                                          : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

class TestWriteOffs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // A second handle to the connection that t opened. It has to be let go before t is, see
    // cleanup().
    QSqlDatabase db;

private slots:
    // Rows added here are global test data, so QtTest runs each test slot once for each engine
    // row, with init() and cleanup() around every run.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Clock::setNow(QDateTime(kToday, QTime(9, 0)));
        LoginState &s = LoginState::instance();
        // LoginState is one object for the whole process, so it is emptied before the values the
        // tests rely on are set.
        s.reset();
        s.OperatorName = u"王老师"_qs;
        s.OneToOne = 1;
        s.ParametersRead = true;
    }
    void cleanup()
    {
        LoginState::instance().reset();
        Clock::reset();
        // The handle is replaced by an empty one before t goes, because Qt expects no copy of a
        // connection to be in use when that connection is removed.
        db = QSqlDatabase();
        t.reset();
    }

    // Follows one book out and back. The columns that writeOff() is not told about, such as the
    // loan count and the picture, can only arrive if the row itself is copied.
    void writeOffAndRestoreMoveTheWholeRow()
    {
        const qint64 id = books::addBook(db, fullBook(u"A001"_qs));
        WriteOffs::writeOff(db, WriteOffTables::books(), id,
                            { QDate(2023, 6, 1), u"破损"_qs, u"封面脱落"_qs, u"王老师"_qs });
        QCOMPARE(count(db, u"书籍资料"_qs), 0);
        const QString w = u"书籍注销"_qs;
        // The date passed in differs from kToday, which shows that the caller's date is stored and
        // not the clock's.
        QCOMPARE(dateOf(value(db, w, u"注销日期"_qs, u"A001"_qs)), QDate(2023, 6, 1));
        QCOMPARE(value(db, w, u"注销原因"_qs, u"A001"_qs).toString(), u"破损"_qs);
        QCOMPARE(value(db, w, u"备注"_qs, u"A001"_qs).toString(), u"封面脱落"_qs);
        QCOMPARE(value(db, w, u"操作员"_qs, u"A001"_qs).toString(), u"王老师"_qs);
        QCOMPARE(value(db, w, u"借出次数"_qs, u"A001"_qs).toInt(), 7);
        QCOMPARE(value(db, w, u"bookimage"_qs, u"A001"_qs).toByteArray(), books::pngPicture());

        const qint64 writeOffId = value(db, w, u"ID"_qs, u"A001"_qs).toLongLong();
        const qint64 back = WriteOffs::restore(db, WriteOffTables::books(), writeOffId, kToday);
        // A restored book gets a new, higher ID. Code that kept the old ID must find the book
        // again by its number, which does not change.
        QVERIFY(back > id);
        QCOMPARE(count(db, w), 0);
        const QString b = u"书籍资料"_qs;
        QCOMPARE(value(db, b, u"ID"_qs, u"A001"_qs).toLongLong(), back);
        // The book first came in on 1 March 2021. Restoring replaces that date with the day passed
        // to restore(), while the loan count, stock and text below keep their old values.
        QCOMPARE(dateOf(value(db, b, u"入库时间"_qs, u"A001"_qs)), kToday);
        QCOMPARE(value(db, b, u"在馆状态"_qs, u"A001"_qs).toString(), u"在馆"_qs);
        QCOMPARE(value(db, b, u"借出次数"_qs, u"A001"_qs).toInt(), 7);
        QCOMPARE(value(db, b, u"馆内剩余"_qs, u"A001"_qs).toInt(), 3);
        QCOMPARE(value(db, b, u"内容简介"_qs, u"A001"_qs).toString(), u"简介"_qs);
        QCOMPARE(value(db, b, u"bookimage"_qs, u"A001"_qs).toByteArray(), books::pngPicture());
    }

    // Two workstations restore one row: the one that loses says the row is
    // gone, and the item is in the catalogue once.
    void aRestoreThatLosesTheRaceFindsTheRowGone()
    {
        const qint64 id = books::addBook(db, fullBook(u"A001"_qs));
        WriteOffs::writeOff(db, WriteOffTables::books(), id, { kToday, u"破损"_qs, {}, u"王老师"_qs });
        const qint64 writeOffId = value(db, u"书籍注销"_qs, u"ID"_qs, u"A001"_qs).toLongLong();

        // This workstation has put it back and not yet committed.
        auto first = std::make_unique<Db::Transaction>(db);
        // These two statements do by hand what a restore does, inside a transaction that stays
        // open, so the other connection has to wait for its outcome.
        Db::exec(db,
                 u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\") VALUES ('A001', '平凡的世界')"_qs);
        Db::exec(db, u"DELETE FROM \"书籍注销\" WHERE \"ID\" = ?"_qs, { writeOffId });

        QString error;
        // Atomic because the other thread's connection reports its wait here while this thread is
        // reading it. The error text needs no such care, as it is read only after join().
        std::atomic<bool> otherWaited { false };
        std::thread other([&] {
            // A Qt SQL connection may be used only in the thread that created it, so the second
            // workstation opens its own under a separate name.
            const QString name = t->connectionName() + u"_other"_qs;
            {
                QSqlDatabase mine = TestDb::openAnother(t->engine(), t->databaseName(), name);
                Waits::SqliteWaits noted(mine, otherWaited);
                try {
                    WriteOffs::restore(mine, WriteOffTables::books(), writeOffId, kToday);
                } catch (const DbError &e) {
                    error = e.message();
                }
                mine.close();
            }
            // The inner block has ended by now, so the handle named mine is gone. Qt wants that
            // before a connection is removed.
            QSqlDatabase::removeDatabase(name);
        });
        // Until the other waits for this one.
        const bool blocked = Waits::untilBlocked(db, &otherWaited);
        // Committing only after the other is seen waiting makes this a real race. An earlier
        // commit would let the second restore start after everything was over.
        first->commit();
        first.reset();
        other.join();
        // Checked only after join(): a failing QVERIFY returns from the function, and destroying a
        // thread that is still joinable ends the program.
        QVERIFY(blocked);
        QCOMPARE(error, u"要上架的记录已经不存在！"_qs);
        // The single catalogue row is the one inserted by hand above. A second one would mean that
        // both restores had gone through.
        QCOMPARE(count(db, u"书籍资料"_qs), 1);
        QCOMPARE(count(db, u"书籍注销"_qs), 0);
    }

    void aLentPeriodicalComesBackAvailable()
    {
        // The row is lent out with none left in the library when it is written off. Restoring must
        // not bring the old 借出 state back with it, or the periodical would look lent without a
        // loan.
        fixture::insertRow(db, u"期刊资料"_qs,
                           { u"期刊编号"_qs, u"期刊名称"_qs, u"在馆状态"_qs, u"馆内剩余"_qs },
                           { u"Q1"_qs, u"读者"_qs, u"借出"_qs, 0 });
        const qint64 id = value(db, u"期刊资料"_qs, u"ID"_qs, u"Q1"_qs).toLongLong();
        WriteOffs::writeOff(db, WriteOffTables::periodicals(), id, { kToday, u"丢失"_qs, {}, u"王老师"_qs });
        WriteOffs::restore(db, WriteOffTables::periodicals(),
                           value(db, u"期刊注销"_qs, u"ID"_qs, u"Q1"_qs).toLongLong(), kToday);
        QCOMPARE(value(db, u"期刊资料"_qs, u"在馆状态"_qs, u"Q1"_qs).toString(), u"在馆"_qs);
        QCOMPARE(count(db, u"期刊注销"_qs), 0);
    }

    // Writing off needs a new row in one table and a delete in the other. With the delete made to
    // fail, the new row must disappear too, so the book is never in both tables.
    void aFailingDeleteLeavesTheBookWhereItWas()
    {
        const qint64 id = books::addBook(db, fullBook(u"A001"_qs));
        books::failDeleteOf(db, u"A001"_qs);
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            WriteOffs::writeOff(db, WriteOffTables::books(), id, { kToday, u"破损"_qs, {}, u"王老师"_qs }));
        QCOMPARE(count(db, u"书籍资料"_qs), 1);
        QCOMPARE(count(db, u"书籍注销"_qs), 0);
    }

    void theDialogWritesOffTheItemItsNumberNames()
    {
        books::addBook(db, fullBook(u"A001"_qs));
        QVariantMap lent = fullBook(u"A002"_qs);
        lent.insert(u"在馆状态"_qs, u"借出"_qs);
        books::addBook(db, lent);
        books::addBook(db, fullBook(u"A003"_qs));
        MessagesRecorder::Scope rec;
        TfrmbookZx w;
        w.setDatabase(db);
        w.show();
        // The date field starts on the clock's day. It is changed below, so the stored date can be
        // told apart from this default.
        QCOMPARE(w.DateTimePicker1->date(), kToday);

        // Typed in lower case on purpose: the look-up finds A001 whatever the case of the letter.
        w.Edit1->setText(u"a001"_qs);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QCOMPARE(w.Fields.at(0)->text(), u"平凡的世界"_qs);
        QCOMPARE(w.Fields.at(5)->text(), u"I247"_qs);
        QVERIFY(rec->entries.isEmpty());
        w.Edit11->setText(u"破损"_qs);
        w.Memo1->setPlainText(u"水渍"_qs);
        w.DateTimePicker1->setDate(QDate(2024, 5, 1));
        // A number typed after the search is the one written off.
        w.Edit1->setText(u"A003"_qs);
        // No answer is queued, and the recorder then lets the question pass as agreed, so the
        // write-off goes ahead.
        w.BitBtn1Click();
        QCOMPARE(rec->entries.size(), 2);
        QCOMPARE(rec->entries.at(0).text, u"是否确定注销当前书籍？"_qs);
        QCOMPARE(rec->entries.at(1).text, u"书籍注销成功！"_qs);
        // The fields still showed A001 when the button was pressed, yet A003 was written off and
        // A001 stayed in the catalogue.
        QVERIFY(value(db, u"书籍注销"_qs, u"ID"_qs, u"A003"_qs).isValid());
        QVERIFY(value(db, u"书籍资料"_qs, u"ID"_qs, u"A001"_qs).isValid());
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(w.Fields.at(0)->text().isEmpty());

        // A lent book asks first whether to go on; the note stays for the next one.
        rec->clear();
        w.Edit1->setText(u"A002"_qs);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        w.BitBtn1Click();
        // The lent question comes first, then the usual one, then the success message. Reason,
        // note and date were not entered again, so the checks below also show that all three
        // survive from the previous write-off.
        QCOMPARE(rec->entries.size(), 3);
        QCOMPARE(rec->entries.at(0).text, u"此书已经被借出！是否继续注销？"_qs);
        QCOMPARE(rec->entries.at(1).text, u"是否确定注销当前书籍？"_qs);
        QCOMPARE(value(db, u"书籍注销"_qs, u"注销原因"_qs, u"A002"_qs).toString(), u"破损"_qs);
        QCOMPARE(value(db, u"书籍注销"_qs, u"备注"_qs, u"A002"_qs).toString(), u"水渍"_qs);
        QCOMPARE(dateOf(value(db, u"书籍注销"_qs, u"注销日期"_qs, u"A002"_qs)), QDate(2024, 5, 1));

        // Nothing found, and No to the question, write nothing.
        rec->clear();
        // The last success emptied the fields, so there is no book to act on and the dialog stops
        // before asking anything.
        w.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"请查找要注销的书籍！"_qs });
        w.Edit1->setText(u"A001"_qs);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        // The queued No is used by the next question, and A001 must then still be in the
        // catalogue.
        rec->answers.enqueue(Messages::Answer::No);
        w.BitBtn1Click();
        QVERIFY(value(db, u"书籍资料"_qs, u"ID"_qs, u"A001"_qs).isValid());
        w.Edit1->setText(u"NONE"_qs);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QCOMPARE(rec->lastText(), u"没有找到该书籍编号！"_qs);
        // The details of A001 were still on show from the refused write-off. A search that finds
        // nothing has to clear them.
        QVERIFY(w.Fields.at(0)->text().isEmpty());
    }

    void batchRestoreRestoresAllOrNamesTheRest()
    {
        {
            // One commit for the thousand rows keeps the filling quick, as each insert would
            // otherwise be a transaction of its own. The numbers are padded to four digits, so 7
            // becomes Z0007.
            Db::Transaction tx(db);
            for (int i = 1; i <= 1000; ++i)
                fixture::insertRow(
                    db, u"书籍注销"_qs, { u"书籍编号"_qs, u"书籍名称"_qs, u"在馆状态"_qs },
                    { QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0')), u"旧书"_qs, u"借出"_qs });
            tx.commit();
        }
        MessagesRecorder::Scope rec;
        TfrmBookZxMan w;
        w.setDatabase(db);
        w.show();
        QCOMPARE(w.DBGridEh1->totalRows(), 1000);
        // The wait window pauses on its last text before it goes.
        int seenMaximum = 0;
        // These keep the last values the probe saw, since the wait window is gone by the time the
        // click returns.
        int seenPosition = 0;
        QString seenText;
        QTimer probe;
        // The batch runs inside the click below, so this fires only when that call lets events
        // through. Outside the batch current() is null and nothing is noted.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (TfrmDaoChu *wait = TfrmDaoChu::current()) {
                seenMaximum = wait->maximum();
                seenPosition = wait->position();
                seenText = wait->text();
            }
        });
        probe.start(0);
        w.ToolButton15Click();
        // texts() leaves the questions out while entries holds them too, so together these two
        // lines say that one question was asked and no message followed.
        QCOMPARE(rec->texts(), QStringList {});
        QCOMPARE(rec->entries.size(), 1); // the question only
        QCOMPARE(count(db, u"书籍资料"_qs), 1000);
        QCOMPARE(count(db, u"书籍注销"_qs), 0);
        QCOMPARE(w.DBGridEh1->totalRows(), 0);
        QCOMPARE(seenMaximum, 1000);
        QCOMPARE(seenPosition, 1000);
        QCOMPARE(seenText, u"批量上架成功！ "_qs);
        QVERIFY(!TfrmDaoChu::current());

        // A number that is on the shelf again cannot come back twice: it is named.
        fixture::insertRow(db, u"书籍注销"_qs, { u"书籍编号"_qs, u"书籍名称"_qs },
                           { u"Z0001"_qs, u"旧书"_qs });
        fixture::insertRow(db, u"书籍注销"_qs, { u"书籍编号"_qs, u"书籍名称"_qs }, { u"N1"_qs, u"新书"_qs });
        // The two new rows went straight into the database while the window was open with an empty
        // list, so this click comes before the batch.
        w.ToolButton6Click();
        rec->clear();
        w.ToolButton15Click();
        QCOMPARE(rec->entries.size(), 2);
        // N1 goes back on the shelf and Z0001 does not. One refused row does not hold up the
        // others, and it stays among the write-offs, as the count of 1 below shows.
        QVERIFY(rec->lastText().startsWith(u"上架1条，1条未能上架："_qs));
        QVERIFY(rec->lastText().contains(u"Z0001"_qs));
        QCOMPARE(count(db, u"书籍注销"_qs), 1);
        QVERIFY(value(db, u"书籍资料"_qs, u"ID"_qs, u"N1"_qs).isValid());
    }

    void queryModeChangesNothing()
    {
        books::addBook(db, fullBook(u"A001"_qs));
        WriteOffs::writeOff(db, WriteOffTables::books(),
                            value(db, u"书籍资料"_qs, u"ID"_qs, u"A001"_qs).toLongLong(),
                            { kToday, u"破损"_qs, {}, u"王老师"_qs });
        MessagesRecorder::Scope rec;
        TfrmBookZxMan w;
        w.setDatabase(db);
        w.setMode(WriteOffList::Mode::Query);
        w.show();
        for (QWidget *b :
             std::initializer_list<QWidget *> { w.ToolButton2, w.ToolButton3, w.ToolButton14, w.ToolButton15,
                                                w.ToolButton4, w.ToolButton13 }) {
            QVERIFY(!b->isVisible());
            QVERIFY(!b->isEnabled());
        }
        w.DBGridEh1->setCurrentRow(0);
        // The handlers are called directly, which a disabled button does not prevent. They must
        // therefore check the mode themselves and stop without even a question.
        w.ToolButton3Click();
        w.ToolButton14Click();
        w.ToolButton15Click();
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(count(db, u"书籍注销"_qs), 1);
        for (int c = 0; c < w.DBGridEh1->model()->columnCount(); ++c)
            QVERIFY(
                !w.DBGridEh1->model()->flags(w.DBGridEh1->model()->index(0, c)).testFlag(Qt::ItemIsEditable));

        // Manage mode: the reason is edited in the grid and saved when the row is left.
        w.setMode(WriteOffList::Mode::Manage);
        // The column is found by its field name, so the test does not depend on the order of the
        // grid's columns.
        int reasonColumn = -1;
        for (int c = 0; c < w.DBGridEh1->model()->columnCount(); ++c) {
            if (w.DBGridEh1->queryModel()->column(c).field == u"注销原因"_qs)
                reasonColumn = c;
        }
        QVERIFY(w.DBGridEh1->model()->setData(w.DBGridEh1->model()->index(0, reasonColumn), u"丢失"_qs));
        // An edit in the grid stays in the grid at first. The table still holds the old reason
        // here and changes only when post() saves the row.
        QCOMPARE(value(db, u"书籍注销"_qs, u"注销原因"_qs, u"A001"_qs).toString(), u"破损"_qs);
        QVERIFY(w.rowEditor()->post());
        QCOMPARE(value(db, u"书籍注销"_qs, u"注销原因"_qs, u"A001"_qs).toString(), u"丢失"_qs);
    }

    void theMainWindowReachesEveryWindow()
    {
        WindowRegistry &r = WindowRegistry::instance();
        // The registry is shared by the whole process and cleanup() leaves it alone, so this test
        // empties it both before and after its own registrations.
        r.reset();
        catalogue::registerAll();
        for (const char *c : { "N137", "N138", "N175", "N159", "N161", "N162", "N164", "N94", "N163" })
            QVERIFY2(r.hasCommand(QString::fromLatin1(c)), c);
        const QStringList startup = r.startupNames();
        for (const char *w : { "frmYinXiang", "frmAddYx", "frmYinXiangType", "frmAddYxType", "frmbookYb" })
            QVERIFY2(startup.contains(QString::fromLatin1(w)), w);
        r.reset();
    }

    void quickSearchTriesTheNumberFirst()
    {
        // The text 2023 is the number of one row, the start of a second row's title and the end of
        // a third's.
        for (const auto &[number, title] :
             { std::pair { u"2023"_qs, u"年鉴"_qs }, std::pair { u"B1"_qs, u"2023年报"_qs },
               std::pair { u"B2"_qs, u"手册2023"_qs } })
            fixture::insertRow(db, u"书籍注销"_qs, { u"书籍编号"_qs, u"书籍名称"_qs }, { number, title });
        MessagesRecorder::Scope rec;
        TfrmBookZxMan w;
        w.setDatabase(db);
        w.show();
        w.Edit1->setText(u"2023"_qs);
        w.SpeedButton1Click();
        // The exact number wins, and the two titles containing 2023 are not listed. Once that row
        // is deleted, the same search falls back to the titles and finds both.
        QCOMPARE(w.DBGridEh1->totalRows(), 1);
        Db::exec(db, u"DELETE FROM \"书籍注销\" WHERE \"书籍编号\" = '2023'"_qs);
        w.SpeedButton1Click();
        QCOMPARE(w.DBGridEh1->totalRows(), 2);
        // A field with only blanks counts as empty: the user is asked for a number or a title.
        w.Edit1->setText(u"  "_qs);
        w.SpeedButton1Click();
        QCOMPARE(rec->texts(), QStringList { u"请输入书籍编号或书籍名称！"_qs });
    }
};

// Creates the QApplication that the windows need and runs the slots. The class is declared in this
// source file, so the moc file has to be included after it.
QTEST_MAIN(TestWriteOffs)
#include "tst_writeoffs.moc"
