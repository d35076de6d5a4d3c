/*
 * Checks the reading side of the MARC import. splitMarcRecords cuts raw bytes into records,
 * MarcImporter::preview turns each readable record into one row of text cells, and cell i of a row
 * belongs to mapping row i. Records that cannot be read are listed by index, and rowRecords leads
 * from a row back to its record. Tests that take the stored mapping or compare imports build a
 * Fixture; the others work on bytes alone. One test also compares with yaz-marcdump and is skipped
 * where that program gives nothing.
 */
#include <QtTest>

// The MARC file cut into records, each record read into its preview row
// through the mapping, and the mapping rows themselves.

#include "TestDb.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Gbk.h"
#include "marc/MarcImportFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

using namespace marctest;

namespace {

// 200$a and 010$a of every record, as yaz-marcdump reads a file; empty when
// yaz-marcdump is not installed.
QList<QStringList> readWithYaz(const QString &path)
{
    // Has the external program convert the file to MARCXML and keeps two values per record. An
    // empty list covers a missing program, a time-out and an error exit alike, so the caller
    // cannot tell them apart.
    const QString yaz = QStandardPaths::findExecutable(u"yaz-marcdump"_qs);
    if (yaz.isEmpty())
        return {};
    QProcess dump;
    dump.start(yaz, { u"-f"_qs, u"GBK"_qs, u"-t"_qs, u"UTF-8"_qs, u"-o"_qs, u"marcxml"_qs, path });
    if (!dump.waitForFinished(60000) || dump.exitCode() != 0)
        return {};
    QList<QStringList> records;
    QXmlStreamReader xml(dump.readAllStandardOutput());
    // A subfield element does not name its field, so the tag of the last datafield is remembered.
    QString tag;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"record"_qs) {
            // Slot 0 takes 200$a and slot 1 takes 010$a; both start empty so that a record without
            // the field still holds its place.
            records.append({ QString(), QString() });
        } else if (xml.name() == u"datafield"_qs) {
            tag = xml.attributes().value(u"tag"_qs).toString();
        } else if (xml.name() == u"subfield"_qs && !records.isEmpty()
                   && xml.attributes().value(u"code"_qs) == u"a"_qs) {
            // readElementText moves on to the subfield's end tag. The isEmpty tests below keep the
            // first value where a field or code repeats.
            const QString value = xml.readElementText();
            if (tag == u"200"_qs && records.last()[0].isEmpty())
                records.last()[0] = value;
            else if (tag == u"010"_qs && records.last()[1].isEmpty())
                records.last()[1] = value;
        }
    }
    return records;
}

} // namespace

class TestMarcPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // Stored books carry the time of import; with the clock held still, tables filled by separate
    // imports can be compared whole.
    void init() { Clock::setNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    void cleanup() { Clock::reset(); }

    void fileLayouts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("records");
        const QByteArray a = book(u"甲"_qs), b = book(u"乙"_qs), c = book(u"丙"_qs);
        QTest::newRow("one line, each ended by 0x1D") << oneLine({ a, b, c }) << 3;
        QTest::newRow("one line, trailing line break") << oneLine({ a, b, c }) + "\r\n" << 3;
        QTest::newRow("one record per line") << a + "\r\n" + b + "\r\n" + c + "\r\n" << 3;
        // chopped(1) drops the 0x1D at the end of a record, so line breaks alone must separate
        // these three.
        QTest::newRow("lines without terminators")
            << a.chopped(1) + "\n" + b.chopped(1) + "\n" + c.chopped(1) << 3;
        QTest::newRow("blanks between records") << a + "  \r\n\r\n" + b << 2;
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("blank lines only") << QByteArray("\r\n \r\n") << 0;
    }
    void fileLayouts()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, records);
        const MarcRecords cut = splitMarcRecords(file);
        QCOMPARE(cut.size(), records);
        for (qsizetype i = 0; i < cut.size(); ++i) {
            const QByteArray r = cut[i].toByteArray();
            // Neither the terminator nor a line break may stay in a record, whichever of the two
            // ended it.
            QVERIFY(!r.contains('\x1d'));
            QVERIFY(!r.contains('\n'));
            QCOMPARE(r.left(5).toInt(), r.size() + 1); // whole record, its terminator cut
        }
    }

    // Leaders that state a wrong length (the character count, bytes a few
    // off) change nothing: the file is cut at its terminators, and every
    // record gives the row it gives with the right length, with the values
    // an independent reader finds in the right file.
    void wrongLeaderLengthsDecideNothing()
    {
        const int count = 1000;
        QByteArray right, wrong;
        int cuts = 0;
        for (int n = 0; n < count; ++n) {
            const QByteArray record = sampleRecord(n);
            right += record;
            const int bytes = int(record.size());
            // The six values are used in turn by n % 6: record 0 states its character count,
            // record 1 one byte too few, record 5 states 99999 and record 6 starts over.
            const int stated[]
                = { int(Gbk::decode(record).size()), bytes - 1, bytes + 1, bytes - 3, bytes + 4, 99999 };
            QByteArray w = record;
            // Overwrites the five length digits of the leader in place, so the record keeps its
            // size and its other offsets stay right.
            w.replace(0, 5, QByteArray::number(stated[n % 6]).rightJustified(5, '0'));
            wrong += w;
        }
        // The callback receives a running count; its last value must be the number of records.
        const MarcRecords chunks = splitMarcRecords(wrong, [&](int n) { cuts = n; });
        QCOMPARE(chunks.size(), count);
        QCOMPARE(cuts, count);

        // One database per file: equal dumps below mean that the wrong lengths changed no stored
        // row.
        Fixture a, b;
        QCOMPARE(a.books.import(previewOf(a.books, right), MarcTarget::Books, {}).stored, count);
        const MarcImportResult r = b.books.import(previewOf(b.books, wrong), MarcTarget::Books, {});
        QCOMPARE(r.stored, count);
        QCOMPARE(r.failed(), 0);
        QCOMPARE(dump(b.db, u"书籍资料"_qs), dump(a.db, u"书籍资料"_qs));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"right.iso"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(right) == right.size());
        file.close();
        const QList<QStringList> yaz = readWithYaz(path);
        // The skip comes after the two imports were compared, so that part is tested without the
        // program as well.
        if (yaz.isEmpty())
            QSKIP("yaz-marcdump (package yaz) is not installed");
        QCOMPARE(yaz.size(), count);
        const QStringList titles = values(b.db, u"书籍资料"_qs, u"书籍名称"_qs);
        const QStringList isbns = values(b.db, u"书籍资料"_qs, u"标准ISBN"_qs);
        for (int n = 0; n < count; ++n) {
            // Row n is compared with record n, so this also checks that the books are stored in
            // file order.
            QCOMPARE(titles[n], yaz[n][0]);
            QCOMPARE(isbns[n], yaz[n][1]);
        }
    }

    // The default rows read a full CNMARC book record into the columns the
    // book list shows; every target is a column of the table it goes to.
    void defaultMappingRows()
    {
        Fixture t;
        // The book rows are looked up in both book tables, because the same mapping serves either;
        // a target missing from one of them fails with the table and column named.
        for (const auto &[importer, tables] :
             { std::pair { &t.books, QStringList { u"书籍资料"_qs, u"书籍预编"_qs } },
               std::pair { &t.periodicals, QStringList { u"期刊资料"_qs } } }) {
            const QList<MarcMapping> rows = importer->readMapping();
            QVERIFY(rows.size() >= 14);
            for (const MarcMapping &m : rows) {
                for (const QString &table : tables)
                    QVERIFY2(Db::column(t.db, table, m.target), qPrintable(table + u" "_qs + m.target));
            }
        }
        const QList<MarcMapping> rows = t.books.readMapping();
        const MarcPreview p
            = MarcImporter::preview(splitMarcRecords(marcFixture(u"cnmarc-book.iso"_qs)), rows);
        QCOMPARE(p.rows.size(), 1);
        // Cells are looked up by target column, so the checks do not depend on the order of the
        // default rows.
        QHash<QString, QString> cell;
        for (int i = 0; i < rows.size(); ++i)
            cell[rows[i].target] = p.rows[0][i];
        QCOMPARE(cell[u"书籍名称"_qs], u"数据结构"_qs);
        QCOMPARE(cell[u"作者信息"_qs], u"严蔚敏, 吴伟民编著"_qs);
        QCOMPARE(cell[u"标准ISBN"_qs], u"978-7-302-12345-6"_qs);
        // The preview keeps the text with its currency prefix; a number is made of the price only
        // when the row is imported.
        QCOMPARE(cell[u"书籍价格"_qs], u"CNY39.80"_qs);
        QCOMPARE(cell[u"出版地点"_qs], u"北京"_qs);
        QCOMPARE(cell[u"出版社名"_qs], u"清华大学出版社"_qs);
        QCOMPARE(cell[u"出版日期"_qs], u"2005"_qs);
        QCOMPARE(cell[u"书籍页码"_qs], u"334页"_qs);
        QCOMPARE(cell[u"中图分类"_qs], u"TP311.12"_qs);
        QCOMPARE(cell[u"分类名称"_qs], u"数据结构,C语言"_qs); // two 606 fields
        QCOMPARE(cell[u"内容简介"_qs], u"本书系统地介绍了各种类型的数据结构 以及查找和排序的各种方法。"_qs);
        QCOMPARE(cell[u"当前本数"_qs], u"第2卷"_qs);

        const QList<MarcMapping> qk = t.periodicals.readMapping();
        const MarcPreview s
            = MarcImporter::preview(splitMarcRecords(marcFixture(u"cnmarc-serial.iso"_qs)), qk);
        QHash<QString, QString> serial;
        for (int i = 0; i < qk.size(); ++i)
            serial[qk[i].target] = s.rows[0][i];
        QCOMPARE(serial[u"期刊名称"_qs], u"图书馆杂志"_qs);
        QCOMPARE(serial[u"标准ISSN"_qs], u"1000-1234"_qs);
        QCOMPARE(serial[u"期刊价格"_qs], u"CNY12.00"_qs);
        QCOMPARE(serial[u"期刊刊期"_qs], u"月刊"_qs);
    }

    void cellsOfAPreviewRow()
    {
        // The record repeats on purpose: 010 twice with different values, 200$f three times with
        // 张三 doubled, and 606 twice with the same value.
        const QByteArray record = buildMarcGbk({
            { u"001"_qs, u"CAL 0120"_qs },
            { u"010"_qs, dataField(u"  "_qs, { { 'a', u"7-111"_qs }, { 'd', u"CNY25.00"_qs } }) },
            { u"010"_qs, dataField(u"  "_qs, { { 'a', u"7-222"_qs } }) },
            { u"200"_qs,
              dataField(u"1 "_qs,
                        { { 'a', u"书名;副题@甲"_qs },
                          { 'f', u"张三"_qs },
                          { 'f', u"张三"_qs },
                          { 'f', u"李四"_qs } }) },
            { u"606"_qs, dataField(u"0 "_qs, { { 'a', u"计算机"_qs } }) },
            { u"606"_qs, dataField(u"0 "_qs, { { 'a', u"计算机"_qs } }) },
        });
        // The code @ takes what stands before the first subfield: the two indicators of 200, or
        // the whole text of 001. An empty code and a field the record lacks both give an empty
        // cell.
        const QList<MarcMapping> mapping { column(u"200"_qs, u"a"_qs),   column(u"010"_qs, u"a"_qs),
                                           column(u"200"_qs, u"@"_qs),   column(u"001"_qs, u"@"_qs),
                                           column(u"200"_qs, u"f"_qs),   column(u"606"_qs, u"a"_qs),
                                           column(u"200"_qs, QString()), column(u"330"_qs, u"a"_qs) };
        // chopped(1) hands over the record as splitMarcRecords would, without its terminator.
        const MarcPreview p = MarcImporter::preview({ record.chopped(1) }, mapping);
        QCOMPARE(p.rows.size(), 1);
        // Equal values are dropped within a field and between fields: three $f give 张三,李四 and two
        // 606 give 计算机 once, while different 010 values are joined by a comma.
        QCOMPARE(p.rows[0],
                 (QStringList { u"书名;副题@甲"_qs, // ';' and '@' in a value survive
                                u"7-111,7-222"_qs, // two fields joined
                                u"1 "_qs, // the indicators
                                u"CAL 0120"_qs, // a control field whole
                                u"张三,李四"_qs, // an equal value once
                                u"计算机"_qs, QString(), QString() }));
        // Previewing again gives the same rows, not more.
        QCOMPARE(MarcImporter::preview({ record.chopped(1) }, mapping).rows, p.rows);
    }

    void unreadableRecordsAreSkipped()
    {
        const QByteArray good = book(u"好书"_qs).chopped(1);
        QByteArray blankBase = good;
        // Offset 12 of the leader holds the five digits of the base address, where the field data
        // begin.
        blankBase.replace(12, 5, "     ");
        QByteArray letters = good;
        // 24 skips the leader and 3 the tag, so this damages the length digits of the first
        // directory entry.
        letters.replace(24 + 3, 4, "00x1");
        QByteArray pastEnd = good;
        pastEnd.replace(12, 5, "99999");
        QByteArray zeroLength = good;
        // A stated length of 0 makes the record unreadable, while the other wrong lengths in the
        // test of 1000 records are ignored.
        zeroLength.replace(0, 5, "00000");
        // With the last 20 bytes gone the directory points past the end.
        const QByteArray cutShort = good.left(good.size() - 20);
        const QList<MarcMapping> mapping { column(u"200"_qs, u"a"_qs) };
        const MarcPreview p = MarcImporter::preview(
            { good, blankBase, letters, pastEnd, zeroLength, cutShort, QByteArray("short"), good }, mapping);
        QCOMPARE(p.records, 8);
        // Indexes count from 0 in the list passed in. Good records stand at 0 and 7, so a bad one
        // must neither end the run nor shift the index of a later one.
        QCOMPARE(p.unreadable, (QList<int> { 1, 2, 3, 4, 5, 6 }));
        QCOMPARE(p.rows, (QList<QStringList> { { u"好书"_qs }, { u"好书"_qs } }));
        QCOMPARE(p.rowRecords, (QList<int> { 0, 7 }));
    }

    // A file large enough to be laid out by several threads: the rows, their
    // records and the unreadable ones come in file order, as one by one.
    void aLargeFileKeepsItsOrder()
    {
        const int count = 20000;
        QByteArray file;
        QList<int> broken;
        QList<QStringList> rows;
        QList<int> rowRecords;
        for (int r = 0; r < count; ++r) {
            QByteArray record = book(u"书%1"_qs.arg(r), u"TP%1"_qs.arg(r % 7));
            // Damages records 0, 4093, 8186, 12279, 16372 and 19999, which leaves 19994 rows with
            // gaps at both ends and in between.
            if (r == 0 || r % 4093 == 0 || r == count - 1) {
                record.replace(24 + 3, 4, "00x1");
                broken.append(r);
            } else {
                // The expected lists are filled here one record after another, so a block of
                // results put back out of place shows in the comparison.
                rows.append({ u"书%1"_qs.arg(r), u"TP%1"_qs.arg(r % 7) });
                rowRecords.append(r);
            }
            file += record;
        }
        const QList<MarcMapping> mapping { column(u"200"_qs, u"a"_qs), column(u"690"_qs, u"a"_qs) };
        int calls = 0;
        int last = 0;
        bool forward = true;
        const MarcPreview p
            = MarcImporter::preview(splitMarcRecords(file), mapping, [&](int step, int total) {
                  // On a wrong total QCOMPARE leaves the lambda only: the preview carries on, but
                  // the test counts as failed.
                  QCOMPARE(total, count);
                  // Steps may repeat but must not go back; the checks below also want more than
                  // one call and a last step of 20000.
                  forward = forward && step >= last;
                  last = step;
                  ++calls;
              });
        QCOMPARE(p.records, count);
        QCOMPARE(p.unreadable, broken);
        QCOMPARE(p.rowRecords, rowRecords);
        QCOMPARE(p.rows, rows);
        QVERIFY(forward);
        QCOMPARE(last, count);
        QVERIFY(calls > 1);
    }

    void mappingIsRenumberedInOrder()
    {
        Fixture t;
        const QList<MarcMapping> rows { column(u"200"_qs, u"a"_qs, u"书籍名称"_qs),
                                        column(u"200"_qs, u"f"_qs), column(u"010"_qs, u"a"_qs) };
        // The second pass gives two rows the same order number. Their relative order is left open,
        // so just the count of rows and the set of indexes are checked then.
        for (const bool duplicateOrder : { false, true }) {
            setMapping(t.db, u"marc"_qs, u"图书字段"_qs, rows);
            // 序号 3, 1, 2 (or 2, 1, 2): the rows shown third, first, second.
            Db::exec(t.db,
                     u"UPDATE %1 SET %2 = %2 + 1 WHERE %2 < 3"_qs.arg(fixture::q(u"marc"_qs),
                                                                      fixture::q(u"序号"_qs)));
            Db::exec(t.db,
                     u"UPDATE %1 SET %2 = ? WHERE %3 = '010'"_qs.arg(
                         fixture::q(u"marc"_qs), fixture::q(u"序号"_qs), fixture::q(u"marc字段"_qs)),
                     { duplicateOrder ? 2 : 1 });
            // Writes 导入标识 anew from 0 along 序号: with 010 moved to the front, 010a gets 0, 200a
            // gets 1 and 200f gets 2.
            t.books.renumberMapping();
            QSqlQuery q = Db::exec(t.db,
                                   u"SELECT %1, %2, %3 FROM %4 ORDER BY %1, %3"_qs.arg(
                                       fixture::q(u"序号"_qs), fixture::q(u"导入标识"_qs),
                                       fixture::q(u"图书字段"_qs), fixture::q(u"marc"_qs)));
            QStringList seen;
            while (q.next())
                seen.append(q.value(2).toString() + u"="_qs + q.value(1).toString());
            if (duplicateOrder)
                QCOMPARE(seen.size(), 3);
            else
                QCOMPARE(seen, (QStringList { u"010a=0"_qs, u"200a=1"_qs, u"200f=2"_qs }));
            QStringList indexes;
            QSqlQuery all = Db::exec(
                t.db,
                u"SELECT %1 FROM %2 ORDER BY %1"_qs.arg(fixture::q(u"导入标识"_qs), fixture::q(u"marc"_qs)));
            while (all.next())
                indexes.append(all.value(0).toString());
            // Both passes must end with 0, 1, 2, without gap or repeat, even where order numbers
            // tie.
            QCOMPARE(indexes, (QStringList { u"0"_qs, u"1"_qs, u"2"_qs }));
        }
    }
};

QTEST_GUILESS_MAIN(TestMarcPreview)
#include "tst_marcpreview.moc"
