/*
 * Tests the chain that an ISBN typed into the book dialog goes through: the library's own books,
 * the pre-catalogue, the catalogue server, then a Z39.50 search. Chain sets up the dialog on a new
 * row with a server database and a loopback Z39.50 server, and lookUp starts a search by pressing
 * Return in the ISBN box. The local steps are finished when lookUp returns, while the Z39.50
 * search goes on in the background and has to be waited for with searchDone. Results are read from
 * the dialog's fields, the server's tables and the recorded messages.
 */
#include <QtTest>

#include "ModalDriver.h"
#include "Waits.h"
#include "ZtestServer.h"
#include "catalogue/BookWindows.h"
#include "catalogue/books/IsbnLookup.h"
#include "catalogue/pickers/selbookDlg.h"
#include "core/Clock.h"
#include "core/grid/TfrmDaoChu.h"
#include "sources/RegisterSources.h"
#include "sources/z3950/SelWebBookDlg.h"
#include "sources/z3950/Z3950QueryThread.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace catalogue;

namespace {

// The book dialog on a new row, with the catalogue server "allmarc" as a
// database of its own on the same engine and a Z39.50 server on loopback.
struct Chain : books::Windows
{
    // Both servers are members, so they are built before the constructor body uses db() and
    // host(), and they still exist when the destructor hides the dialog.
    TestDb server { TestDb::currentEngine(), true, Schema::Database::CatalogueServer };
    ZtestServer z3950;

    Chain() : Windows(false)
    {
        sources::registerAll();
        WindowRegistry::instance().createStartupWindows();
        dialog = frmAddBook();
        list->EditRow.beginInsert(newBookPresets(Clock::today()));
        dialog->setWindowTitle(u"添加新书籍资料"_qs);
        dialog->setCatalogueServer(server.db());
        // Tdm is one shared instance, so what is set here outlasts this Chain. The port is left to
        // startZ3950, which reads it once the server is running.
        Tdm &dm = Tdm::instance();
        dm.Z3950Database = u"Default"_qs;
        dm.Z3950Host = z3950.host();
        dialog->show();
    }
    ~Chain() { dialog->hide(); }

    // False means the server did not start; the tests that need it then skip instead of failing.
    bool startZ3950()
    {
        if (!z3950.start())
            return false;
        Tdm::instance().Z3950Port = z3950.port();
        return true;
    }
    // The key press is handled before this returns, so any answer or modal handler the lookup
    // needs must be set up first.
    void lookUp(const QString &isbn)
    {
        dialog->Edit2->setText(isbn);
        QTest::keyClick(dialog->Edit2, Qt::Key_Return);
    }
    // Until the search's completion has run.
    static bool searchDone() { return !sources::TQueryThread::isBusy() && !TfrmDaoChu::current(); }

    // Turns each row into a map from column name to value. The query asks for no order, so the
    // callers rely on counts and on tables with a single row.
    QList<QVariantMap> serverRows(const QString &table)
    {
        QList<QVariantMap> rows;
        QSqlQuery q = Db::exec(server.db(), u"SELECT * FROM %1"_qs.arg(fixture::q(table)));
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
            rows.append(row);
        }
        return rows;
    }
    void addBookInfo(const QVariantMap &values) { fixture::insertRow(server.db(), u"bookinfo"_qs, values); }
};

} // namespace

class TestIsbnChain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // The clock is fixed because GetTime is compared to the second. QtTest runs cleanup after a
    // failed test too, so the fixed time does not leak into the next one.
    void init() { Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(9, 30, 5))); }
    void cleanup() { Clock::reset(); }

    void uploadRowsOfAPickList()
    {
        TestDb server(TestDb::currentEngine(), true, Schema::Database::CatalogueServer);
        // A pick row is a list of 24 strings addressed by position. As the columns read back below
        // show, 0 is the title, 2 the author, 5 the price, 12 the abstract and 17 the ISBN.
        QStringList first(24);
        first[0] = u" It's a title "_qs;
        first[2] = u"O'Brien"_qs;
        first[5] = u"CNY 25.00"_qs;
        first[12] = u"Tom's book"_qs;
        first[17] = u"7-5053-1234-5"_qs;
        QStringList second(24);
        second[0] = u"第二本"_qs;
        second[17] = u"9787111111111"_qs;
        QCOMPARE(uploadFound(server.db(), { first, second }), 2);
        // Ordering by id gives the rows back in the order they were uploaded.
        QSqlQuery q
            = Db::exec(server.db(),
                       u"SELECT \"IsbnNo\", \"ISBN\", \"Title\", \"Author\", \"Abstract\", "
                       "\"Price\", \"Fjtitle\", \"BindingMode\" FROM \"bookinfo\" ORDER BY \"id\""_qs);
        QVERIFY(q.next());
        // The ISBN is normalised to 13 digits: 7-5053-1234-5 loses its last digit and gains 978,
        // giving 978750531234. Weighted 1 and 3 in turn the digits sum to 100, so the new check
        // digit is 0.
        QCOMPARE(q.value(0).toString(), u"9787505312340"_qs);
        QCOMPARE(q.value(1).toString(), u"7-5053-1234-5"_qs);
        // Outer blanks are trimmed and each apostrophe is stored as a double quote.
        QCOMPARE(q.value(2).toString(), u"It\"s a title"_qs);
        QCOMPARE(q.value(3).toString(), u"O\"Brien"_qs);
        QCOMPARE(q.value(4).toString(), u"Tom\"s book"_qs);
        QCOMPARE(q.value(5).toString(), u"CNY 25.00"_qs);
        QCOMPARE(q.value(6).toString(), QString());
        QCOMPARE(q.value(7).toString(), QString());
        QVERIFY(q.next());
        // An ISBN that already has 13 digits is stored unchanged.
        QCOMPARE(q.value(0).toString(), u"9787111111111"_qs);
        QVERIFY(!q.next());

        // The pick list's price goes through getJG; a price that is no number is 0.
        QCOMPARE(bookFromPickRow(first).value(u"书籍价格"_qs).toString(), u"25.00"_qs);
        QCOMPARE(storablePrice(u"1.2.3"_qs), u"0"_qs);
        QVERIFY(recordNotFound(server.db(), u"123"_qs, Clock::now()));
        QCOMPARE(Db::scalar(server.db(), u"SELECT \"GetTime\" FROM \"NotFind\""_qs).toString(),
                 u"2024-06-01 09:30:05"_qs);
    }

    void refusals()
    {
        Chain c;
        MessagesRecorder::Scope rec;
        c.lookUp(u"123456789"_qs);
        // Comparing the whole list also proves that the refusal is the only message: nine digits
        // stop the chain before any later step can speak.
        QCOMPARE(rec->texts(), QStringList { u"请输入13位ISBN号，不需要横线！"_qs });
        // A title of one Chinese character is three bytes or fewer; two are searched.
        c.dialog->Edit12->setText(u"书"_qs);
        c.dialog->SpeedButton16Click();
        QCOMPARE(rec->lastText(), u"书名太短！"_qs);
        // A title of blanks counts as no title and gets its own message, not the one for a short
        // title.
        c.dialog->Edit12->setText(u"  "_qs);
        c.dialog->SpeedButton16Click();
        QCOMPARE(rec->lastText(), u"请输入书名！"_qs);
    }

    // The catalogue server is asked by the normalised ISBN; the pre-catalogue
    // comes first and its shelf number is the dialog's own.
    void catalogueServerAndPreCatalogue()
    {
        Chain c;
        MessagesRecorder::Scope rec;
        // This one book in class TP31 makes the next shelf number 2, hence the call number TP31/2.
        books::addBook(
            c.db,
            { { u"书籍编号"_qs, u"B1"_qs }, { u"书籍名称"_qs, u"旧书"_qs }, { u"中图分类"_qs, u"TP31"_qs } });
        // The row is stored under the 13 digit form while the lookup types the hyphenated one, so
        // it is found only if the ISBN is converted first.
        c.addBookInfo({ { u"IsbnNo"_qs, u"9787505312340"_qs },
                        { u"Title"_qs, u"数据库原理"_qs },
                        { u"Price"_qs, u"CNY32.50"_qs },
                        { u"ClassCode"_qs, u"TP31"_qs },
                        { u"Fctitle"_qs, u"上册"_qs },
                        { u"Keywords"_qs, u"数据库"_qs } });
        c.lookUp(u"7-5053-1234-5"_qs);
        QCOMPARE(c.dialog->DBEdit2->text(), u"数据库原理"_qs);
        QCOMPARE(c.dialog->DBEdit3->text(), u"9787505312340"_qs);
        QCOMPARE(c.dialog->DBEdit5->text(), u"32.50"_qs);
        QCOMPARE(c.dialog->DBEdit19->text(), u"上册"_qs);
        QCOMPARE(c.dialog->DBEdit7->text(), u"数据库"_qs);
        QCOMPARE(c.dialog->DBEdit23->text(), u"2"_qs);
        QCOMPARE(c.dialog->DBEdit22->text(), u"TP31/2"_qs);
        // A hit empties the ISBN box for the next book, and LastIsbn keeps the text as it was
        // typed.
        QVERIFY(c.dialog->Edit2->text().isEmpty());
        QCOMPARE(c.dialog->LastIsbn, u"7-5053-1234-5"_qs);
        QVERIFY(rec->entries.isEmpty());

        // Added only after the server has answered for this ISBN, so that the next lookup has both
        // sources to choose from and shows which one wins.
        fixture::insertRow(c.db, u"书籍预编"_qs,
                           { u"标准ISBN"_qs, u"书籍名称"_qs, u"中图分类"_qs, u"书籍价格"_qs },
                           { u"7-5053-1234-5"_qs, u"预编的书"_qs, u"TP31"_qs, 12 });
        c.lookUp(u"7-5053-1234-5"_qs);
        QCOMPARE(c.dialog->DBEdit2->text(), u"预编的书"_qs);
        // The pre-catalogue's ISBN is copied as stored, hyphens included, unlike the server's
        // normalised one above.
        QCOMPARE(c.dialog->DBEdit3->text(), u"7-5053-1234-5"_qs);
        QCOMPARE(c.dialog->DBEdit22->text(), u"TP31/2"_qs);
        // Without the pre-catalogue the server answers again.
        c.dialog->CheckBox8->setChecked(false);
        c.lookUp(u"7-5053-1234-5"_qs);
        QCOMPARE(c.dialog->DBEdit2->text(), u"数据库原理"_qs);
    }

    void ownBookFirst()
    {
        Chain c;
        MessagesRecorder::Scope rec;
        // The same ISBN stands in the library and on the server under different titles, so the
        // title shown tells which source answered.
        books::addBook(c.db,
                       { { u"书籍编号"_qs, u"B1"_qs },
                         { u"书籍名称"_qs, u"已有的书"_qs },
                         { u"标准ISBN"_qs, u"9787505312340"_qs },
                         { u"种次号"_qs, u"7"_qs } });
        c.addBookInfo({ { u"IsbnNo"_qs, u"9787505312340"_qs }, { u"Title"_qs, u"服务器的书"_qs } });
        rec->answers << Messages::Answer::Yes;
        c.lookUp(u"9787505312340"_qs);
        QCOMPARE(rec->entries.first().text, u"检测到系统中已经存在相同的ISBN,是否调出相应信息？"_qs);
        QCOMPARE(c.dialog->DBEdit2->text(), u"已有的书"_qs);
        // The own book's shelf number is taken over as it is, not counted anew.
        QCOMPARE(c.dialog->DBEdit23->text(), u"7"_qs);
        // No: the chain goes on to the server.
        rec->answers << Messages::Answer::No;
        c.lookUp(u"9787505312340"_qs);
        QCOMPARE(c.dialog->DBEdit2->text(), u"服务器的书"_qs);
    }

    // Several books of the ISBN: the picker opens under the ISBN box,
    // wherever it stood before.
    void bookPickerOpensBelowTheIsbnBox()
    {
        Chain c;
        MessagesRecorder::Scope rec;
        for (const QString &n : { u"B1"_qs, u"B2"_qs })
            books::addBook(
                c.db,
                { { u"书籍编号"_qs, n }, { u"书籍名称"_qs, n }, { u"标准ISBN"_qs, u"9787505312340"_qs } });
        QPoint shownAt;
        // The position is read while the picker is open, before the choice closes it. Rows count
        // from 0, so row 1 is the second book, B2.
        auto pickSecond = [&](TfrmSelBook *p) {
            shownAt = p->pos();
            p->DBGridEh1->setCurrentRow(1);
            p->SpeedButton2Click();
        };
        for (const QPoint &before : { QPoint(3, 4), QPoint(400, 300) }) {
            // The picker may not have been created yet on the first pass; there is then nothing to
            // move.
            if (auto *p = qobject_cast<TfrmSelBook *>(WindowRegistry::instance().existing(u"frmSelBook"_qs)))
                p->move(before);
            // Registered before the lookup, because a modal picker holds lookUp until someone
            // chooses.
            ModalDriver::onNext<TfrmSelBook>(pickSecond);
            c.lookUp(u"9787505312340"_qs);
            // The expected point is the lower left corner of the ISBN box in screen coordinates.
            QCOMPARE(shownAt, c.dialog->Edit2->mapToGlobal(QPoint(0, c.dialog->Edit2->height())));
            QCOMPARE(c.dialog->DBEdit2->text(), u"B2"_qs);
        }
    }

    // Two records found: both go to the catalogue server, then the pick list
    // chooses; nothing found leaves the ISBN in NotFind; a dead server says so
    // and records nothing.
    void z3950SearchAndUpload()
    {
        Chain c;
        if (!c.startZ3950())
            QSKIP("yaz-ztest is not installed");
        MessagesRecorder::Scope rec;
        // The handler waits for the pick list that opens when the search completes, and takes the
        // second entry, index 1.
        ModalDriver::onNext<sources::TfrmSelWebBook>([](sources::TfrmSelWebBook *pick) {
            pick->ListView1->setCurrentItem(pick->ListView1->topLevelItem(1));
            pick->SpeedButton5Click();
        });
        c.lookUp(u"2-5053-1234-5"_qs);
        // The wait runs the event loop, which the completion needs. The emptied box is part of the
        // condition because it shows that the picked book has been taken over, not merely that the
        // thread has ended.
        QTRY_VERIFY_WITH_TIMEOUT(c.searchDone() && c.dialog->Edit2->text().isEmpty(), Waits::kLimitMs);
        const QList<QVariantMap> uploaded = c.serverRows(u"bookinfo"_qs);
        QCOMPARE(uploaded.size(), 2);
        QVERIFY(c.serverRows(u"NotFind"_qs).isEmpty());
        QVERIFY(rec->entries.isEmpty());
        QCOMPARE(c.dialog->Label43->text(), u"等待搜索......"_qs);

        c.lookUp(u"0-0000-0000-0"_qs);
        // Another ISBN typed while the search runs is not the one searched.
        c.dialog->Edit2->setText(u"9787111111111"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(c.searchDone() && !rec->entries.isEmpty(), Waits::kLimitMs);
        QCOMPARE(rec->lastText(),
                 u"未找到匹配记录！系统已经上传ISBN号到服务器，请2个工作日后在重新搜索！"_qs);
        // NotFind holds the ISBN as it was typed, hyphens included, with the time of the fixed
        // clock.
        const QList<QVariantMap> missing = c.serverRows(u"NotFind"_qs);
        QCOMPARE(missing.size(), 1);
        QCOMPARE(missing.first().value(u"ISBN"_qs).toString(), u"0-0000-0000-0"_qs);
        QCOMPARE(missing.first().value(u"GetTime"_qs).toString(), u"2024-06-01 09:30:05"_qs);

        // The next wait ends once a message is there, so the one from the previous search has to
        // go first or the wait could end too early.
        rec->clear();
        Tdm::instance().Z3950Port = QString::number(ZtestServer::unusedPort());
        c.lookUp(u"1-1111-1111-1"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(c.searchDone() && !rec->entries.isEmpty(), Waits::kLimitMs);
        QVERIFY(rec->lastText().startsWith(u"连接Z39.50服务器失败！"_qs));
        // The single row is the one from the search before; a failed connection adds none.
        QCOMPARE(c.serverRows(u"NotFind"_qs).size(), 1);
        // After a failure the box keeps its ISBN, so the same search can be repeated.
        QCOMPARE(c.dialog->Edit2->text(), u"1-1111-1111-1"_qs);
    }

    // A search whose dialog is closed before it ends changes nothing.
    void completionAfterCloseChangesNothing()
    {
        Chain c;
        if (!c.startZ3950())
            QSKIP("yaz-ztest is not installed");
        MessagesRecorder::Scope rec;
        c.lookUp(u"1-5053-1234-5"_qs);
        // Without this check the test could pass on a search that never started or had already
        // ended before the dialog was closed.
        QVERIFY(TfrmDaoChu::current()); // the search is under way
        c.dialog->BitBtn2Click();
        QTRY_VERIFY_WITH_TIMEOUT(c.searchDone(), Waits::kLimitMs);
        Waits::settle(); // whatever the completion queued
        // No upload, no message and no row still in editing: the late result has left no trace in
        // any of the three places it could reach.
        QVERIFY(c.serverRows(u"bookinfo"_qs).isEmpty());
        QVERIFY(rec->entries.isEmpty());
        QVERIFY(!c.list->EditRow.isEditing());
    }
};

QTEST_MAIN(TestIsbnChain)
#include "tst_isbnchain.moc"
