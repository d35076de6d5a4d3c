#include <QtTest>

#include "TestDb.h"
#include "catalogue/CatalogueFixture.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Gbk.h"
#include "core/SchemaModel.h"
#include "sources/marc/MarcImport.h"
#include "support/MarcBuilder.h"
#include "support/UnreadableTable.h"

#include <QProcess>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <sqlite3.h>
#include <thread>

using namespace sources;
using testsupport::buildMarcGbk;
using testsupport::dataField;
using testsupport::marcFixture;

namespace {

const QByteArray kEnd("\x1d");

// A CNMARC book record; an empty value leaves its field out.
QByteArray book(const QString &title, const QString &classCode = u"TP311"_qs,
                const QString &price = u"CNY25.00"_qs, const QString &number = {},
                const QString &author = u"张三"_qs)
{
    QList<testsupport::MarcField> fields {
        { u"001"_qs, u"CAL0001"_qs },
        { u"010"_qs, dataField(u"  "_qs, { { 'a', u"978-7-111-12345-6"_qs }, { 'd', price } }) },
        { u"200"_qs, dataField(u"1 "_qs, { { 'a', title }, { 'f', author } }) },
        { u"210"_qs,
          dataField(u"  "_qs, { { 'a', u"北京"_qs }, { 'c', u"清华大学出版社"_qs }, { 'd', u"2024"_qs } }) }
    };
    if (!classCode.isEmpty())
        fields.append({ u"690"_qs, dataField(u"  "_qs, { { 'a', classCode } }) });
    if (!number.isEmpty())
        fields.append({ u"905"_qs, dataField(u"  "_qs, { { 'b', number } }) });
    return buildMarcGbk(fields);
}

// A file with the records back to back (each already ends with 0x1D).
QByteArray oneLine(const QList<QByteArray> &records)
{
    QByteArray file;
    for (const QByteArray &r : records)
        file += r;
    return file;
}

MarcMapping column(const QString &tag, const QString &code, const QString &target = {})
{
    MarcMapping m;
    m.caption = tag + code;
    m.tag = tag;
    m.code = code;
    m.target = target;
    return m;
}

// Replaces the rows of a mapping table.
void setMapping(const QSqlDatabase &db, const QString &table, const QString &captionColumn,
                const QList<MarcMapping> &rows)
{
    Db::exec(db, u"DELETE FROM %1"_qs.arg(fixture::q(table)));
    int n = 0;
    for (const MarcMapping &m : rows) {
        fixture::insertRow(db, table,
                           { u"序号"_qs, captionColumn, u"列宽"_qs, u"导入标识"_qs, u"marc字段"_qs,
                             u"标识"_qs, u"导入数据库字段"_qs },
                           { n + 1, m.caption, 80, QVariant(), m.tag,
                             m.code.isEmpty() ? QVariant() : QVariant(m.code),
                             m.target.isEmpty() ? QVariant() : QVariant(m.target) });
        ++n;
    }
}

void setNumbering(const QSqlDatabase &db, const QString &kind, int width, const QString &prefix, int value)
{
    fixture::setSystemInfo(
        db, { kind + u"编号宽度"_qs, kind + u"前置字符"_qs, kind + u"后置字符"_qs, kind + u"编号值"_qs },
        { width, prefix, QString(), value });
}

// Column values of a table's rows in ID order.
QStringList values(const QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery query = Db::exec(
        db,
        u"SELECT %1 FROM %2 ORDER BY %3"_qs.arg(fixture::q(column), fixture::q(table), fixture::q(u"ID"_qs)));
    QStringList list;
    while (query.next())
        list.append(query.value(0).isNull() ? u"<null>"_qs : query.value(0).toString());
    return list;
}

qint64 stored(const QSqlDatabase &db, const QString &column)
{
    return Db::scalar(db, u"SELECT %1 FROM %2"_qs.arg(fixture::q(column), fixture::q(u"系统信息"_qs)))
        .toLongLong();
}

MarcPreview previewOf(MarcImporter &importer, const QByteArray &file)
{
    return MarcImporter::preview(splitMarcRecords(file), importer.readMapping());
}

struct Fixture
{
    TestDb test;
    QSqlDatabase db;
    MarcImporter books;
    MarcImporter periodicals;
    Fixture()
        : test(TestDb::currentEngine()), db(test.db()), books(db, MarcImportKind::Books),
          periodicals(db, MarcImportKind::Periodicals)
    { }
};

// A varied file for the sample comparison: classes and titles that repeat
// (shelf numbers), missing and odd prices, repeated fields, long texts.
QByteArray sampleRecord(int n)
{
    const QStringList classes { u"TP311.1"_qs, u"I247.5"_qs, u"K825"_qs, u"tp311.1"_qs };
    const QStringList prices { u"CNY25.00"_qs, QString(), u"38.5元"_qs, u"赠送"_qs, u"12.50,15.00"_qs };
    {
        const QString no = QString::number(n);
        QList<testsupport::MarcField> fields {
            { u"001"_qs, u"CAL 0120"_qs + no.rightJustified(6, u'0') },
            { u"010"_qs,
              dataField(u"  "_qs,
                        { { 'a', u"978-7-"_qs + no.rightJustified(6, u'0') },
                          { 'd', prices[n % prices.size()] } }) },
            { u"101"_qs, dataField(u"0 "_qs, { { 'a', u"chi"_qs } }) },
            { u"200"_qs,
              dataField(u"1 "_qs,
                        { { 'a', u"测试书名"_qs + QString::number(n % 7) },
                          { 'f', n % 3 ? u"张三"_qs : u"李四 著"_qs },
                          { 'h', u"第"_qs + QString::number(n % 4) + u"卷"_qs } }) },
            { u"210"_qs,
              dataField(u"  "_qs,
                        { { 'a', u"北京"_qs }, { 'c', u"清华大学出版社"_qs }, { 'd', u"20"_qs + no } }) },
            { u"215"_qs,
              dataField(u"  "_qs, { { 'a', QString::number(100 + n) + u"页"_qs }, { 'd', u"26cm"_qs } }) },
            { u"330"_qs,
              dataField(
                  u"  "_qs,
                  { { 'a', u"本书介绍了 图书馆自动化管理的基本原理与方法。"_qs.repeated(1 + n % 3) } }) },
            { u"606"_qs, dataField(u"0 "_qs, { { 'a', u"计算机"_qs }, { 'x', u"研究"_qs } }) },
            { u"606"_qs, dataField(u"0 "_qs, { { 'a', n % 2 ? u"程序设计"_qs : u"计算机"_qs } }) },
        };
        // Filler of varied length: directories of many shapes.
        fields.append({ u"999"_qs, dataField(u"  "_qs, { { 'a', QString(n % 300, u'x') } }) });
        if (n % 5 != 4)
            fields.append(
                { u"690"_qs,
                  dataField(u"  "_qs, { { 'a', classes[n % classes.size()] }, { 'v', u"5"_qs } }) });
        return buildMarcGbk(fields);
    }
}

QByteArray sampleFile(int count = 48)
{
    QByteArray file;
    for (int n = 0; n < count; ++n)
        file += sampleRecord(n);
    return file;
}

// 200$a and 010$a of every record, as yaz-marcdump reads a file; empty when
// yaz-marcdump is not installed.
QList<QStringList> readWithYaz(const QString &path)
{
    const QString yaz = QStandardPaths::findExecutable(u"yaz-marcdump"_qs);
    if (yaz.isEmpty())
        return {};
    QProcess dump;
    dump.start(yaz, { u"-f"_qs, u"GBK"_qs, u"-t"_qs, u"UTF-8"_qs, u"-o"_qs, u"marcxml"_qs, path });
    if (!dump.waitForFinished(60000) || dump.exitCode() != 0)
        return {};
    QList<QStringList> records;
    QXmlStreamReader xml(dump.readAllStandardOutput());
    QString tag;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"record"_qs) {
            records.append({ QString(), QString() });
        } else if (xml.name() == u"datafield"_qs) {
            tag = xml.attributes().value(u"tag"_qs).toString();
        } else if (xml.name() == u"subfield"_qs && !records.isEmpty()
                   && xml.attributes().value(u"code"_qs) == u"a"_qs) {
            const QString value = xml.readElementText();
            if (tag == u"200"_qs && records.last()[0].isEmpty())
                records.last()[0] = value;
            else if (tag == u"010"_qs && records.last()[1].isEmpty())
                records.last()[1] = value;
        }
    }
    return records;
}

// Every column of a table but the key, in ID order, as comparable text.
QStringList dump(const QSqlDatabase &db, const QString &table)
{
    const Schema::Table *model = Schema::findTable(Schema::Database::Main, table);
    QStringList lines;
    QSqlQuery query
        = Db::exec(db, u"SELECT * FROM %1 ORDER BY %2"_qs.arg(fixture::q(table), fixture::q(u"ID"_qs)));
    while (query.next()) {
        QStringList cells { table };
        const QSqlRecord record = query.record();
        for (const Schema::Column &c : model->columns) {
            if (c.type == Schema::Type::AutoKey || c.name == u"ID"_qs)
                continue;
            const QVariant v = record.value(c.name);
            QString text;
            if (v.isNull())
                text = u"<null>"_qs;
            else if (c.type == Schema::Type::Number)
                text = QString::number(v.toDouble(), 'f', 2);
            else if (c.type == Schema::Type::Boolean)
                text = v.toBool() ? u"1"_qs : u"0"_qs;
            else if (c.type == Schema::Type::Date || c.type == Schema::Type::DateTime)
                text = v.toString().left(10);
            else
                text = v.toString();
            cells.append(c.name + u"="_qs + text);
        }
        lines.append(cells.join(u'\t'));
    }
    return lines;
}

} // namespace

class TestMarcImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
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
            const int stated[]
                = { int(Gbk::decode(record).size()), bytes - 1, bytes + 1, bytes - 3, bytes + 4, 99999 };
            QByteArray w = record;
            w.replace(0, 5, QByteArray::number(stated[n % 6]).rightJustified(5, '0'));
            wrong += w;
        }
        const MarcRecords chunks = splitMarcRecords(wrong, [&](int n) { cuts = n; });
        QCOMPARE(chunks.size(), count);
        QCOMPARE(cuts, count);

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
        if (yaz.isEmpty())
            QSKIP("yaz-marcdump (package yaz) is not installed");
        QCOMPARE(yaz.size(), count);
        const QStringList titles = values(b.db, u"书籍资料"_qs, u"书籍名称"_qs);
        const QStringList isbns = values(b.db, u"书籍资料"_qs, u"标准ISBN"_qs);
        for (int n = 0; n < count; ++n) {
            QCOMPARE(titles[n], yaz[n][0]);
            QCOMPARE(isbns[n], yaz[n][1]);
        }
    }

    // The default rows read a full CNMARC book record into the columns the
    // book list shows; every target is a column of the table it goes to.
    void defaultMappingRows()
    {
        Fixture t;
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
        QHash<QString, QString> cell;
        for (int i = 0; i < rows.size(); ++i)
            cell[rows[i].target] = p.rows[0][i];
        QCOMPARE(cell[u"书籍名称"_qs], u"数据结构"_qs);
        QCOMPARE(cell[u"作者信息"_qs], u"严蔚敏, 吴伟民编著"_qs);
        QCOMPARE(cell[u"标准ISBN"_qs], u"978-7-302-12345-6"_qs);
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
        const QList<MarcMapping> mapping { column(u"200"_qs, u"a"_qs),   column(u"010"_qs, u"a"_qs),
                                           column(u"200"_qs, u"@"_qs),   column(u"001"_qs, u"@"_qs),
                                           column(u"200"_qs, u"f"_qs),   column(u"606"_qs, u"a"_qs),
                                           column(u"200"_qs, QString()), column(u"330"_qs, u"a"_qs) };
        const MarcPreview p = MarcImporter::preview({ record.chopped(1) }, mapping);
        QCOMPARE(p.rows.size(), 1);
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
        blankBase.replace(12, 5, "     ");
        QByteArray letters = good;
        letters.replace(24 + 3, 4, "00x1");
        QByteArray pastEnd = good;
        pastEnd.replace(12, 5, "99999");
        QByteArray zeroLength = good;
        zeroLength.replace(0, 5, "00000");
        const QByteArray cutShort = good.left(good.size() - 20);
        const QList<MarcMapping> mapping { column(u"200"_qs, u"a"_qs) };
        const MarcPreview p = MarcImporter::preview(
            { good, blankBase, letters, pastEnd, zeroLength, cutShort, QByteArray("short"), good }, mapping);
        QCOMPARE(p.records, 8);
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
            if (r == 0 || r % 4093 == 0 || r == count - 1) {
                record.replace(24 + 3, 4, "00x1");
                broken.append(r);
            } else {
                rows.append({ u"书%1"_qs.arg(r), u"TP%1"_qs.arg(r % 7) });
                rowRecords.append(r);
            }
            file += record;
        }
        const QList<MarcMapping> mapping { column(u"200"_qs, u"a"_qs), column(u"690"_qs, u"a"_qs) };
        int calls = 0;
        int last = 0;
        bool forward = true;
        const MarcPreview p = MarcImporter::preview(splitMarcRecords(file), mapping, [&](int step, int total) {
            QCOMPARE(total, count);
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

    void automaticNumbersFollowTheCounter()
    {
        Fixture t;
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
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍价格"_qs).last().toDouble(), 0.0);
    }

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
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍编号"_qs),
                 (QStringList { u"B3"_qs, u"B2"_qs, u"B1"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍名称"_qs),
                 (QStringList { u"甲"_qs, u"甲"_qs, u"甲"_qs }));
        QCOMPARE(stored(t.db, u"编号值"_qs), 41); // manual numbers leave the counter

        // Again: every number is taken now, and an empty one stores nothing.
        const MarcPreview again
            = previewOf(t.books, oneLine({ book(u"乙"_qs, u"TP311"_qs, u"CNY25.00"_qs, u" ,b1,B4"_qs) }));
        const MarcImportResult second = t.books.import(again, MarcTarget::Books, manual);
        QCOMPARE(second.stored, 1);
        QCOMPARE(second.refused, 2);
        QVERIFY2(second.firstError.contains(u"书籍编号已经存在"_qs), qPrintable(second.firstError));
        QVERIFY(!second.message().contains(u"成功！"_qs));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍编号"_qs).last(), u"B4"_qs);
    }

    void refusalsBeforeAnythingIsWritten()
    {
        Fixture t;
        MarcImportOptions manual;
        manual.autoNumber = false;
        QCOMPARE(t.books.check({}, MarcTarget::Books, {}), u"请先预览Marc数据！"_qs);

        setMapping(t.db, u"marc"_qs, u"图书字段"_qs, { column(u"200"_qs, u"a"_qs, u"书籍名称"_qs) });
        MarcPreview p = previewOf(t.books, book(u"甲"_qs));
        QCOMPARE(t.books.import(p, MarcTarget::Books, manual).stopError,
                 u"系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"_qs);
        // The pre-catalogue has no numbers to look for.
        QVERIFY(t.books.check(p, MarcTarget::PreCatalogue, manual).isEmpty());

        setMapping(
            t.db, u"marcqk"_qs, u"期刊字段"_qs,
            { column(u"200"_qs, u"a"_qs, u"期刊名称"_qs), column(u"200"_qs, u"f"_qs, u"作者信息"_qs) });
        p = previewOf(t.periodicals, book(u"甲"_qs));
        QCOMPARE(t.periodicals.check(p, MarcTarget::Periodicals, manual),
                 u"系统没有检测到【期刊编号】字段，请选择 期刊自动编号！"_qs);
        const MarcImportResult r = t.periodicals.import(p, MarcTarget::Periodicals, {});
        QCOMPARE(r.stopError, u"导入数据库字段【作者信息】在【期刊资料】中不存在，没有导入任何数据！"_qs);
        QCOMPARE(r.stored, 0);

        // A target that names the key; a mapping column in other letter case is the column.
        setMapping(t.db, u"marc"_qs, u"图书字段"_qs, { column(u"200"_qs, u"a"_qs, u"id"_qs) });
        p = previewOf(t.books, book(u"甲"_qs));
        QVERIFY(t.books.check(p, MarcTarget::Books, {}).contains(u"自动编号"_qs));

        // A broken counter stops the import before the first row.
        Db::exec(t.db,
                 u"UPDATE %1 SET %2 = NULL"_qs.arg(fixture::q(u"系统信息"_qs), fixture::q(u"编号值"_qs)));
        setMapping(t.db, u"marc"_qs, u"图书字段"_qs, { column(u"200"_qs, u"a"_qs, u"书籍名称"_qs) });
        p = previewOf(t.books, book(u"甲"_qs));
        QVERIFY(!t.books.check(p, MarcTarget::Books, {}).isEmpty());
        QVERIFY(t.books.import(p, MarcTarget::Books, {}).stopped());

        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 0);
        QCOMPARE(fixture::count(t.db, u"期刊资料"_qs), 0);
    }

    // A malformed record and a row the database refuses are counted; the
    // import goes on with the next one and does not say "success".
    void failedRecordsAreCounted()
    {
        Fixture t;
        setNumbering(t.db, QString(), 4, QString(), 1);
        setMapping(
            t.db, u"marc"_qs, u"图书字段"_qs,
            { column(u"200"_qs, u"a"_qs, u"书籍名称"_qs), column(u"210"_qs, u"d"_qs, u"入库时间"_qs) });
        auto dated = [](const QString &title, const QString &date) {
            return buildMarcGbk({ { u"200"_qs, dataField(u"1 "_qs, { { 'a', title } }) },
                                  { u"210"_qs, dataField(u"  "_qs, { { 'd', date } }) } });
        };
        const QByteArray file
            = oneLine({ dated(u"甲"_qs, u"2024-01-02"_qs), dated(u"乙"_qs, u"2024"_qs).left(40) + kEnd,
                        dated(u"丙"_qs, u"二〇二四年"_qs), dated(u"丁"_qs, u"2024-03-04"_qs) });
        const MarcPreview p = previewOf(t.books, file);
        QCOMPARE(p.records, 4);
        QCOMPARE(p.unreadable, QList<int> { 1 });
        const MarcImportResult r = t.books.import(p, MarcTarget::Books, {});
        QCOMPARE(r.stored, 2);
        QCOMPARE(r.refused, 1);
        QCOMPARE(r.unreadable, 1);
        QVERIFY2(r.firstError.startsWith(u"第3条Marc数据："_qs), qPrintable(r.firstError));
        QVERIFY(r.message().startsWith(u"导入数据完成：成功导入2条记录，2条记录导入失败！"_qs));
        QVERIFY(r.message().contains(u"其中1条Marc数据无法读取"_qs));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍名称"_qs), (QStringList { u"甲"_qs, u"丁"_qs }));
        // The refused row used up its number, as the counter does for it.
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"书籍编号"_qs), (QStringList { u"0001"_qs, u"0003"_qs }));
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"入库时间"_qs).value(1).left(10), u"2024-03-04"_qs);
    }

    void shelfAndCallNumbers()
    {
        Fixture t;
        fixture::addBook(t.db, u"X1"_qs, u"旧书一"_qs, u"I247.5"_qs);
        fixture::addBook(t.db, u"X2"_qs, u"旧书二"_qs, u"i247.5"_qs);
        fixture::addBook(t.db, u"X3"_qs, u"旧书二"_qs, u"I247.5"_qs); // same title: no new group
        const MarcPreview p
            = previewOf(t.books,
                        oneLine({ book(u"新书甲"_qs, u"I247.5"_qs), book(u"新书乙"_qs, u"I247.5"_qs),
                                  book(u"另类"_qs, u"K825"_qs) }));
        QCOMPARE(t.books.import(p, MarcTarget::Books, {}).stored, 3);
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
        const QStringList all { u"B2/3"_qs, u"B2/4"_qs, u"B2/5"_qs, u"K1/1"_qs };
        QTest::newRow("once") << 1 << u"导入数据成功！共导入4条记录。"_qs << all;
        QTest::newRow("twice") << 2 << u"导入数据成功！共导入4条记录。"_qs << all;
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
            Db::exec(t.db, u"SET lock_timeout = '300ms'"_qs);
            const MarcImportResult r = t.books.import(p, MarcTarget::Books, {});
            other.rollback();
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
            int left;
            sqlite3_stmt *titles = nullptr;
            int rows = 0;
            bool armed = false;
        } fault { failures };
        sqlite3 *handle = *static_cast<sqlite3 *const *>(t.db.driver()->handle().data());
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW,
            [](unsigned kind, void *context, void *statement, void *sql) -> int {
                auto *f = static_cast<Fault *>(context);
                if (kind == SQLITE_TRACE_STMT) {
                    const bool titles = strstr(static_cast<const char *>(sql), "GROUP BY lower(");
                    if (titles || statement == f->titles) {
                        f->titles = titles ? static_cast<sqlite3_stmt *>(statement) : nullptr;
                        f->rows = 0;
                    }
                } else if (statement == f->titles && ++f->rows == 2 && f->left > 0) {
                    f->armed = true;
                }
                return 0;
            },
            &fault);
        sqlite3_progress_handler(
            handle, 1,
            [](void *context) -> int {
                auto *f = static_cast<Fault *>(context);
                if (!f->armed)
                    return 0;
                f->armed = false;
                --f->left;
                return 1;
            },
            &fault);
        const MarcImportResult r = t.books.import(p, MarcTarget::Books, {});
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);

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
        Db::exec(t.db, uR"(UPDATE "参数设置" SET "种类条件" = ?)"_qs, { u"[书籍名称]"_qs });
        const MarcPreview p = previewOf(
            t.books,
            oneLine({ book(u"甲"_qs, u"B2"_qs, {}, {}, u"张三"_qs), book(u"甲"_qs, u"B2"_qs, {}, {}, u"李四"_qs),
                      book(u"乙"_qs, u"B2"_qs) }));
        QString refusal;
        MarcImportResult r;
        {
            const testsupport::UnreadableTable unreadable(t.test, table);
            refusal = t.books.check(p, MarcTarget::Books, {});
            r = t.books.import(p, MarcTarget::Books, {});
        }
        QVERIFY2(!refusal.isEmpty() && !refusal.startsWith(u"种类条件"_qs), qPrintable(refusal));
        QVERIFY(r.stopped());
        QVERIFY2(r.message().startsWith(u"导入数据中断！已导入0条记录，0条记录导入失败，其余记录没有导入。"_qs),
                 qPrintable(r.message()));
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 1);

        // Once it reads, the row's grouping numbers them: the two 甲 are one
        // title, so 乙 follows the second (the default would give B2/4).
        QCOMPARE(t.books.import(p, MarcTarget::Books, {}).stored, 3);
        QCOMPARE(values(t.db, u"书籍资料"_qs, u"索书号"_qs).mid(1),
                 (QStringList { u"B2/2"_qs, u"B2/3"_qs, u"B2/3"_qs }));
    }

    // Two workstations import into the same classes at once, in small
    // batches that interleave: distinct titles of a class never share a 种次号.
    void twoWorkstationsNumberOneShelf()
    {
        Fixture t;
        const TestDb::Engine engine = TestDb::currentEngine();
        const QString database = t.test.databaseName();
        const QStringList classes { u"TP311"_qs, u"I247.5"_qs, u"K825"_qs };
        auto fileOf = [&](const QString &prefix) {
            QList<QByteArray> records;
            for (int i = 0; i < 300; ++i)
                records.append(book(prefix + QString::number(i), classes[i % classes.size()]));
            return oneLine(records);
        };
        QString errors[2];
        int storedRows[2] = { 0, 0 };
        std::vector<std::thread> desks;
        for (int w = 0; w < 2; ++w) {
            desks.emplace_back([&, w] {
                const QString name = u"workstation%1"_qs.arg(w);
                {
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
        for (std::thread &d : desks)
            d.join();
        QCOMPARE(errors[0], QString());
        QCOMPARE(errors[1], QString());
        QCOMPARE(storedRows[0] + storedRows[1], 600);
        const QVariant shared = Db::scalar(
            t.db,
            u"SELECT count(*) FROM (SELECT 1 AS one FROM %1 GROUP BY %2, %3 HAVING count(DISTINCT %4) > 1) s"_qs.arg(
                fixture::q(u"书籍资料"_qs), fixture::q(u"中图分类"_qs), fixture::q(u"种次号"_qs),
                fixture::q(u"书籍名称"_qs)));
        QCOMPARE(shared.toInt(), 0);
        const QVariant highest = Db::scalar(
            t.db, u"SELECT max(CAST(%1 AS INTEGER)) FROM %2"_qs.arg(fixture::q(u"种次号"_qs), fixture::q(u"书籍资料"_qs)));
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
        const QByteArray file = oneLine({ book(u"甲"_qs, u"K825"_qs), book(u"甲"_qs, u"k825"_qs),
                                          book(u"乙"_qs, u"k825"_qs), book(u"丙"_qs, QString()),
                                          book(u"丙"_qs, QString()), book(u"丁"_qs, u"K825"_qs),
                                          bare(u"戊"_qs, u"K825"_qs), bare(u"戊"_qs, u"k825"_qs),
                                          bare(u"己"_qs, u"k825"_qs) });
        QList<QStringList> numbers;
        for (const int batch : { 1000, 1, 2, 4, 7 }) {
            Fixture t;
            t.books.batchSize = batch;
            QCOMPARE(t.books.import(previewOf(t.books, file), MarcTarget::Books, {}).stored, 9);
            numbers.append(values(t.db, u"书籍资料"_qs, u"种次号"_qs));
        }
        for (int i = 1; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], numbers[0]);
        QCOMPARE(numbers[0], (QStringList { u"1"_qs, u"2"_qs, u"2"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs,
                                            u"5"_qs, u"5"_qs }));
    }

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
        QFETCH(double, stored);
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
        setNumbering(t.db, QString(), 6, u"A"_qs, 41);
        const MarcPreview p = previewOf(
            t.books, oneLine({ book(u"甲"_qs, u"TP311"_qs, u"CNY25.00"_qs, u"B1,B2"_qs), book(u"乙"_qs) }));
        MarcImportOptions manual;
        manual.autoNumber = false;
        const MarcImportResult r = t.books.import(p, MarcTarget::PreCatalogue, manual);
        QCOMPARE(r.stored, 2); // one row per record, numbers or not
        QCOMPARE(values(t.db, u"书籍预编"_qs, u"书籍名称"_qs), (QStringList { u"甲"_qs, u"乙"_qs }));
        QCOMPARE(values(t.db, u"书籍预编"_qs, u"书籍编号"_qs), (QStringList { u"<null>"_qs, u"<null>"_qs }));
        QCOMPARE(values(t.db, u"书籍预编"_qs, u"书籍价格"_qs).value(0).toDouble(), 25.0);
        QCOMPARE(values(t.db, u"书籍预编"_qs, u"中图分类"_qs), (QStringList { u"TP311"_qs, u"TP311"_qs }));
        QCOMPARE(stored(t.db, u"编号值"_qs), 41);
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 0);
    }

    void periodicals()
    {
        Fixture t;
        setNumbering(t.db, u"期刊"_qs, 5, u"Q"_qs, 7);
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
        fixture::addBook(t.db, u"X1"_qs, u"旧书"_qs, u"I247.5"_qs);
        const QByteArray file = sampleFile();
        t.books.batchSize = 20;
        for (const MarcTarget target : { MarcTarget::Books, MarcTarget::PreCatalogue }) {
            const MarcImportResult r = t.books.import(previewOf(t.books, file), target, {});
            QCOMPARE(r.stored, 48);
        }
        QCOMPARE(t.periodicals.import(previewOf(t.periodicals, file), MarcTarget::Periodicals, {}).stored,
                 48);
        QStringList rows = dump(t.db, u"书籍资料"_qs).mid(1);
        rows += dump(t.db, u"书籍预编"_qs);
        rows += dump(t.db, u"期刊资料"_qs);

        const QString path = QStringLiteral(TSG_FIXTURES_DIR "/marc/import-sample.txt");
        QFile expected(path);
        if (qEnvironmentVariableIsSet("TSG_WRITE_EXPECTED")) {
            QVERIFY(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
            expected.write(rows.join(u'\n').toUtf8() + '\n');
            return;
        }
        QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(path));
        const QStringList want = QString::fromUtf8(expected.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), want.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList got = rows[i].split(u'\t'), expect = want[i].split(u'\t');
            QCOMPARE(got.size(), expect.size());
            for (int c = 0; c < got.size(); ++c)
                QCOMPARE(got[c], expect[c]);
        }
    }

    void mappingIsRenumberedInOrder()
    {
        Fixture t;
        const QList<MarcMapping> rows { column(u"200"_qs, u"a"_qs, u"书籍名称"_qs),
                                        column(u"200"_qs, u"f"_qs), column(u"010"_qs, u"a"_qs) };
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
            QCOMPARE(indexes, (QStringList { u"0"_qs, u"1"_qs, u"2"_qs }));
        }
    }
};

QTEST_GUILESS_MAIN(TestMarcImport)
#include "tst_marcimport.moc"
