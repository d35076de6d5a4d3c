#include <QtTest>

#include "MessagesRecorder.h"
#include "TestDb.h"
#include "catalogue/BookFixture.h"
#include "core/grid/XlsWriter.h"
#include "sources/excel/ExcelImport.h"
#include "sources/excel/drDlg.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlRecord>
#include <QTreeWidget>

using namespace sources;

namespace {

// Writes a workbook the way the list export does: a title row, then rows.
QString writeXls(const QString &dir, const QStringList &titles, const QList<QVector<ExportCell>> &rows)
{
    XlsWriter writer;
    writer.setTitles(titles);
    for (const QVector<ExportCell> &row : rows)
        writer.addRow(row);
    const QString file = dir + u"/sheet.xls"_qs;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !writer.save(&out))
        qFatal("cannot write the workbook");
    return file;
}

ExportCell text(const QString &t)
{
    return { t, false, 0 };
}

ExportCell number(double v)
{
    return { QString::number(v), true, v };
}

QList<QVariantList> readers(const QSqlDatabase &db, const QString &columns)
{
    QList<QVariantList> out;
    QSqlQuery q = Db::exec(db, u"SELECT %1 FROM \"读者资料\" ORDER BY \"读者编号\""_qs.arg(columns));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i));
        out.append(row);
    }
    return out;
}

// Runs the fixture script that writes the same sheet with three writers
// (and a few packages no reader may take) into dir.
bool writeSheets(const QString &dir)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_qs, { QStringLiteral(TSG_FIXTURES_DIR "/sheets/write_sheets.py"), dir });
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

class TestExcelImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    // The window's path: an .xlsx with a column the table lacks.
    void readerSheetWithAnExtraColumn()
    {
        TestDb t(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        TfrmDr w;
        w.setDatabase(t.db());
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"请先打开Excel文件！"_qs);
        QVERIFY(w.openWorkbook(QStringLiteral(TSG_FIXTURES_DIR "/sheets/readers.xlsx")));
        QCOMPARE(w.Memo1->toPlainText(), u"读者编号\n读者姓名\n备注信息\n年级\n押金金额"_qs);
        w.FormShow();
        w.openWorkbook(QStringLiteral(TSG_FIXTURES_DIR "/sheets/readers.xlsx"));
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(), u"请选择要导入的数据表！"_qs);
        w.BitBtn4Click();
        QCOMPARE(w.ListView1->topLevelItemCount(), 2);
        QCOMPARE(w.ListView1->topLevelItem(0)->text(3), u"三年级"_qs);

        w.ComboBox1->setCurrentText(u"读者资料"_qs);
        w.ComboBox1Change();
        QVERIFY(w.Memo2->toPlainText().startsWith(u"读者编号\n读者姓名"_qs));
        w.BitBtn1Click();
        QVERIFY(rec->lastText().startsWith(u"导入数据成功！"_qs));
        const QList<QVariantList> rows
            = readers(t.db(), u"\"读者编号\", \"读者姓名\", \"备注信息\", \"押金金额\", \"读者状态\""_qs);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(0).toString(), u"R001"_qs);
        QCOMPARE(rows.at(0).at(1).toString(), u"张三"_qs);
        QCOMPARE(rows.at(0).at(2).toString(), u"好学生"_qs);
        QCOMPARE(rows.at(0).at(3).toDouble(), 12.5);
        QCOMPARE(rows.at(0).at(4).toString(), u"正常"_qs); // no header: the default
        QVERIFY(rows.at(1).at(3).isNull()); // an empty number cell
    }

    // The first failing row stops the import; the rows before it stay.
    void firstFailureStops_data()
    {
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("deposit");
        QTest::newRow("repeated number") << u"r1"_qs << u"1"_qs;
        QTest::newRow("not a number") << u"R3"_qs << u"many"_qs;
    }
    void firstFailureStops()
    {
        QFETCH(QString, third);
        QFETCH(QString, deposit);
        TestDb t(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        const QString file = writeXls(t.dir(), { u"读者编号"_qs, u"押金金额"_qs },
                                      { { text(u"R1"_qs), text(u"1"_qs) },
                                        { text(u"R2"_qs), text(u"2"_qs) },
                                        { text(third), text(deposit) },
                                        { text(u"R4"_qs), text(u"4"_qs) } });
        TfrmDr w;
        w.setDatabase(t.db());
        QVERIFY(w.openWorkbook(file));
        w.ComboBox1->setCurrentText(u"读者资料"_qs);
        w.BitBtn1Click();
        QVERIFY(rec->lastText().startsWith(
            u"数据导入错误！请检查EXCEL表列名是否与数据库有相同的列名，或者数据库中已经存在相同的号码，或者EXCEL文件某列格式不匹配！"_qs));
        QVERIFY(rec->lastText().contains(u"第4行"_qs));
        QVERIFY(rec->lastText().contains(u"已经导入2条记录"_qs));
        QCOMPARE(readers(t.db(), u"\"读者编号\""_qs), (QList<QVariantList> { { u"R1"_qs }, { u"R2"_qs } }));
    }

    // What our own export writes comes back with the same values; the key
    // is never taken from a sheet, whatever the header's case.
    void ownExportImportsBack()
    {
        TestDb t(TestDb::currentEngine());
        const QString file = writeXls(
            t.dir(), { u"读者编号"_qs, u"读者姓名"_qs, u"出生日期"_qs, u"押金金额"_qs, u"借阅次数"_qs },
            { { text(u"A01"_qs), text(u"王五"_qs), text(u"1990-05-01"_qs), number(12.75), number(3) },
              { text(u"A02"_qs), text(u"赵六"_qs), text(QString()), number(0), number(0) } });
        ExcelSheet sheet;
        QString error;
        QVERIFY(readExcelSheet(file, &sheet, &error));
        const ExcelImportResult r = importExcelRows(t.db(), u"读者资料"_qs, sheet);
        QVERIFY2(!r.failed, qPrintable(r.error));
        QCOMPARE(r.stored, 2);
        const QList<QVariantList> rows
            = readers(t.db(), u"\"读者编号\", \"读者姓名\", \"出生日期\", \"押金金额\", \"借阅次数\""_qs);
        QCOMPARE(rows.at(0).at(1).toString(), u"王五"_qs);
        QCOMPARE(rows.at(0).at(2).toString().left(10), u"1990-05-01"_qs);
        QCOMPARE(rows.at(0).at(3).toDouble(), 12.75);
        QCOMPARE(rows.at(0).at(4).toInt(), 3);
        QVERIFY(rows.at(1).at(2).isNull());

        const QString books = writeXls(t.dir(), { u"id"_qs, u"书籍编号"_qs, u"书籍名称"_qs },
                                       { { number(999), text(u"B1"_qs), text(u"书"_qs) } });
        QVERIFY(readExcelSheet(books, &sheet, &error));
        QCOMPARE(importExcelRows(t.db(), u"书籍资料"_qs, sheet).stored, 1);
        QVERIFY(Db::scalar(t.db(), u"SELECT \"ID\" FROM \"书籍资料\""_qs).toInt() != 999);

        // Only a header row: nothing to store, and that is a success.
        const QString empty = writeXls(t.dir(), { u"读者编号"_qs }, {});
        QVERIFY(readExcelSheet(empty, &sheet, &error));
        const ExcelImportResult none = importExcelRows(t.db(), u"读者资料"_qs, sheet);
        QVERIFY(!none.failed);
        QCOMPARE(none.stored, 0);
    }

    // A failure past the first unit of rows: every row before it stays,
    // and the report names the sheet row. Headers are only ever matched to
    // the table's own columns: one that looks like SQL is ignored, and
    // quotes in values are stored as they stand.
    void failureInALaterUnit_data()
    {
        QTest::addColumn<int>("failingRow"); // sheet row, from 1
        QTest::addColumn<bool>("notANumber"); // else a repeated reader number
        QTest::newRow("first row of a unit") << 2002 << false;
        QTest::newRow("inside a unit") << 2300 << false;
        QTest::newRow("last row") << 4101 << false;
        QTest::newRow("not a number inside a unit") << 2300 << true;
    }
    void failureInALaterUnit()
    {
        QFETCH(int, failingRow);
        QFETCH(bool, notANumber);
        TestDb t(TestDb::currentEngine());
        ExcelSheet sheet;
        sheet.columnCount = 4;
        sheet.rows.append({ u" 读者编号 "_qs, u"读者姓名\", \"读者编号"_qs, u"读者姓名"_qs, u"押金金额"_qs });
        for (int r = 2; r <= 4101; ++r) {
            const bool fails = r == failingRow;
            const QString number
                = fails && !notANumber ? u"N0005"_qs : u"N%1"_qs.arg(r, 4, 10, QLatin1Char('0'));
            sheet.rows.append({ number, u"x"_qs, r == 9 ? QString() : u"O'Brien \"%1\"; --"_qs.arg(r),
                                fails && notANumber ? u"many"_qs : u"1"_qs });
        }
        const ExcelImportResult r = importExcelRows(t.db(), u"读者资料"_qs, sheet);
        QVERIFY(r.failed);
        QCOMPARE(r.failedRow, failingRow);
        QCOMPARE(r.stored, failingRow - 2);
        QCOMPARE(Db::scalar(t.db(), u"SELECT count(*) FROM \"读者资料\""_qs).toInt(), failingRow - 2);
        QCOMPARE(Db::scalar(t.db(), u"SELECT \"读者姓名\" FROM \"读者资料\" WHERE \"读者编号\" = ?"_qs,
                            { u"N0007"_qs })
                     .toString(),
                 u"O'Brien \"7\"; --"_qs);
        QVERIFY(Db::scalar(t.db(), u"SELECT \"读者姓名\" FROM \"读者资料\" WHERE \"读者编号\" = ?"_qs,
                           { u"N0009"_qs })
                    .isNull());
    }

    // Texts that mean something to SQL or to an array literal are stored as
    // they stand, empty cells are NULL outside text columns, and dates,
    // numbers and yes/no cells are read the same way on both engines.
    void valuesStoredAsTheyStand()
    {
        TestDb t(TestDb::currentEngine());
        ExcelSheet sheet;
        sheet.columnCount = 7;
        sheet.rows = {
            { u"读者编号"_qs, u"读者姓名"_qs, u"备注信息"_qs, u"出生日期"_qs, u"押金金额"_qs, u"借阅次数"_qs,
              u"选中"_qs },
            { u"V1"_qs, u"a \"quoted\", {braced}"_qs, u"back\\slash \\\\ \\\" end\\"_qs, u"1990-5-1"_qs,
              u" 12.50 "_qs, u"3"_qs, u"是"_qs },
            { u"V2"_qs, u""_qs, QString(), u""_qs, u" "_qs, u""_qs, u""_qs },
            { u"V3"_qs, u"NULL"_qs, u"{}"_qs, u"2024/02/29"_qs, u"-0.001"_qs, u"-7"_qs, u"false"_qs },
            { u"V4"_qs, u"  spaced  "_qs, u",\n\t'; 𠀀"_qs, u"45000"_qs, u"1e3"_qs, u"0"_qs, u"1"_qs },
        };
        const ExcelImportResult r = importExcelRows(t.db(), u"读者资料"_qs, sheet);
        QVERIFY2(!r.failed, qPrintable(r.error));
        QCOMPARE(r.stored, 4);
        if (t.engine() == TestDb::Engine::PostgreSQL) // the whole unit went as one statement
            QCOMPARE(Db::scalar(t.db(), u"SELECT count(DISTINCT cmin::text) FROM \"读者资料\""_qs).toInt(),
                     1);

        const QList<QVariantList> rows = readers(
            t.db(), u"\"读者姓名\", \"备注信息\", \"出生日期\", \"押金金额\", \"借阅次数\", \"选中\""_qs);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).at(0).toString(), u"a \"quoted\", {braced}"_qs);
        QCOMPARE(rows.at(0).at(1).toString(), u"back\\slash \\\\ \\\" end\\"_qs);
        QCOMPARE(rows.at(0).at(2).toString().left(10), u"1990-05-01"_qs);
        QCOMPARE(rows.at(0).at(3).toDouble(), 12.5);
        QCOMPARE(rows.at(0).at(4).toInt(), 3);
        QCOMPARE(rows.at(0).at(5).toBool(), true);

        QVERIFY(!rows.at(1).at(0).isNull());
        QCOMPARE(rows.at(1).at(0).toString(), QString());
        for (int c = 1; c < 6; ++c)
            QVERIFY2(rows.at(1).at(c).isNull(), qPrintable(QString::number(c)));

        QCOMPARE(rows.at(2).at(0).toString(), u"NULL"_qs);
        QCOMPARE(rows.at(2).at(1).toString(), u"{}"_qs);
        QCOMPARE(rows.at(2).at(2).toString().left(10), u"2024-02-29"_qs);
        QCOMPARE(rows.at(2).at(3).toDouble(), -0.001);
        QCOMPARE(rows.at(2).at(4).toInt(), -7);
        QVERIFY(!rows.at(2).at(5).isNull());
        QCOMPARE(rows.at(2).at(5).toBool(), false);

        QCOMPARE(rows.at(3).at(0).toString(), u"  spaced  "_qs);
        QCOMPARE(rows.at(3).at(1).toString(), u",\n\t'; 𠀀"_qs);
        QCOMPARE(rows.at(3).at(2).toString().left(10), u"2023-03-15"_qs); // an Excel day number
        QCOMPARE(rows.at(3).at(3).toDouble(), 1000.0);
        QCOMPARE(rows.at(3).at(4).toInt(), 0);
        QCOMPARE(rows.at(3).at(5).toBool(), true);

        // A picture column takes only empty cells.
        sheet.rows = { { u"书籍编号"_qs, u"bookimage"_qs }, { u"B1"_qs, QString() }, { u"B2"_qs, u" "_qs } };
        sheet.columnCount = 2;
        QCOMPARE(importExcelRows(t.db(), u"书籍资料"_qs, sheet).stored, 2);
        if (t.engine() == TestDb::Engine::PostgreSQL)
            QCOMPARE(Db::scalar(t.db(), u"SELECT count(DISTINCT cmin::text) FROM \"书籍资料\""_qs).toInt(),
                     1);
        QCOMPARE(Db::scalar(t.db(), u"SELECT count(*) FROM \"书籍资料\" WHERE bookimage IS NULL"_qs).toInt(),
                 2);
    }

    // Another workstation stores a reader number while a failed unit goes
    // again row by row: the import stops at the first row that fails now,
    // names it, and keeps every row before it.
    void anotherWorkstationWritesDuringTheRedo()
    {
        TestDb t(TestDb::currentEngine());
        if (t.engine() != TestDb::Engine::PostgreSQL)
            QSKIP("a second writer waits on SQLite's lock");
        ExcelSheet sheet;
        sheet.columnCount = 2;
        sheet.rows.append({ u"读者编号"_qs, u"押金金额"_qs });
        for (int r = 2; r <= 700; ++r)
            sheet.rows.append({ u"W%1"_qs.arg(r), r == 600 ? u"many"_qs : u"1"_qs });
        QSqlDatabase other = TestDb::openPg(u"other"_qs, t.databaseName());
        QVERIFY(other.isOpen());
        // The import goes back to an earlier row each time a pass starts
        // again; the second time, the other desk takes a number further on.
        int last = 0;
        int restarts = 0;
        const ExcelImportResult r = importExcelRows(t.db(), u"读者资料"_qs, sheet, [&](int row) {
            if (row < last && ++restarts == 2)
                Db::exec(other, u"INSERT INTO \"读者资料\" (\"读者编号\") VALUES (?)"_qs, { u"W300"_qs });
            last = row;
        });
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"other"_qs);
        QCOMPARE(restarts, 3);
        QVERIFY(r.failed);
        QCOMPARE(r.failedRow, 300);
        QCOMPARE(r.stored, 298);
        QCOMPARE(Db::scalar(t.db(), u"SELECT count(*) FROM \"读者资料\""_qs).toInt(), 299);
    }

    // Every .xlsx layout reads as the same sheet saved as .xls: shared and
    // inline strings, rich text, part names relative and from the package
    // root, dates by a format code or a built-in format (a Chinese Excel's
    // too) or as ISO date cells, and they import the same rows.
    void independentWritersImportAlike()
    {
        TestDb t(TestDb::currentEngine());
        QVERIFY(writeSheets(t.dir()));
        ExcelSheet xls;
        QString error;
        QVERIFY2(readExcelSheet(t.dir() + u"/xlwt.xls"_qs, &xls, &error), qPrintable(error));
        QCOMPARE(xls.columnCount, 12);
        QCOMPARE(xls.rows.size(), 3);
        QCOMPARE(xls.rows.at(1),
                 (QStringList { u"R1"_qs, u"红色粗体"_qs, u"2005-03-01"_qs, u"2001-02-03 04:05:06"_qs,
                                u"12.5"_qs, u"3"_qs, u"13800000000"_qs, u"2005-03-01"_qs, u"04:05:06"_qs,
                                u"甲\n乙"_qs, u"1"_qs, u" 男 "_qs }));
        QCOMPARE(xls.rows.at(2),
                 (QStringList { u"R2"_qs,
                                u"李四"_qs,
                                {},
                                {},
                                u"0.1"_qs,
                                {},
                                u"010-1234"_qs,
                                u"2001-02-03 04:05:06"_qs,
                                {},
                                u"_x0041_ 字"_qs,
                                u"0"_qs,
                                {} }));

        const QString columns = u"\"读者编号\", \"读者姓名\", \"出生日期\", \"办证日期\", \"押金金额\", "
                                "\"借阅次数\", \"联系电话\", \"联系地址\", \"电子邮件\", \"备注信息\", "
                                "\"单位部门\", \"读者性别\""_qs;
        auto imported = [&](const ExcelSheet &sheet) {
            Db::exec(t.db(), u"DELETE FROM \"读者资料\""_qs);
            const ExcelImportResult r = importExcelRows(t.db(), u"读者资料"_qs, sheet);
            if (r.failed || r.stored != 2)
                qWarning("%s", qPrintable(r.error));
            return readers(t.db(), columns);
        };
        const QList<QVariantList> expected = imported(xls);
        QCOMPARE(expected.size(), 2);
        QCOMPARE(expected.at(0).at(2).toString().left(10), u"2005-03-01"_qs);
        QCOMPARE(expected.at(0).at(3).toString().left(10), u"2001-02-03"_qs);
        QCOMPARE(expected.at(0).at(7).toString(), u"2005-03-01"_qs); // a date cell into a text column

        for (const QString &name : { u"openpyxl.xlsx"_qs, u"openpyxl-iso.xlsx"_qs, u"xlsxwriter.xlsx"_qs,
                                     u"xlsxwriter-inline.xlsx"_qs, u"xlsxwriter-absolute.xlsx"_qs }) {
            ExcelSheet sheet;
            QVERIFY2(readExcelSheet(t.dir() + u'/' + name, &sheet, &error), qPrintable(name + error));
            QCOMPARE(sheet.columnCount, xls.columnCount);
            QCOMPARE(sheet.rows, xls.rows);
            QCOMPARE(imported(sheet), expected);
        }

        // The window reads a package whose parts are named from the root.
        MessagesRecorder::Scope rec;
        TfrmDr w;
        w.setDatabase(t.db());
        QVERIFY(w.openWorkbook(t.dir() + u"/xlsxwriter-absolute.xlsx"_qs));
        QVERIFY(w.Memo1->toPlainText().startsWith(u"读者编号\n读者姓名\n出生日期"_qs));
    }

    // A sheet that names no column of the chosen table (the key "ID" does
    // not count) is refused before anything is written.
    void sheetWithoutAMatchingHeaderIsRefused()
    {
        TestDb t(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        const QString file = writeXls(t.dir(), { u"书名"_qs, u"ID"_qs },
                                      { { text(u"A"_qs), number(1) }, { text(u"B"_qs), number(2) } });
        TfrmDr w;
        w.setDatabase(t.db());
        QVERIFY(w.openWorkbook(file));
        w.ComboBox1->setCurrentText(u"读者资料"_qs);
        w.BitBtn1Click();
        QCOMPARE(rec->lastText(),
                 u"EXCEL表的列名与数据表读者资料的字段名没有一个相同，没有导入任何记录！"_qs);
        QCOMPARE(Db::scalar(t.db(), u"SELECT count(*) FROM \"读者资料\""_qs).toInt(), 0);

        ExcelSheet headerOnly;
        headerOnly.columnCount = 1;
        headerOnly.rows = { { u"年级"_qs } };
        const ExcelImportResult r = importExcelRows(t.db(), u"书籍资料"_qs, headerOnly);
        QVERIFY(r.failed);
        QCOMPARE(r.failedRow, 0);
        QCOMPARE(r.stored, 0);
    }

    void unreadableFiles()
    {
        TestDb t(TestDb::currentEngine());
        ExcelSheet sheet;
        QString error;
        QVERIFY(!readExcelSheet(t.dir() + u"/none.xls"_qs, &sheet, &error));
        QFile bad(t.dir() + u"/bad.xlsx"_qs);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("PK\x03\x04 not a workbook");
        bad.close();
        QVERIFY(!readExcelSheet(bad.fileName(), &sheet, &error));
        QVERIFY(!error.isEmpty());

        // Packages that would take more than a sheet holds are refused whole.
        QVERIFY(writeSheets(t.dir()));
        const QList<QPair<QString, QString>> refused {
            { u"past-last-column.xlsx"_qs, u"无法读取Excel文件：单元格超出工作表的范围"_qs },
            { u"too-many-cells.xlsx"_qs, u"Excel文件太大，无法导入！"_qs },
            { u"claims-too-much.xlsx"_qs, u"Excel文件太大，无法导入！"_qs },
        };
        for (const auto &[name, message] : refused) {
            error.clear();
            QVERIFY2(!readExcelSheet(t.dir() + u'/' + name, &sheet, &error), qPrintable(name));
            QCOMPARE(error, message);
            QCOMPARE(sheet.rows.size(), 0);
        }
    }
};

QTEST_MAIN(TestExcelImport)
#include "tst_excelimport.moc"
