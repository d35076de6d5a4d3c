/*
 * Builds MARC byte streams from Qt strings, puts the settings tables of a test database into a
 * known state and reads back what an import wrote. book and sampleRecord assemble field lists for
 * buildMarcGbk, and oneLine and sampleFile join the resulting records. previewOf cuts such bytes
 * into records and pairs them with the mapping found in the database at that moment, so setMapping
 * has to run before it. Fixture holds one database for both importers, and values, stored and dump
 * take that same connection to look at the result.
 */
#pragma once

// What the MARC import tests share: records built in code, the mapping and
// numbering rows they set, and reads of what an import stored.

#include "TestDb.h"
#include "catalogue/CatalogueFixture.h"
#include "core/Db.h"
#include "core/SchemaModel.h"
#include "sources/marc/MarcImport.h"
#include "support/MarcBuilder.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace marctest {

using namespace sources;
using testsupport::buildMarcGbk;
using testsupport::dataField;
using testsupport::marcFixture;

// The record terminator alone, for tests that cut a record short and must close it again so that
// the splitter still finds a boundary there.
inline const QByteArray kEnd("\x1d");

// A CNMARC book record; an empty value leaves its field out.
inline QByteArray book(const QString &title, const QString &classCode = u"TP311"_qs,
                       const QString &price = u"CNY25.00"_qs, const QString &number = {},
                       const QString &author = u"张三"_qs)
{
    // The base fields go in ascending tag order, and the optional 690 and 905 are appended after
    // them, which keeps that order.
    QList<testsupport::MarcField> fields {
        { u"001"_qs, u"CAL0001"_qs },
        { u"010"_qs, dataField(u"  "_qs, { { 'a', u"978-7-111-12345-6"_qs }, { 'd', price } }) },
        { u"200"_qs, dataField(u"1 "_qs, { { 'a', title }, { 'f', author } }) },
        { u"210"_qs,
          dataField(u"  "_qs, { { 'a', u"北京"_qs }, { 'c', u"清华大学出版社"_qs }, { 'd', u"2024"_qs } }) }
    };
    if (!classCode.isEmpty())
        fields.append({ u"690"_qs, dataField(u"  "_qs, { { 'a', classCode } }) });
    // The number may be a list such as "B1,B2", which lets a test ask how many rows one record
    // becomes.
    if (!number.isEmpty())
        fields.append({ u"905"_qs, dataField(u"  "_qs, { { 'b', number } }) });
    return buildMarcGbk(fields);
}

// A file with the records back to back (each already ends with 0x1D).
inline QByteArray oneLine(const QList<QByteArray> &records)
{
    QByteArray file;
    for (const QByteArray &r : records)
        file += r;
    return file;
}

// The caption is the tag and code run together, so 200 and a give "200a". An empty target stays
// empty here and becomes NULL in setMapping.
inline MarcMapping column(const QString &tag, const QString &code, const QString &target = {})
{
    MarcMapping m;
    m.caption = tag + code;
    m.tag = tag;
    m.code = code;
    m.target = target;
    return m;
}

// Replaces the rows of a mapping table.
inline void setMapping(const QSqlDatabase &db, const QString &table, const QString &captionColumn,
                       const QList<MarcMapping> &rows)
{
    // The old rows go first, so the table holds just the given mapping whatever the database
    // started with.
    Db::exec(db, u"DELETE FROM %1"_qs.arg(fixture::q(table)));
    int n = 0;
    for (const MarcMapping &m : rows) {
        // Rows are numbered from 1 in list order, so the order of the list is the order of the
        // mapping. An empty code or target is written as NULL, not as empty text. The caption
        // column is a parameter because the two tables name it differently: 图书字段 in marc, 期刊字段 in
        // marcqk.
        fixture::insertRow(db, table,
                           { u"序号"_qs, captionColumn, u"列宽"_qs, u"导入标识"_qs, u"marc字段"_qs,
                             u"标识"_qs, u"导入数据库字段"_qs },
                           { n + 1, m.caption, 80, QVariant(), m.tag,
                             m.code.isEmpty() ? QVariant() : QVariant(m.code),
                             m.target.isEmpty() ? QVariant() : QVariant(m.target) });
        ++n;
    }
}

// kind is put in front of the column names: empty sets the book counter 编号值, 期刊 sets 期刊编号值. The
// width includes the prefix, so width 5, prefix Q and value 7 make Q0007.
inline void setNumbering(const QSqlDatabase &db, const QString &kind, int width, const QString &prefix,
                         int value)
{
    fixture::setSystemInfo(
        db, { kind + u"编号宽度"_qs, kind + u"前置字符"_qs, kind + u"后置字符"_qs, kind + u"编号值"_qs },
        { width, prefix, QString(), value });
}

// Column values of a table's rows in ID order.
inline QStringList values(const QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery query = Db::exec(
        db,
        u"SELECT %1 FROM %2 ORDER BY %3"_qs.arg(fixture::q(column), fixture::q(table), fixture::q(u"ID"_qs)));
    QStringList list;
    // NULL gets a visible mark so that a comparison can tell it from empty text.
    while (query.next())
        list.append(query.value(0).isNull() ? u"<null>"_qs : query.value(0).toString());
    return list;
}

// Reads a number from the settings table, such as a counter after an import. toLongLong turns a
// NULL into 0.
inline qint64 stored(const QSqlDatabase &db, const QString &column)
{
    return Db::scalar(db, u"SELECT %1 FROM %2"_qs.arg(fixture::q(column), fixture::q(u"系统信息"_qs)))
        .toLongLong();
}

// The mapping is read again on each call, so a setMapping between two previews takes effect in the
// second one.
inline MarcPreview previewOf(MarcImporter &importer, const QByteArray &file)
{
    return MarcImporter::preview(splitMarcRecords(file), importer.readMapping());
}

// The member order matters: db comes from test, and both importers are built on db. Members are
// destroyed in reverse, so test outlives everything that uses its database.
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
inline QByteArray sampleRecord(int n)
{
    // The lists have 4 and 5 entries, so class and price pair up differently from record to record
    // and the pattern repeats after 20. "tp311.1" differs from the first class in letter case
    // alone.
    const QStringList classes { u"TP311.1"_qs, u"I247.5"_qs, u"K825"_qs, u"tp311.1"_qs };
    const QStringList prices { u"CNY25.00"_qs, QString(), u"38.5元"_qs, u"赠送"_qs, u"12.50,15.00"_qs };
    {
        // The number also shapes the values: 7 gives the padded 000007 and the year "207", while
        // 24 gives 000024 and "2024", so short years occur as well.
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
        // One record in five has no class: 4, 9, 14 and so on. These are the same records that
        // carry the double price "12.50,15.00".
        if (n % 5 != 4)
            fields.append(
                { u"690"_qs,
                  dataField(u"  "_qs, { { 'a', classes[n % classes.size()] }, { 'v', u"5"_qs } }) });
        return buildMarcGbk(fields);
    }
}

// The default of 48 is also the stored count that sampleRowsKeepTheirValues expects, and the
// recorded result depends on these records, so a change here needs both updated.
inline QByteArray sampleFile(int count = 48)
{
    QByteArray file;
    for (int n = 0; n < count; ++n)
        file += sampleRecord(n);
    return file;
}

// Every column of a table but the key, in ID order, as comparable text.
inline QStringList dump(const QSqlDatabase &db, const QString &table)
{
    // The columns are taken from the schema model, so their order within a line is the model's and
    // not that of the SELECT. The table must belong to the main schema.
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
            // Values are brought to one form per type, so that a driver's own way of returning
            // them does not show: 25 becomes "25.00", true becomes "1", and a date with a time is
            // cut to its first 10 characters.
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
            // The column name goes into the cell, so a mismatch names its column. Cells are joined
            // by tabs, which the comparing test splits on again.
            cells.append(c.name + u"="_qs + text);
        }
        lines.append(cells.join(u'\t'));
    }
    return lines;
}

} // namespace marctest
