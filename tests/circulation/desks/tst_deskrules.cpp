// Where the circulation rules meet the catalogue: an item written off or
// deleted while lent, loans an older version left pointing at a gone row,
// and reservations across a return and the next loan.

#include <QtTest>

#include "DeskFixture.h"
#include "DeskKeys.h"
#include "FakeDeskPickers.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "catalogue/books/BookWriteOff.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/periodicals/QikanList.h"
#include "catalogue/writeoffs/WriteOffs.h"
#include "catalogue/writeoffs/bookzxDlg.h"
#include "circulation/RegisterCirculation.h"
#include "circulation/desks/booklendDlg.h"
#include "circulation/desks/bookreturnDlg.h"
#include "circulation/desks/yinxiangreturnDlg.h"
#include "circulation/loans/AudioVisualLoans.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/loans/Lending.h"
#include "circulation/loans/RemovedItemLoans.h"
#include "circulation/loans/Returns.h"
#include "circulation/readers/ReaderRow.h"
#include "core/DateField.h"
#include "core/LoginState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace circulation;
using fixture::column;
using fixture::enter;

namespace {

const QDate kToday(2024, 3, 15);
// One day before kToday, so the tests can tell whether a return carries the day given to the
// removal or the current day.
const QDate kWriteOffDay(2024, 3, 14);

// One kind of item as a removal meets it.
struct Tables
{
    // The first three name tables, the rest columns. key is the column in the loan and return
    // tables that holds the item's ID.
    QString items, loans, returns, key, number, title, total, remaining;
    // True where the return row is also checked for rent, fine and overdue days; the audio-visual
    // rows skip those checks.
    bool charged;
};

// Chooses by the start of the test path, so "book list delete" gets the book tables. Anything that
// is neither book nor periodical falls through to the audio-visual tables.
Tables tablesFor(const QString &path)
{
    if (path.startsWith(u"book"_qs))
        return { u"书籍资料"_qs, u"书籍借阅清单"_qs, u"书籍归还清单"_qs,
                 u"书籍索引"_qs, u"书籍编号"_qs,     u"书籍名称"_qs,
                 u"藏书总量"_qs, u"馆内剩余"_qs,     true };
    if (path.startsWith(u"periodical"_qs))
        return { u"期刊资料"_qs, u"期刊借阅清单"_qs, u"期刊归还清单"_qs,
                 u"期刊索引"_qs, u"期刊编号"_qs,     u"期刊名称"_qs,
                 u"馆藏总量"_qs, u"馆内剩余"_qs,     true };
    return { u"音像制品"_qs, u"音像借阅清单"_qs, u"音像归还清单"_qs, u"音像索引"_qs, u"编号"_qs,
             u"名称"_qs,     u"总数量"_qs,       u"剩余数量"_qs,     false };
}

// Table and column names cannot be bound as parameters, so they are quoted into the text and only
// the ID is bound. removalEndsOpenLoans takes an invalid result as proof that the row is gone.
QVariant cell(const QSqlDatabase &db, const QString &table, const QString &column, qint64 id)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                          .arg(Dialect::quote(column), Dialect::quote(table)),
                      { id });
}

} // namespace

// The tests drive the desks and dialogs through their edits and click handlers, or call the loan
// and catalogue functions directly, and then read the tables back. init gives each test the same
// three readers and two books, with b1 and b2 holding the books' IDs.
class TestDeskRules : public QObject, DeskTestState
{
    Q_OBJECT

    qint64 b1 = 0, b2 = 0;

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        begin(kToday);
        registerItemLoans();
        // The two amounts explain the totals in loanOfAGoneBookIsReturned: 30 days at 0.5 make 15
        // rent, and 10 overdue days at 1 make 10 fine.
        fixture::addType(db, u"学生"_qs, 3, 30, 2, u"0.5"_qs, u"1"_qs);
        const QVariantMap student { { u"读者类型"_qs, u"学生"_qs } };
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, student);
        fixture::addReader(db, u"R002"_qs, u"李四"_qs, student);
        fixture::addReader(db, u"R003"_qs, u"王五"_qs, student);
        b1 = fixture::addBook(db, u"B001"_qs, u"红楼梦"_qs);
        b2 = fixture::addBook(db, u"B002"_qs, u"数据结构"_qs);
        // LoginState is one shared instance, so its values are set again before each test;
        // loanOfAGoneBookIsReturned changes ReturnMode on it.
        LoginState &s = LoginState::instance();
        s.OperatorName = u"王老师"_qs;
        s.OneToOne = 1;
        s.ReturnMode = 1;
        s.ParametersRead = true;
    }
    void cleanup() { end(); }

    // Every way an item leaves the catalogue ends its open loans as returns
    // on that day, without rent or fine, and gives the copy back first.
    void removalEndsOpenLoans_data()
    {
        // The path text selects both the tables and the removal call, so it must match the strings
        // compared in the test. The title mode rows reuse a path under a row name of their own.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("oneToOne");
        for (const char *path :
             { "book write-off", "periodical write-off", "book list delete", "periodical list delete",
               "audio-visual delete", "audio-visual batch delete" })
            QTest::newRow(path) << QString::fromUtf8(path) << true;
        QTest::newRow("book write-off, title mode") << u"book write-off"_qs << false;
        QTest::newRow("audio-visual delete, title mode") << u"audio-visual delete"_qs << false;
    }
    void removalEndsOpenLoans()
    {
        QFETCH(QString, path);
        QFETCH(bool, oneToOne);
        const Tables t = tablesFor(path);
        const qint64 id = fixture::addItem(db, t.items, t.number, u"X001"_qs, t.title, u"丢失的"_qs);
        // The second item is the control: it is lent to another reader, and its loan must survive
        // the removal of the first.
        const qint64 kept = fixture::addItem(db, t.items, t.number, u"X002"_qs, t.title, u"还在的"_qs);
        // Without a WHERE both items get the same state: two copies, one of them on the shelf, and
        // the status lent. One-to-one mode is judged later by the status, title mode by the count.
        Db::exec(db,
                 QStringLiteral("UPDATE %1 SET \"在馆状态\" = '借出', %2 = 2, %3 = 1")
                     .arg(Dialect::quote(t.items), Dialect::quote(t.total), Dialect::quote(t.remaining)));
        // Lent 40 days before today, due 30 days after the loan.
        fixture::lendIn(db, t.loans, t.key, u"R001"_qs, id, kToday.addDays(-40));
        fixture::lendIn(db, t.loans, t.key, u"R002"_qs, kept, kToday.addDays(-40));

        // The removal and the note carry the same day, operator and mode, so one set of checks
        // below fits all the paths.
        const ItemLoans::Removal removal { kWriteOffDay, u"王老师"_qs, oneToOne };
        const catalogue::WriteOffNote note { kWriteOffDay, u"丢失"_qs, {}, u"王老师"_qs, oneToOne };
        if (path == u"book write-off"_qs)
            catalogue::WriteOffs::writeOff(db, catalogue::WriteOffTables::books(), id, note);
        else if (path == u"periodical write-off"_qs)
            catalogue::WriteOffs::writeOff(db, catalogue::WriteOffTables::periodicals(), id, note);
        else if (path == u"book list delete"_qs)
            catalogue::deleteBooksWithWriteOff(db, { id }, u"王老师"_qs, kWriteOffDay, oneToOne);
        else if (path == u"periodical list delete"_qs)
            catalogue::deleteQikans(db, { id }, removal);
        else if (path == u"audio-visual delete"_qs)
            catalogue::RowStore::deleteRow(db, t.items, id, removal);
        else {
            // The batch delete takes the marked rows. Marking just this item must give a count of
            // 1 and leave the kept one alone.
            Db::exec(db, u"UPDATE \"音像制品\" SET \"选中\" = ? WHERE \"ID\" = ?"_qs, { true, id });
            QCOMPARE(catalogue::RowStore::deleteMarked(db, t.items, removal), 1);
        }

        QVERIFY(!cell(db, t.items, u"ID"_qs, id).isValid());
        // The other reader's loan stays; this reader's is a return now.
        QCOMPARE(fixture::rows(db, t.loans), 1);
        QCOMPARE(
            Db::scalar(
                db, QStringLiteral("SELECT %1 FROM %2").arg(Dialect::quote(t.key), Dialect::quote(t.loans)))
                .toLongLong(),
            kept);
        QCOMPARE(fixture::rows(db, t.returns), 1);
        QSqlQuery r = Db::exec(db, QStringLiteral("SELECT * FROM %1").arg(Dialect::quote(t.returns)));
        QVERIFY(r.next());
        QCOMPARE(r.value(u"读者索引"_qs).toString(), u"R001"_qs);
        QCOMPARE(r.value(t.key).toLongLong(), id);
        QCOMPARE(dateOf(r.value(u"借阅日期"_qs)), kToday.addDays(-40));
        // The return is dated by the removal, 14 March, and not by the 15 March that init passes
        // to begin.
        QCOMPARE(dateOf(r.value(u"归还日期"_qs)), kWriteOffDay);
        QCOMPARE(r.value(u"借出天数"_qs).toInt(), 30);
        QCOMPARE(r.value(u"操作员"_qs).toString(), u"王老师"_qs);
        if (t.charged) {
            QVERIFY(Money::fromVariant(r.value(u"租金金额"_qs)).isZero());
            QVERIFY(Money::fromVariant(r.value(u"罚款金额"_qs)).isZero());
            // Lent on 4 February for 30 days, the item was due on 5 March, and 14 March is 9 days
            // later. The overdue days are recorded although rent and fine are both zero.
            QCOMPARE(r.value(u"超期天数"_qs).toString(), u"9"_qs);
        }
        // Ends the select before the statements below use the same connection, among them the
        // writes of the restore.
        r.finish();

        // The list and audio-visual deletions stop here. Just the write-off paths, the book one in
        // both modes, go on to the restore.
        if (!path.endsWith(u"write-off"_qs))
            return;
        // The written-off copy is whole, and back on the shelf it has no loan.
        const catalogue::WriteOffTables &w = path.startsWith(u"book"_qs)
            ? catalogue::WriteOffTables::books()
            : catalogue::WriteOffTables::periodicals();
        const qint64 writeOffId
            = Db::scalar(db, QStringLiteral("SELECT \"ID\" FROM %1").arg(Dialect::quote(w.writeOffs)))
                  .toLongLong();
        // In one-to-one mode the written-off copy must carry the in-library status. In title mode
        // the lent copy must have been added back, so the remaining count goes from 1 to 2.
        if (oneToOne)
            QCOMPARE(cell(db, w.writeOffs, u"在馆状态"_qs, writeOffId).toString(), u"在馆"_qs);
        else
            QCOMPARE(cell(db, w.writeOffs, t.remaining, writeOffId).toInt(), 2);
        const qint64 restored = catalogue::WriteOffs::restore(db, w, writeOffId, kToday);
        QCOMPARE(cell(db, t.items, t.remaining, restored).toInt(), oneToOne ? 1 : 2);
        // The restored row's ID comes from restore, so the old and the new one are both looked up:
        // no loan may still point at either.
        QCOMPARE(Db::scalar(db,
                            QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IN (?, ?)")
                                .arg(Dialect::quote(t.loans), Dialect::quote(t.key)),
                            { id, restored })
                     .toInt(),
                 0);
    }

    // The librarian's road: lent at the desk, lost, written off at the
    // dialog; the return desk then has nothing left for the reader.
    void writtenOffBookLeavesNoLoanAtTheDesk()
    {
        // As the program registers the back office.
        WindowRegistry::instance().setService<ItemLoans>(nullptr);
        // The service slot was emptied first, so the loans registered by init cannot stand in for
        // what registerAll sets up.
        circulation::registerAll();
        MessagesRecorder::Scope rec;
        TfrmbookLend lend(db);
        lend.FormShow();
        enter(lend.Edit1, u"R001"_qs);
        enter(lend.Edit7, u"B001"_qs);
        lend.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"书籍借阅成功！"_qs);
        rec->clear();

        TfrmbookZx zx;
        zx.setDatabase(db);
        zx.show();
        zx.Edit1->setText(u"B001"_qs);
        QTest::keyClick(zx.Edit1, Qt::Key_Return);
        zx.Edit11->setText(u"丢失"_qs);
        zx.BitBtn1Click();
        // The recorder was cleared after the loan, so the first entry is the dialog's question
        // about the lent book. The success message after it shows that the write-off went ahead.
        QCOMPARE(rec->entries.first().text, u"此书已经被借出！是否继续注销？"_qs);
        QCOMPARE(rec->lastText(), u"书籍注销成功！"_qs);
        rec->clear();

        Tfrmbookreturn ret(db);
        ret.FormShow();
        enter(ret.Edit1, u"R001"_qs);
        QCOMPARE(ret.Edit10->text(), u"0"_qs);
        QCOMPARE(rec->texts(), QStringList { u"该读者还未借阅书籍！"_qs });
        // The return desk had nothing to return, so this one row was made by the write-off itself.
        QCOMPARE(fixture::rows(db, u"书籍归还清单"_qs), 1);
        QCOMPARE(Lending::currentLoans(db, u"R001"_qs), 0);
    }

    // A loan an older version left on a gone book is listed, costs nothing
    // and can be returned, in both return modes.
    void loanOfAGoneBookIsReturned_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("all loans listed") << 1;
        QTest::newRow("book by book") << 0;
    }
    void loanOfAGoneBookIsReturned()
    {
        QFETCH(int, mode);
        // The mode is set before the desk is built. The checks after the if block are the same for
        // both modes, so the steps inside it must bring the list to the same two rows.
        LoginState::instance().ReturnMode = mode;
        MessagesRecorder::Scope rec;
        fixture::setBook(db, b2, u"在馆状态"_qs, u"借出"_qs);
        fixture::lendBook(db, u"R001"_qs, b1, kToday.addDays(-40), kToday.addDays(-10));
        fixture::lendBook(db, u"R001"_qs, b2, kToday.addDays(-40), kToday.addDays(-10));
        // Deleting by plain SQL goes past the catalogue's own removal, which would have ended the
        // loan, and so leaves the loan pointing at a missing row.
        Db::exec(db, u"DELETE FROM \"书籍资料\" WHERE \"ID\" = ?"_qs, { b1 });

        Tfrmbookreturn w(db);
        w.FormShow();
        enter(w.Edit1, u"R001"_qs);
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(w.Edit10->text(), u"2"_qs);
        if (mode == 0) {
            // The gone book cannot be scanned: it is listed at once, unticked.
            QCOMPARE(column(w.ListView1, 1), QStringList { u"（已注销或删除）"_qs });
            QCOMPARE(w.ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
            // The gone book has to be ticked by hand in this mode, and B002 is then added by its
            // number.
            w.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
            enter(w.Edit7, u"B002"_qs);
        }
        QCOMPARE(column(w.ListView1, 1), (QStringList { u"（已注销或删除）"_qs, u"数据结构"_qs }));
        QCOMPARE(column(w.ListView1, 5), (QStringList { u"2024-02-04"_qs, u"2024-02-04"_qs }));
        // Both loans ran 40 days, 10 of them overdue. The gone book costs nothing in either
        // column, the other 15 and 10, which gives the 25 in Label15.
        QCOMPARE(column(w.ListView1, 8), (QStringList { u"0"_qs, u"15"_qs }));
        QCOMPARE(column(w.ListView1, 10), (QStringList { u"0"_qs, u"10"_qs }));
        QCOMPARE(column(w.ListView1, 11), (QStringList { QString::number(b1), QString::number(b2) }));
        QCOMPARE(w.Label15->text(), u"25"_qs);

        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"书籍归还成功！"_qs });
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 0);
        QVERIFY(Money::fromVariant(
                    Db::scalar(db, u"SELECT \"罚款金额\" FROM \"书籍归还清单\" WHERE \"书籍索引\" = ?"_qs,
                               { b1 }))
                    .isZero());
        QCOMPARE(fixture::bookValue(db, b2, u"在馆状态"_qs).toString(), u"在馆"_qs);
    }

    // The audio-visual counterpart, three days out. The loan must still be counted and listed, and
    // F5 must move it to the return table although the item row is gone.
    void loanOfAGoneAudioVisualItemIsReturned()
    {
        MessagesRecorder::Scope rec;
        const qint64 gone = fixture::addAudioVisual(db, u"Y001"_qs, u"光盘"_qs);
        fixture::lendAudioVisual(db, u"R001"_qs, gone, kToday.addDays(-3));
        Db::exec(db, u"DELETE FROM \"音像制品\" WHERE \"ID\" = ?"_qs, { gone });

        TfrmYinXiangReturn w(db);
        w.FormShow();
        enter(w.Edit1, u"R001"_qs);
        QCOMPARE(w.Edit10->text(), u"1"_qs);
        QCOMPARE(column(w.ListView1, 1), QStringList { u"（已注销或删除）"_qs });
        QCOMPARE(column(w.ListView1, 7), QStringList { u"3"_qs });
        QTest::keyClick(w.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"归还成功！"_qs });
        QCOMPARE(fixture::rows(db, u"音像借阅清单"_qs), 0);
        QCOMPARE(fixture::rows(db, u"音像归还清单"_qs), 1);
    }

    // A book reserved while it is out: the return desk says for whom, and
    // until that reader borrows it nobody else may, whatever its status.
    void reservationOutlivesTheReturn()
    {
        MessagesRecorder::Scope rec;
        fixture::setBook(db, b1, u"在馆状态"_qs, u"借出"_qs);
        fixture::lendBook(db, u"R001"_qs, b1, kToday.addDays(-5), kToday.addDays(25));
        // R002's reservation is written out in full because the return message quotes the reader's
        // name. It goes in before R003's, which makes R002 the one the book is held for.
        fixture::insertRow(db, u"读者预定"_qs,
                           { { u"读者编号"_qs, u"R002"_qs },
                             { u"读者姓名"_qs, u"李四"_qs },
                             { u"书籍索引"_qs, b1 },
                             { u"预定日期"_qs, kToday },
                             { u"终止日期"_qs, kToday.addDays(10) } });
        fixture::reserve(db, b1, u"R003"_qs);

        Tfrmbookreturn ret(db);
        ret.FormShow();
        enter(ret.Edit1, u"R001"_qs);
        QTest::keyClick(ret.Edit7, Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList { u"书籍归还成功！\nB001《红楼梦》已经被R002号读者（李四）预定！"_qs });
        QCOMPARE(rec->entries.first().icon, Messages::Icon::Information);
        // The book is back in the library by its status, so the refusals that follow can only come
        // from the reservation.
        QCOMPARE(fixture::bookValue(db, b1, u"在馆状态"_qs).toString(), u"在馆"_qs);
        rec->clear();

        TfrmbookLend lend(db);
        lend.FormShow();
        // R003 is refused as well, although that reader also has a reservation, because R002's
        // comes first. Clearing the recorder each round keeps the message lists apart.
        for (const QString &other : { u"R001"_qs, u"R003"_qs }) {
            enter(lend.Edit1, other);
            enter(lend.Edit7, u"B001"_qs);
            QCOMPARE(rec->texts(), QStringList { u"此书已经被R002号读者预定！"_qs });
            QVERIFY(lend.pendingIds().isEmpty());
            rec->clear();
        }
        enter(lend.Edit1, u"R002"_qs);
        enter(lend.Edit7, u"B001"_qs);
        lend.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"书籍借阅成功！"_qs });
        // Only the holder's reservation is fulfilled; the next reader's stays.
        QCOMPARE(Db::scalar(db, u"SELECT \"读者编号\" FROM \"读者预定\""_qs).toString(), u"R003"_qs);
        QCOMPARE(fixture::rows(db, u"读者预定"_qs), 1);
    }

    // The same refusal when the reservation arrives between the add and
    // the commit, judged again after the book's lock.
    void reservationMadeMeanwhileRefusesTheCommit()
    {
        // The commit is filled by hand and handed to Lending directly, so no desk check runs first
        // and the refusal has to come from the commit itself. A quota of 5 for one book keeps the
        // quota from being the cause.
        LendingCommit c;
        c.readerNo = u"R001"_qs;
        c.operatorName = u"王老师"_qs;
        c.today = kToday;
        c.quota = 5;
        c.loans = { { b1, kToday.addDays(30) } };
        fixture::reserve(db, b1, u"R002"_qs);
        try {
            Lending::commit(db, c);
            QFAIL("the commit went through");
        } catch (const DeskRefusal &r) {
            QCOMPARE(r.message(), u"此书已经被R002号读者预定！"_qs);
        }
        // A refused commit must leave the tables as they were: no loan row, and R002's reservation
        // still in place.
        QCOMPARE(fixture::rows(db, u"书籍借阅清单"_qs), 0);
        QCOMPARE(fixture::rows(db, u"读者预定"_qs), 1);
    }
};

QTEST_MAIN(TestDeskRules)
#include "tst_deskrules.moc"
