/*
 * Runs whole imports against a test database and checks the numbers the stored books end up with.
 * A test builds a Fixture, turns raw MARC bytes into a preview, passes it to import and reads the
 * table back by column. Counted shelf numbers follow one rule: distinct titles already in the
 * class, plus one. Some tests add trouble from outside, such as a read made to fail, and one runs
 * two importers in threads with a connection each. The clock is pinned before a test and released
 * after it.
 */
#include <QtTest>

// The numbers an import gives: item numbers from the counter or the
// records, shelf-sequence and call numbers, on a counter that fails and
// from two workstations at once.

#include "TestDb.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "marc/MarcImportFixture.h"
#include "support/UnreadableTable.h"

#include <QSqlDriver>

#include <sqlite3.h>
#include <thread>

using namespace marctest;

class TestMarcNumbers : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are Qt's global data: a test runs once per engine row,
    // multiplied by the rows of its own _data slot.
    void initTestCase_data() { TestDb::addEngineRows(); }
    // A fixed moment lets the stock date be compared as text; cleanup runs after a failed test
    // too, so the pinned time does not reach the next one.
    void init() { Clock::setNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    void cleanup() { Clock::reset(); }

    void automaticNumbersFollowTheCounter()
    {
        Fixture t;
        // Width 6 includes the prefix: A and 41 give A00041. 41 is the next number to hand out,
        // not the last one used.
        setNumbering(t.db, QString(), 6, u"A"_qs, 41);
        t.books.batchSize = 2; // three rows over two transactions
        const MarcPreview p = previewOf(
            t.books, oneLine({ book(u"甲"_qs), book(u"乙"_qs), book(u"丙"_qs, QString(), QString()) }));
        QCOMPARE(p.records, 3);
        QList<int> steps;
        const MarcImportResult r = t.books.import(p, MarcTarget::Books, {}, [&](int step, int total) {
            QCOMPARE(total, 3);
            steps.append(step);
        });
        QCOMPARE(r.stored, 3);
        QCOMPARE(r.failed(), 0);
        QCOMPARE(r.message(), u"导入数据成功！共导入3条记录。"_qs);
        QCOMPARE(steps, (QList<int> { 1, 2, 3 }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍编号"_qs),
                 (QStringList { u"A00041"_qs, u"A00042"_qs, u"A00043"_qs }));
        // Three numbers given from 41 leave 44, so the counter again holds the next free number.
        QCOMPARE(stored(t.db, u"编号值"_qs), 44);
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍名称"_qs),
                 (QStringList { u"甲"_qs, u"乙"_qs, u"丙"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"作者信息"_qs),
                 (QStringList { u"张三"_qs, u"张三"_qs, u"张三"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"入库时间"_qs).value(0).left(10), u"2024-05-06"_qs);
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"在馆状态"_qs),
                 (QStringList { u"在馆"_qs, u"在馆"_qs, u"在馆"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"藏书总量"_qs), (QStringList { u"1"_qs, u"1"_qs, u"1"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"馆内剩余"_qs), (QStringList { u"1"_qs, u"1"_qs, u"1"_qs }));
        // "CNY25.00" gives 25; a record without a price gives 0.
        QCOMPARE(Db::scalar(
                     t.db,
                     u"SELECT sum(%1) FROM %2"_qs.arg(fixture::q(u"书籍价格"_qs), fixture::q(u"书籍资料"_qs)))
                     .toDouble(),
                 50.0);
        // The sum alone would accept the prices on the wrong rows; this ties the 0 to 丙, the last
        // record.
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍价格"_qs).last().toDouble(), 0.0);
    }

    // One record can stand for several copies: its number field is split at the commas and each
    // piece becomes a row with the same title.
    void manualNumbers()
    {
        Fixture t;
        setNumbering(t.db, QString(), 6, u"A"_qs, 41);
        const MarcPreview p
            = previewOf(t.books, oneLine({ book(u"甲"_qs, u"TP311"_qs, u"CNY25.00"_qs, u"B1,B2,B3"_qs) }));
        MarcImportOptions manual;
        manual.autoNumber = false;
        const MarcImportResult r = t.books.import(p, MarcTarget::Books, manual);
        QCOMPARE(r.stored, 3);
        QCOMPARE(r.failed(), 0);
        // The pieces are stored back to front, B3 first; the first error of the second import
        // depends on that order too.
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍编号"_qs),
                 (QStringList { u"B3"_qs, u"B2"_qs, u"B1"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍名称"_qs),
                 (QStringList { u"甲"_qs, u"甲"_qs, u"甲"_qs }));
        QCOMPARE(stored(t.db, u"编号值"_qs), 41); // manual numbers leave the counter

        // Again: every number is taken now, and an empty one stores nothing.
        const MarcPreview again
            = previewOf(t.books, oneLine({ book(u"乙"_qs, u"TP311"_qs, u"CNY25.00"_qs, u" ,b1,B4"_qs) }));
        // The field splits into a blank, b1 and B4. From the end, B4 is new and stored, b1 clashes
        // with B1 because case is ignored, and the blank is refused. So the first error kept is
        // the one about b1.
        const MarcImportResult second = t.books.import(again, MarcTarget::Books, manual);
        QCOMPARE(second.stored, 1);
        QCOMPARE(second.refused, 2);
        QVERIFY2(second.firstError.contains(u"书籍编号已经存在"_qs), qPrintable(second.firstError));
        QVERIFY(!second.message().contains(u"成功！"_qs));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍编号"_qs).last(), u"B4"_qs);
    }

    void shelfAndCallNumbers()
    {
        Fixture t;
        // I247.5 and i247.5 are one class. With X3 repeating a title, it has three books but two
        // titles.
        fixture::addBook(t.db, u"X1"_qs, u"旧书一"_qs, u"I247.5"_qs);
        fixture::addBook(t.db, u"X2"_qs, u"旧书二"_qs, u"i247.5"_qs);
        fixture::addBook(t.db, u"X3"_qs, u"旧书二"_qs, u"I247.5"_qs); // same title: no new group
        const MarcPreview p
            = previewOf(t.books,
                        oneLine({ book(u"新书甲"_qs, u"I247.5"_qs), book(u"新书乙"_qs, u"I247.5"_qs),
                                  book(u"另类"_qs, u"K825"_qs) }));
        QCOMPARE(t.books.import(p, MarcTarget::Books, {}).stored, 3);
        // mid(3) skips the old books. Two titles give 新书甲 3; it is then the third title, so 新书乙
        // gets 4. K825 has no books and starts at 1.
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"种次号"_qs).mid(3),
                 (QStringList { u"3"_qs, u"4"_qs, u"1"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"索书号"_qs).mid(3),
                 (QStringList { u"I247.5/3"_qs, u"I247.5/4"_qs, u"K825/1"_qs }));

        // Without the option, a mapped 种次号 makes the call number.
        MarcImportOptions keep;
        keep.shelfNumbers = false;
        QList<MarcMapping> rows = t.books.readMapping();
        rows.append(column(u"690"_qs, u"v"_qs, u"种次号"_qs));
        setMapping(t.db, u"marc"_qs, u"图书字段"_qs, rows);
        const QByteArray withSequence
            = buildMarcGbk({ { u"200"_qs, dataField(u"1 "_qs, { { 'a', u"丙"_qs } }) },
                             { u"690"_qs, dataField(u"  "_qs, { { 'a', u"K825"_qs }, { 'v', u"7"_qs } }) } });
        QCOMPARE(t.books.import(previewOf(t.books, withSequence), MarcTarget::Books, keep).stored, 1);
        // K825 already holds 另类, so counting would have given 2; the 7 shows the mapped value was
        // kept.
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"种次号"_qs).last(), u"7"_qs);
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"索书号"_qs).last(), u"K825/7"_qs);
    }

    // A read of the shelf counter that fails is never taken for a class
    // without titles: the records go again one by one and each reads its
    // class afresh or fails and is counted. On SQLite the titles' statement
    // is interrupted after its first row (the next step fails); on
    // PostgreSQL another workstation holds the table past the lock time-out.
    void aCounterThatCannotReadNeverGuesses_data()
    {
        QTest::addColumn<int>("failures"); // times the titles' read fails
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("callNumbers");
        // Two B2 titles are on the shelf, so the new B2 records get 3, 4 and 5. Passing failures
        // must not change these numbers.
        const QStringList all { u"B2/3"_qs, u"B2/4"_qs, u"B2/5"_qs, u"K1/1"_qs };
        QTest::newRow("once") << 1 << u"导入数据成功！共导入4条记录。"_qs << all;
        QTest::newRow("twice") << 2 << u"导入数据成功！共导入4条记录。"_qs << all;
        // 1000 is meant to outlast the reads of four records. K1 has no titles, so its read has no
        // second row to fail on and that record is stored.
        QTest::newRow("always") << 1000 << u"导入数据完成：成功导入1条记录，3条记录导入失败！"_qs
                                << QStringList { u"K1/1"_qs };
    }
    void aCounterThatCannotReadNeverGuesses()
    {
        QFETCH(int, failures);
        QFETCH(QString, message);
        QFETCH(QStringList, callNumbers);
        Fixture t;
        fixture::addBook(t.db, u"X1"_qs, u"旧书一"_qs, u"B2"_qs);
        fixture::addBook(t.db, u"X2"_qs, u"旧书二"_qs, u"B2"_qs);
        const MarcPreview p = previewOf(t.books,
                                        oneLine({ book(u"甲"_qs, u"B2"_qs), book(u"乙"_qs, u"B2"_qs),
                                                  book(u"丙"_qs, u"B2"_qs), book(u"丁"_qs, u"K1"_qs) }));
        if (t.test.engine() == TestDb::Engine::PostgreSQL) {
            if (failures != 1000)
                QSKIP("a failed statement ends the PostgreSQL unit: the import stops");
            QSqlDatabase other = TestDb::openPg(u"holder"_qs, t.test.databaseName());
            QVERIFY(other.transaction());
            Db::exec(other, u"LOCK TABLE \"书籍资料\" IN ACCESS EXCLUSIVE MODE"_qs);
            // Without a time-out the import would wait for a lock that this same thread releases
            // only after import returns.
            Db::exec(t.db, u"SET lock_timeout = '300ms'"_qs);
            const MarcImportResult r = t.books.import(p, MarcTarget::Books, {});
            // The lock has to go before the rows are counted below, when the time-out is off again
            // and the count would wait for it.
            other.rollback();
            // Qt wants no QSqlDatabase copy left on a connection that is being removed.
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"holder"_qs);
            Db::exec(t.db, u"SET lock_timeout = 0"_qs);
            QVERIFY(r.stopped());
            QVERIFY2(r.message().startsWith(
                         u"导入数据中断！已导入0条记录，0条记录导入失败，其余记录没有导入。"_qs),
                     qPrintable(r.message()));
            QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 2);
            return;
        }

        // The titles' statement fails in the step after its first row: that
        // step is interrupted through SQLite's progress handler.
        struct Fault
        {
            // Interruptions still to deliver, counted down as each one fires.
            int left;
            // The titles' statement being followed, or null once its handle runs other SQL.
            sqlite3_stmt *titles = nullptr;
            int rows = 0;
            // Set by the trace callback and consumed by the progress handler, because a trace
            // callback cannot stop a statement itself.
            bool armed = false;
        } fault { failures };
        // Qt's SQLite driver returns a QVariant holding a sqlite3 pointer, so data() is the
        // address of that pointer and needs one more dereference.
        sqlite3 *handle = *static_cast<sqlite3 *const *>(t.db.driver()->handle().data());
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW,
            [](unsigned kind, void *context, void *statement, void *sql) -> int {
                auto *f = static_cast<Fault *>(context);
                if (kind == SQLITE_TRACE_STMT) {
                    // The titles' query is known by this piece of its SQL. If the importer's
                    // wording changes, no fault fires and the check on fault.left fails.
                    const bool titles = strstr(static_cast<const char *>(sql), "GROUP BY lower(");
                    if (titles || statement == f->titles) {
                        f->titles = titles ? static_cast<sqlite3_stmt *>(statement) : nullptr;
                        f->rows = 0;
                    }
                } else if (statement == f->titles && ++f->rows == 2 && f->left > 0) {
                    // The first row passes and the second arms the fault, so part of the titles
                    // has been read when the error comes.
                    f->armed = true;
                }
                return 0;
            },
            &fault);
        // A period of 1 calls the handler as often as SQLite allows, so an armed fault fires at
        // once; a non-zero return interrupts the statement.
        sqlite3_progress_handler(
            handle, 1,
            [](void *context) -> int {
                auto *f = static_cast<Fault *>(context);
                if (!f->armed)
                    return 0;
                // Disarming keeps one arming to one failed step; otherwise later statements would
                // be interrupted too.
                f->armed = false;
                --f->left;
                return 1;
            },
            &fault);
        const MarcImportResult r = t.books.import(p, MarcTarget::Books, {});
        // Both callbacks hold the address of fault, which is destroyed before t and its
        // connection. They are removed before the first check, since a failed check returns at
        // once.
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);

        // Proves that at least one interruption was delivered; without it the first two rows would
        // pass on an undisturbed import.
        QVERIFY(fault.left < failures);
        QVERIFY2(r.message().startsWith(message), qPrintable(r.message()));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"索书号"_qs).mid(2), callNumbers);
        QCOMPARE(r.stored, int(callNumbers.size()));
        QCOMPARE(r.refused, 4 - int(callNumbers.size()));
        if (r.refused > 0)
            QVERIFY2(r.firstError.startsWith(u"第1条Marc数据："_qs), qPrintable(r.firstError));
    }

    // The title grouping that cannot be read stops the import with the
    // database's words before anything is written: no shelf number is made
    // by a grouping it did not read (the settings row's, or the books'
    // columns it names).
    void anUnreadableGroupingStopsTheImport_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("grouping row") << u"参数设置"_qs;
        QTest::newRow("books' columns") << u"书籍资料"_qs;
    }
    void anUnreadableGroupingStopsTheImport()
    {
        QFETCH(QString, table);
        Fixture t;
        fixture::addBook(t.db, u"X1"_qs, u"旧书"_qs, u"B2"_qs);
        // The title alone now decides, so the two 甲 with different authors below count as one
        // title.
        Db::exec(t.db, uR"(UPDATE "参数设置" SET "种类条件" = ?)"_qs, { u"[书籍名称]"_qs });
        const MarcPreview p
            = previewOf(t.books,
                        oneLine({ book(u"甲"_qs, u"B2"_qs, {}, {}, u"张三"_qs),
                                  book(u"甲"_qs, u"B2"_qs, {}, {}, u"李四"_qs), book(u"乙"_qs, u"B2"_qs) }));
        QString refusal;
        MarcImportResult r;
        {
            // The table is unreadable only while this object lives; the block ends it before the
            // checks, which read the books again.
            const testsupport::UnreadableTable unreadable(t.test, table);
            refusal = t.books.check(p, MarcTarget::Books, {});
            r = t.books.import(p, MarcTarget::Books, {});
        }
        QVERIFY2(!refusal.isEmpty() && !refusal.startsWith(u"种类条件"_qs), qPrintable(refusal));
        QVERIFY(r.stopped());
        QVERIFY2(
            r.message().startsWith(u"导入数据中断！已导入0条记录，0条记录导入失败，其余记录没有导入。"_qs),
            qPrintable(r.message()));
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 1);

        // Once it reads, the row's grouping numbers them: the two 甲 are one
        // title, so 乙 follows the second (the default would give B2/4).
        QCOMPARE(t.books.import(p, MarcTarget::Books, {}).stored, 3);
        // 旧书 is one title, so the first 甲 gets 2. The second 甲 finds two titles and gets 3 but
        // adds none, so 乙 gets 3 as well.
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"索书号"_qs).mid(1),
                 (QStringList { u"B2/2"_qs, u"B2/3"_qs, u"B2/3"_qs }));
    }

    // Two workstations import into the same classes at once, in small
    // batches that interleave: distinct titles of a class never share a 种次号.
    void twoWorkstationsNumberOneShelf()
    {
        Fixture t;
        // Fetched as plain values, because a Qt connection may be used only in the thread that
        // opened it.
        const TestDb::Engine engine = TestDb::currentEngine();
        const QString database = t.test.databaseName();
        const QStringList classes { u"TP311"_qs, u"I247.5"_qs, u"K825"_qs };
        auto fileOf = [&](const QString &prefix) {
            QList<QByteArray> records;
            for (int i = 0; i < 300; ++i)
                records.append(book(prefix + QString::number(i), classes[i % classes.size()]));
            return oneLine(records);
        };
        // Each thread writes only the slot of its own index and the main thread reads after join,
        // so no lock is needed.
        QString errors[2];
        int storedRows[2] = { 0, 0 };
        std::vector<std::thread> desks;
        for (int w = 0; w < 2; ++w) {
            desks.emplace_back([&, w] {
                const QString name = u"workstation%1"_qs.arg(w);
                {
                    // The inner block ends db and importer before removeDatabase is called on
                    // their connection.
                    QSqlDatabase db = TestDb::openAnother(engine, database, name);
                    MarcImporter importer(db, MarcImportKind::Books);
                    importer.batchSize = 10;
                    const MarcImportResult r = importer.import(
                        previewOf(importer, fileOf(w == 0 ? u"甲"_qs : u"乙"_qs)), MarcTarget::Books, {});
                    errors[w] = r.stopError;
                    storedRows[w] = r.stored;
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
        }
        // Joining comes before the checks: a failing QCOMPARE would return and destroy a joinable
        // thread, which ends the program.
        for (std::thread &d : desks)
            d.join();
        QCOMPARE(errors[0], QString());
        QCOMPARE(errors[1], QString());
        QCOMPARE(storedRows[0] + storedRows[1], 600);
        // Counts the pairs of class and number that hold more than one title.
        const QVariant shared = Db::scalar(
            t.db,
            u"SELECT count(*) FROM (SELECT 1 AS one FROM %1 GROUP BY %2, %3 HAVING count(DISTINCT %4) > 1) s"_qs
                .arg(fixture::q(u"书籍资料"_qs), fixture::q(u"中图分类"_qs), fixture::q(u"种次号"_qs),
                     fixture::q(u"书籍名称"_qs)));
        QCOMPARE(shared.toInt(), 0);
        const QVariant highest = Db::scalar(t.db,
                                            u"SELECT max(CAST(%1 AS INTEGER)) FROM %2"_qs.arg(
                                                fixture::q(u"种次号"_qs), fixture::q(u"书籍资料"_qs)));
        // 600 titles over three classes are 200 each. With no number shared and none above 200,
        // each class runs from 1 to 200 without gaps.
        QCOMPARE(highest.toInt(), 200);
    }

    // The numbers do not depend on where the batches end: a batch that reads
    // its classes again finds the titles the earlier ones stored, copies and
    // case-variant class codes among them.
    void shelfNumbersDoNotDependOnBatches()
    {
        // Titles with nothing else: the other title columns stay null.
        auto bare = [](const QString &title, const QString &classCode) {
            QList<testsupport::MarcField> fields { { u"200"_qs, dataField(u"1 "_qs, { { 'a', title } }) } };
            if (!classCode.isEmpty())
                fields.append({ u"690"_qs, dataField(u"  "_qs, { { 'a', classCode } }) });
            return buildMarcGbk(fields);
        };
        const QByteArray file
            = oneLine({ book(u"甲"_qs, u"K825"_qs), book(u"甲"_qs, u"k825"_qs), book(u"乙"_qs, u"k825"_qs),
                        book(u"丙"_qs, QString()), book(u"丙"_qs, QString()), book(u"丁"_qs, u"K825"_qs),
                        bare(u"戊"_qs, u"K825"_qs), bare(u"戊"_qs, u"k825"_qs), bare(u"己"_qs, u"k825"_qs) });
        QList<QStringList> numbers;
        // 1000 stores the nine records in one batch and 1 gives each its own; 4 splits the two 丙
        // and 7 the two 戊.
        for (const int batch : { 1000, 1, 2, 4, 7 }) {
            // A fresh database per size, or the titles of the previous run would be counted.
            Fixture t;
            t.books.batchSize = batch;
            QCOMPARE(t.books.import(previewOf(t.books, file), MarcTarget::Books, {}).stored, 9);
            numbers.append(values(t.db, u"书籍资料"_qs, u"种次号"_qs));
        }
        for (int i = 1; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], numbers[0]);
        // K825 in either case: 甲 1, its copy 2, 乙 also 2 because the copy added no title, then 丁
        // 3, 戊 4, its copy 5 and 己 5. The records without a class count by themselves: 丙 1, then
        // 2.
        QCOMPARE(numbers[0],
                 (QStringList { u"1"_qs, u"2"_qs, u"2"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs,
                                u"5"_qs }));
    }
};

QTEST_GUILESS_MAIN(TestMarcNumbers)
#include "tst_marcnumbers.moc"
