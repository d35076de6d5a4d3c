/*
 * Exercises the self-made barcode dialog from its code generator through to printed, decoded
 * labels. Most tests drive the form as a user would: fill its edits, call a button's click
 * handler, then compare the database, the grid and the recorded messages. Each test row gets its
 * own database and home directory, so nothing stored by one row reaches the next. Message boxes
 * and modal windows are answered by replies or handlers that must be queued before the click that
 * opens them.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ReportFixtures.h"
#include "TestDb.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Home.h"
#include "core/grid/DBGridEh.h"
#include "core/reportengine/ReportDesigner.h"
#include "core/reportengine/ReportPreviewWidget.h"
#include "core/reportengine/ReportPrinting.h"
#include "core/reportengine/yulanDlg.h"
#include "reports/labels/SelfBarcodes.h"
#include "reports/labels/pSelfDlg.h"

#include <QLineEdit>

namespace SB = reports::SelfBarcodes;

class TestSelfBarcodes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Shares the connection obtained from t. Being declared after t, it is also destroyed before
    // it.
    QSqlDatabase db;

    // Reads the codes straight from the database, so a test can tell what was stored apart from
    // what the grid shows. It relies on the code being the first column of the select, and the
    // rows keep that query's order.
    QStringList storedCodes() const
    {
        QStringList out;
        QSqlQuery q = Db::exec(db, SB::selectSql());
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Sets the five inputs that shape a run. An omitted prefix or suffix is cleared, not left from
    // the previous run, while the title and description in Edit3 and Edit4 are untouched.
    static void fill(TfrmpSelf &w, const QString &width, const QString &start, const QString &count,
                     const QString &prefix = {}, const QString &suffix = {})
    {
        w.Edit6->setText(width);
        w.Edit1->setText(start);
        w.Edit5->setText(count);
        w.Edit2->setText(prefix);
        w.Edit7->setText(suffix);
    }

private slots:
    // These are global data rows, so every test below runs once per engine row, multiplied by its
    // own data rows. Tests that don't depend on the engine skip all but SQLite.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Home::setDir(t->dir());
    }
    void cleanup()
    {
        // The handle is released before the TestDb goes, because Qt expects no QSqlDatabase copy
        // to be in use when its connection is removed.
        db = QSqlDatabase();
        t.reset();
    }

    void codesPadToTheWidthInGbkBytes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qlonglong>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("codes");
        // The width covers the whole code: 8 less one byte each for A and Z leaves six digits,
        // giving A000001Z.
        QTest::newRow("prefix and suffix") << 8 << 1LL << 3 << u"A"_qs << u"Z"_qs
                                           << QStringList { u"A000001Z"_qs, u"A000002Z"_qs, u"A000003Z"_qs };
        // The character takes two bytes in GBK, so width 6 leaves four digits. Counting characters
        // would give five digits, and UTF-8 bytes three.
        QTest::newRow("Chinese counts two")
            << 6 << 1LL << 1 << u"馆"_qs << QString() << QStringList { u"馆0001"_qs };
        QTest::newRow("Chinese suffix")
            << 7 << 9LL << 2 << QString() << u"号"_qs << QStringList { u"00009号"_qs, u"00010号"_qs };
        QTest::newRow("longer number is not cut")
            << 3 << 1234LL << 1 << QString() << QString() << QStringList { u"1234"_qs };
        // The prefix already exceeds the width, so the room for digits is negative. The number
        // must then come out unpadded, with nothing cut.
        QTest::newRow("prefix alone too long")
            << 2 << 5LL << 1 << u"ABC"_qs << QString() << QStringList { u"ABC5"_qs };
        QTest::newRow("count 0") << 8 << 1LL << 0 << u"A"_qs << QString() << QStringList();
        QTest::newRow("negative count") << 8 << 1LL << -2 << u"A"_qs << QString() << QStringList();
    }
    void codesPadToTheWidthInGbkBytes()
    {
        if (TestDb::currentEngine() != TestDb::Engine::SQLite)
            QSKIP("no database involved");
        QFETCH(int, width);
        QFETCH(qlonglong, start);
        QFETCH(int, count);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QStringList, codes);
        QCOMPARE(SB::codes(start, count, prefix, suffix, width), codes);
    }

    void inputsAreCheckedInOrder_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // All three inputs are bad here, yet only the width may be reported. Later rows likewise
        // leave later fields blank or wrong to pin the order width, start, count.
        QTest::newRow("width blank") << u" "_qs << u"x"_qs << u"x"_qs << u"请输入条码宽度！"_qs
                                     << u"Edit6"_qs;
        QTest::newRow("width not a number")
            << u"8a"_qs << u""_qs << u""_qs << u"条码宽度输入错误！"_qs << u"Edit6"_qs;
        QTest::newRow("width too large")
            << u"256"_qs << u"1"_qs << u"1"_qs << u"条码宽度不能超过255！"_qs << u"Edit6"_qs;
        QTest::newRow("start blank") << u"8"_qs << u""_qs << u""_qs << u"请输入条码起始数值！"_qs
                                     << u"Edit1"_qs;
        QTest::newRow("start not a number")
            << u"8"_qs << u"1.5"_qs << u""_qs << u"起始数值输入错误！"_qs << u"Edit1"_qs;
        // Above 2147483647, the largest 32-bit signed integer, so it is refused with the same
        // message as text that is no number.
        QTest::newRow("start beyond an integer")
            << u"8"_qs << u"3000000000"_qs << u"1"_qs << u"起始数值输入错误！"_qs << u"Edit1"_qs;
        QTest::newRow("start negative")
            << u"8"_qs << u"-1"_qs << u"1"_qs << u"起始数值输入错误！"_qs << u"Edit1"_qs;
        QTest::newRow("count blank") << u"8"_qs << u"1"_qs << u""_qs << u"请输入条码产生数量！"_qs
                                     << u"Edit5"_qs;
        QTest::newRow("count not a number")
            << u"8"_qs << u"1"_qs << u"三"_qs << u"条码产生数量输入错误！"_qs << u"Edit5"_qs;
        QTest::newRow("count over the cap")
            << u"8"_qs << u"1"_qs << u"100001"_qs << u"条码产生数量不能超过100000！"_qs << u"Edit5"_qs;
    }
    void inputsAreCheckedInOrder()
    {
        QFETCH(QString, width);
        QFETCH(QString, start);
        QFETCH(QString, count);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        MessagesRecorder::Scope rec;
        TfrmpSelf w(db);
        w.FormShow();
        fill(w, width, start, count);
        w.BitBtn1Click();
        // Exactly one message proves that checking stops at the first bad input.
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.first().text, message);
        QCOMPARE(rec->entries.first().caption, u"提示"_qs);
        QCOMPARE(rec->entries.first().icon, Messages::Icon::Warning);
        // Guards the dereference below. focusWidget() gives the child that last took focus inside
        // the form, even when the window is not active.
        QVERIFY(w.focusWidget());
        QCOMPARE(w.focusWidget()->objectName(), focus);
        QVERIFY(storedCodes().isEmpty());
    }

    void runsAddToTheTableAfterTheQuestion()
    {
        MessagesRecorder::Scope rec;
        TfrmpSelf w(db);
        w.FormShow();
        QCOMPARE(w.focusWidget(), w.Edit6);
        fill(w, u"8"_qs, u"1"_qs, u"3"_qs, u"A"_qs, u"Z"_qs);
        w.Edit3->setText(u"书架"_qs);
        w.Edit4->setText(u"一楼"_qs);
        w.BitBtn1Click();
        QVERIFY(rec->entries.isEmpty()); // an empty table asks nothing
        QCOMPARE(storedCodes(), (QStringList { u"A000001Z"_qs, u"A000002Z"_qs, u"A000003Z"_qs }));
        QCOMPARE(w.DBGridEh1->loadedRows(), 3);
        QCOMPARE(w.DBGridEh1->value(0, u"上方标题"_qs).toString(), u"书架"_qs);
        QCOMPARE(w.DBGridEh1->value(2, u"下方描述"_qs).toString(), u"一楼"_qs);

        // Rows present: No adds nothing, Yes adds the run to what is there.
        fill(w, u"8"_qs, u"4"_qs, u"2"_qs, u"A"_qs, u"Z"_qs);
        // The answer must be queued before the click, since the table now holds three rows and the
        // form asks before adding.
        rec->answers.enqueue(Messages::Answer::No);
        w.BitBtn1Click();
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.first().kind, u"confirm"_qs);
        QCOMPARE(rec->entries.first().text, u"数据库中有数据，是否继续产生条形码？"_qs);
        QCOMPARE(storedCodes().size(), 3);
        rec->answers.enqueue(Messages::Answer::Yes);
        w.BitBtn1Click();
        QCOMPARE(storedCodes().size(), 5);
        QCOMPARE(w.DBGridEh1->loadedRows(), 5);

        // Count 0 passes the checks and adds nothing.
        fill(w, u"8"_qs, u"1"_qs, u"0"_qs);
        rec->answers.enqueue(Messages::Answer::Yes);
        w.BitBtn1Click();
        QCOMPARE(storedCodes().size(), 5);

        // Drops the earlier questions so that the final comparison sees only the message from
        // clearing the table.
        rec->clear();
        w.Button3Click();
        QVERIFY(storedCodes().isEmpty());
        QCOMPARE(w.DBGridEh1->loadedRows(), 0);
        QCOMPARE(rec->texts(), QStringList { u"数据清空完毕！"_qs });
    }

    void aFailedRunWritesNone()
    {
        // A unique code column makes the second code of the run fail.
        Db::exec(db, u"CREATE UNIQUE INDEX barcode_code ON \"barcode\" (\"条形码\")"_qs);
        Db::exec(db, u"INSERT INTO \"barcode\" (\"条形码\") VALUES ('A2')"_qs);
        MessagesRecorder::Scope rec;
        TfrmpSelf w(db);
        w.FormShow();
        // The run is A1, A2, A3. A1 is free and A2 collides, so A1 must be undone as well for the
        // table to end with the original A2 alone.
        fill(w, u"2"_qs, u"1"_qs, u"3"_qs, u"A"_qs);
        rec->answers.enqueue(Messages::Answer::Yes);
        w.BitBtn1Click();
        // The question about existing rows comes first, then the error.
        QCOMPARE(rec->entries.size(), 2);
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Error);
        QCOMPARE(storedCodes(), QStringList { u"A2"_qs });
        QCOMPARE(w.DBGridEh1->loadedRows(), 1);
    }

    void printedLabelsDecodeToTheirCodes()
    {
        if (TestDb::currentEngine() != TestDb::Engine::SQLite)
            QSKIP("the rendering does not depend on the engine");
        MessagesRecorder::Scope rec;
        TfrmpSelf w(db);
        w.FormShow();
        // Starting at 98 carries the run over from two to three digits, which must not change the
        // code length: SJ000099 is followed by SJ000100.
        fill(w, u"8"_qs, u"98"_qs, u"5"_qs, u"SJ"_qs);
        w.Edit3->setText(u"图书馆"_qs);
        w.BitBtn1Click();

        // "打印条码" shows the rows in the preview window.
        PreparedReport shown;
        // Registered before the click because the preview is modal. The handler copies the report
        // out before closing the window, so it can be rendered afterwards.
        ModalDriver::onNext<TfrmYulan>([&shown](TfrmYulan *y) {
            shown = y->frPreview1()->report();
            y->reject();
        });
        w.Button2Click();
        QCOMPARE(shown.rowCount, 5);

        const QString pdf = QDir(t->dir()).filePath(u"codes.pdf"_qs);
        QString error;
        QVERIFY2(ReportPrinting::toPdf(shown, pdf, &error), qPrintable(error));
        const QStringList pages = ReportFixtures::pdfToPng(pdf, t->dir(), u"codes"_qs, 300);
        QStringList decoded = ReportFixtures::decode(pages);
        // Sorting removes any dependence on the order in which the barcodes are found.
        // Equal-length, zero-padded codes sort as text in numeric order.
        decoded.sort();
        QCOMPARE(
            decoded,
            (QStringList { u"SJ000098"_qs, u"SJ000099"_qs, u"SJ000100"_qs, u"SJ000101"_qs, u"SJ000102"_qs }));
        // Optional output for looking at the results by eye: the variable's value is used as the
        // target directory. QFile::copy does not overwrite, so an existing zdy.png stays as it
        // was.
        if (qEnvironmentVariableIsSet("TSG_KEEP_RENDERS")) {
            QFile::copy(pages.first(), qEnvironmentVariable("TSG_KEEP_RENDERS") + u"/zdy.png"_qs);
            w.grab().save(qEnvironmentVariable("TSG_KEEP_RENDERS") + u"/pself.png"_qs);
        }
        QVERIFY(rec->entries.isEmpty());
    }

    void designAndExport()
    {
        if (TestDb::currentEngine() != TestDb::Engine::SQLite)
            QSKIP("no database difference");
        MessagesRecorder::Scope rec;
        TfrmpSelf w(db);
        w.FormShow();
        fill(w, u"4"_qs, u"1"_qs, u"2"_qs);
        w.BitBtn1Click();

        QString designed;
        ModalDriver::onNext<ReportDesigner>([&designed](ReportDesigner *d) {
            designed = d->templateFile();
            // The call goes through QDialog, where reject() is public; as it is virtual, an
            // override in the designer still runs.
            static_cast<QDialog *>(d)->reject();
        });
        w.Button1Click();
        QCOMPARE(designed, u"report/zdy.frf"_qs);

        const QString file = QDir(t->dir()).filePath(u"codes"_qs);
        rec->fileNames.enqueue(file);
        rec->answers.enqueue(Messages::Answer::No); // not opened afterwards
        w.Button5Click();
        // The name was supplied without an extension, so the export has to append .xls. QFileInfo
        // reports size 0 for a missing file, so this catches both no file and an empty one.
        QVERIFY(QFileInfo(file + u".xls"_qs).size() > 0);
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSelfBarcodes)
#include "tst_selfbarcodes.moc"
