/*
 * Runs the importers without any window. A test writes mapping and numbering rows, builds records,
 * turns them into a preview and hands that to check or import, then compares the returned result
 * with the rows in the tables. The mapping is read when the preview is made, so a changed mapping
 * needs a new preview. Tests and data rows start from their own Fixture, so neither rows nor
 * counters carry over.
 */
#include <QtTest>

// The import run: its refusals before anything is written, the records
// it counts as failed, the price option and the three targets, and the
// rows it stores against a recorded result.

#include "TestDb.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "marc/MarcImportFixture.h"

using namespace marctest;

class TestMarcImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // Runs before each test function and data row, so that whatever is taken from Clock is the
    // same on any day. cleanup puts the clock back, also after a failed check.
    void init() { Clock::setNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    void cleanup() { Clock::reset(); }

    void refusalsBeforeAnythingIsWritten()
    {
        Fixture t;
        // Numbering is automatic by default, so {} stands for automatic numbers in these tests and
        // manual for numbers taken from the record.
        MarcImportOptions manual;
        manual.autoNumber = false;
        QCOMPARE(t.books.check({}, MarcTarget::Books, {}), u"请先预览Marc数据！"_qs);

        // The title is the sole target, so manual numbering has no column to take the number from.
        // The same preview passes for the pre-catalogue further down.
        setMapping(t.db, u"marc"_qs, u"图书字段"_qs, { column(u"200"_qs, u"a"_qs, u"书籍名称"_qs) });
        MarcPreview p = previewOf(t.books, book(u"甲"_qs));
        QCOMPARE(t.books.import(p, MarcTarget::Books, manual).stopError,
                 u"系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"_qs);
        // The pre-catalogue has no numbers to look for.
        QVERIFY(t.books.check(p, MarcTarget::PreCatalogue, manual).isEmpty());

        // Two faults in one mapping: there is no 期刊编号 target, and 作者信息 is not a column of 期刊资料.
        // Manual numbering reports the first; automatic numbering gets past it and stops at the
        // second.
        setMapping(
            t.db, u"marcqk"_qs, u"期刊字段"_qs,
            { column(u"200"_qs, u"a"_qs, u"期刊名称"_qs), column(u"200"_qs, u"f"_qs, u"作者信息"_qs) });
        p = previewOf(t.periodicals, book(u"甲"_qs));
        QCOMPARE(t.periodicals.check(p, MarcTarget::Periodicals, manual),
                 u"系统没有检测到【期刊编号】字段，请选择 期刊自动编号！"_qs);
        const MarcImportResult r = t.periodicals.import(p, MarcTarget::Periodicals, {});
        QCOMPARE(r.stopError, u"导入数据库字段【作者信息】在【期刊资料】中不存在，没有导入任何数据！"_qs);
        // One unknown column refuses the whole import, not just the value meant for it.
        QCOMPARE(r.stored, 0);

        // A target that names the key; a mapping column in other letter case is the column.
        setMapping(t.db, u"marc"_qs, u"图书字段"_qs, { column(u"200"_qs, u"a"_qs, u"id"_qs) });
        p = previewOf(t.books, book(u"甲"_qs));
        QVERIFY(t.books.check(p, MarcTarget::Books, {}).contains(u"自动编号"_qs));

        // A broken counter stops the import before the first row.
        Db::exec(t.db,
                 u"UPDATE %1 SET %2 = NULL"_qs.arg(fixture::q(u"系统信息"_qs), fixture::q(u"编号值"_qs)));
        // The mapping is made valid again, so the NULL counter is the one reason left for a
        // refusal.
        setMapping(t.db, u"marc"_qs, u"图书字段"_qs, { column(u"200"_qs, u"a"_qs, u"书籍名称"_qs) });
        p = previewOf(t.books, book(u"甲"_qs));
        QVERIFY(!t.books.check(p, MarcTarget::Books, {}).isEmpty());
        QVERIFY(t.books.import(p, MarcTarget::Books, {}).stopped());

        // Counted once at the end, this covers the refused imports above together.
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 0);
        QCOMPARE(fixture::count(t.db, u"期刊资料"_qs), 0);
    }

    // A malformed record and a row the database refuses are counted; the
    // import goes on with the next one and does not say "success".
    void failedRecordsAreCounted()
    {
        Fixture t;
        // Width 4 without a prefix, starting at 1, gives 0001, 0002 and so on.
        setNumbering(t.db, QString(), 4, QString(), 1);
        setMapping(
            t.db, u"marc"_qs, u"图书字段"_qs,
            { column(u"200"_qs, u"a"_qs, u"书籍名称"_qs), column(u"210"_qs, u"d"_qs, u"入库时间"_qs) });
        // Puts free text where the mapping expects a date for 入库时间, so a record can be well formed
        // and still be turned down by the database.
        auto dated = [](const QString &title, const QString &date) {
            return buildMarcGbk({ { u"200"_qs, dataField(u"1 "_qs, { { 'a', title } }) },
                                  { u"210"_qs, dataField(u"  "_qs, { { 'd', date } }) } });
        };
        // In order: a good record, one cut to 40 bytes and closed again, one whose date the
        // database cannot take, and another good one to show that the run continues.
        const QByteArray file
            = oneLine({ dated(u"甲"_qs, u"2024-01-02"_qs), dated(u"乙"_qs, u"2024"_qs).left(40) + kEnd,
                        dated(u"丙"_qs, u"二〇二四年"_qs), dated(u"丁"_qs, u"2024-03-04"_qs) });
        const MarcPreview p = previewOf(t.books, file);
        QCOMPARE(p.records, 4);
        // The list of unreadable records counts from 0, so 1 means 乙. The message text counts from
        // 1, which is why the refused 丙 at index 2 is reported as 第3条 below.
        QCOMPARE(p.unreadable, QList<int> { 1 });
        const MarcImportResult r = t.books.import(p, MarcTarget::Books, {});
        QCOMPARE(r.stored, 2);
        QCOMPARE(r.refused, 1);
        QCOMPARE(r.unreadable, 1);
        QVERIFY2(r.firstError.startsWith(u"第3条Marc数据："_qs), qPrintable(r.firstError));
        // The 2 failures in the text are the refused record and the unreadable one together; with
        // the 2 stored they make up the 4 records of the file.
        QVERIFY(r.message().startsWith(u"导入数据完成：成功导入2条记录，2条记录导入失败！"_qs));
        QVERIFY(r.message().contains(u"其中1条Marc数据无法读取"_qs));
        // 乙 is dropped without taking a number: 甲 has 0001, 丙 spends 0002 and 丁 gets 0003.
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍名称"_qs), (QStringList { u"甲"_qs, u"丁"_qs }));
        // The refused row used up its number, as the counter does for it.
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍编号"_qs), (QStringList { u"0001"_qs, u"0003"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"入库时间"_qs).value(1).left(10), u"2024-03-04"_qs);
    }

    // The price is the first number in the text, whatever surrounds it: "12.50,15.00" gives 12.5
    // and "38.5元" gives 38.5. Text without a usable number gives 0, and "1.2.3" counts as unusable
    // instead of being read as 1.2. A bad price does not fail the record, since the test expects
    // one stored row in each case.
    void priceOption_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("importPrice");
        QTest::addColumn<double>("stored");
        QTest::newRow("currency prefix") << u"CNY25.00"_qs << true << 25.0;
        QTest::newRow("two prices") << u"12.50,15.00"_qs << true << 12.5;
        QTest::newRow("yuan after the digits") << u"38.5元"_qs << true << 38.5;
        QTest::newRow("empty") << QString() << true << 0.0;
        QTest::newRow("no digits") << u"赠送"_qs << true << 0.0;
        QTest::newRow("two points") << u"1.2.3"_qs << true << 0.0;
        QTest::newRow("option off") << u"CNY25.00"_qs << false << 0.0;
    }
    void priceOption()
    {
        QFETCH(QString, price);
        QFETCH(bool, importPrice);
        // This local hides the function stored of marctest within the test.
        QFETCH(double, stored);
        // No mapping is set here, so the import uses the rows the test database comes with.
        Fixture t;
        MarcImportOptions options;
        options.importPrice = importPrice;
        const MarcImportResult r = t.books.import(previewOf(t.books, book(u"甲"_qs, u"TP311"_qs, price)),
                                                  MarcTarget::Books, options);
        QCOMPARE(r.stored, 1);
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍价格"_qs).value(0).toDouble(), stored);
    }

    void preCatalogue()
    {
        Fixture t;
        // The counter is set to 41 so that the check at the end can show that the pre-catalogue
        // left it alone.
        setNumbering(t.db, QString(), 6, u"A"_qs, 41);
        const MarcPreview p = previewOf(
            t.books, oneLine({ book(u"甲"_qs, u"TP311"_qs, u"CNY25.00"_qs, u"B1,B2"_qs), book(u"乙"_qs) }));
        MarcImportOptions manual;
        manual.autoNumber = false;
        const MarcImportResult r = t.books.import(p, MarcTarget::PreCatalogue, manual);
        QCOMPARE(r.stored, 2); // one row per record, numbers or not
        QCOMPARE(values(t.db, u"书籍预编"_qs, u"书籍名称"_qs), (QStringList { u"甲"_qs, u"乙"_qs }));
        // The number column stays NULL even for 甲, whose record lists B1 and B2.
        QCOMPARE(values(t.db, u"书籍预编"_qs, u"书籍编号"_qs), (QStringList { u"<null>"_qs, u"<null>"_qs }));
        QCOMPARE(values(t.db, u"书籍预编"_qs, u"书籍价格"_qs).value(0).toDouble(), 25.0);
        QCOMPARE(values(t.db, u"书籍预编"_qs, u"中图分类"_qs), (QStringList { u"TP311"_qs, u"TP311"_qs }));
        QCOMPARE(stored(t.db, u"编号值"_qs), 41);
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 0);
    }

    void periodicals()
    {
        Fixture t;
        // Periodicals count with their own prefix and counter: three records from 7 give Q0007 to
        // Q0009 and leave the counter at 10, while the book counter keeps its 1.
        setNumbering(t.db, u"期刊"_qs, 5, u"Q"_qs, 7);
        // Serials carry their standard number in field 011, where book uses 010, so this test
        // builds its own records. Field 905 is added when numbers are given.
        auto serial = [](const QString &title, const QString &numbers) {
            QList<testsupport::MarcField> fields {
                { u"011"_qs, dataField(u"  "_qs, { { 'a', u"1000-1234"_qs }, { 'd', u"CNY12.00"_qs } }) },
                { u"200"_qs, dataField(u"1 "_qs, { { 'a', title }, { 'f', u"主编"_qs } }) }
            };
            if (!numbers.isEmpty())
                fields.append({ u"905"_qs, dataField(u"  "_qs, { { 'b', numbers } }) });
            return buildMarcGbk(fields);
        };
        MarcImportResult r = t.periodicals.import(
            previewOf(t.periodicals,
                      oneLine({ serial(u"甲刊"_qs, {}), serial(u"乙刊"_qs, {}), serial(u"丙刊"_qs, {}) })),
            MarcTarget::Periodicals, {});
        QCOMPARE(r.stored, 3);
        QCOMPARE(values(t.db, u"期刊资料"_qs, u"期刊编号"_qs),
                 (QStringList { u"Q0007"_qs, u"Q0008"_qs, u"Q0009"_qs }));
        QCOMPARE(stored(t.db, u"期刊编号值"_qs), 10);
        QCOMPARE(stored(t.db, u"编号值"_qs), 1);
        QCOMPARE(values(t.db, u"期刊资料"_qs, u"期刊价格"_qs).value(0).toDouble(), 12.0);
        QCOMPARE(values(t.db, u"期刊资料"_qs, u"馆藏总量"_qs).value(0), u"1"_qs);
        QCOMPARE(values(t.db, u"期刊资料"_qs, u"主编信息"_qs).value(0), u"主编"_qs);

        MarcImportOptions manual;
        manual.autoNumber = false;
        // One record with two numbers becomes two rows, stored from the end of the list as for
        // books. mid(3) skips the three rows of the first import.
        r = t.periodicals.import(previewOf(t.periodicals, serial(u"丁刊"_qs, u"K1,K2"_qs)),
                                 MarcTarget::Periodicals, manual);
        QCOMPARE(r.stored, 2);
        QCOMPARE(values(t.db, u"期刊资料"_qs, u"期刊编号"_qs).mid(3), (QStringList { u"K2"_qs, u"K1"_qs }));
    }

    // The rows an import stores, column by column, against a recorded
    // result: into books with every option, the pre-catalogue and, from the
    // same file, periodicals.
    void sampleRowsKeepTheirValues()
    {
        Fixture t;
        setNumbering(t.db, QString(), 6, u"A"_qs, 41);
        setNumbering(t.db, u"期刊"_qs, 5, u"Q"_qs, 7);
        // Puts a book of class I247.5 in place beforehand, a class that a quarter of the sample
        // records use before the unclassed ones drop out. Its row comes first in ID order and is
        // cut off again by mid(1) before the comparison.
        fixture::addBook(t.db, u"X1"_qs, u"旧书"_qs, u"I247.5"_qs);
        const QByteArray file = sampleFile();
        // Smaller than the 48 records, so the book imports have to go on past a full batch. The
        // periodicals importer keeps its own batch size.
        t.books.batchSize = 20;
        for (const MarcTarget target : { MarcTarget::Books, MarcTarget::PreCatalogue }) {
            const MarcImportResult r = t.books.import(previewOf(t.books, file), target, {});
            QCOMPARE(r.stored, 48);
        }
        QCOMPARE(t.periodicals.import(previewOf(t.periodicals, file), MarcTarget::Periodicals, {}).stored,
                 48);
        // The order of the three tables is part of the recorded result and must match the file.
        QStringList rows = dump(t.db, u"书籍资料"_qs).mid(1);
        rows += dump(t.db, u"书籍预编"_qs);
        rows += dump(t.db, u"期刊资料"_qs);

        const QString path = QStringLiteral(TSG_FIXTURES_DIR "/marc/import-sample.txt");
        QFile expected(path);
        // With the variable set, the test records instead of comparing: it overwrites the expected
        // file and returns. This happens for each engine row, so the rows of the last one remain.
        // Set it after an intended change, then run again without it.
        if (qEnvironmentVariableIsSet("TSG_WRITE_EXPECTED")) {
            QVERIFY(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
            expected.write(rows.join(u'\n').toUtf8() + '\n');
            return;
        }
        QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(path));
        // Skipping empty parts drops the one after the final newline, which would otherwise count
        // as an extra row.
        const QStringList want = QString::fromUtf8(expected.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // The sizes are compared first, here and for the cells, so the indexing below stays within
        // both lists.
        QCOMPARE(rows.size(), want.size());
        for (int i = 0; i < rows.size(); ++i) {
            // Comparing cell by cell makes a failure show one "column=value" pair instead of two
            // long lines.
            const QStringList got = rows[i].split(u'\t'), expect = want[i].split(u'\t');
            QCOMPARE(got.size(), expect.size());
            for (int c = 0; c < got.size(); ++c)
                QCOMPARE(got[c], expect[c]);
        }
    }
};

// The import needs no widgets, so a plain core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestMarcImport)
#include "tst_marcimport.moc"
