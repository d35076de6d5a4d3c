/*
 * Checks that a grid's rows reach Excel, RTF, text and HTML files whole, and that a failed or
 * refused export leaves an existing file as it was. Some tests go through ExportGridToFile, with
 * dialog replies queued beforehand in a MessagesRecorder; others call GridExport::writeFile with
 * rows from gridRows or from an in-memory source that can fail on demand. The files are then read
 * back, workbooks with freexl or, where that falls short, with outside programs. Database tests
 * load only part of the result into the grid, so that rows missing from the grid would be missed
 * in the file too.
 */
#include <QtTest>

#include "FullDisk.h"
#include "GridFixture.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"

#include <freexl.h>

namespace {

using Sheet = QVector<QStringList>;

// Every sheet of a workbook as text, read back with freexl.
QVector<Sheet> readXls(const QString &path)
{
    // A workbook that cannot be opened gives an empty list, which the callers' comparisons of size
    // or content then report.
    QVector<Sheet> out;
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK)
        return out;
    unsigned int sheets = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned int s = 0; s < sheets; ++s) {
        // The dimensions and cells read below are those of the active sheet, so it has to be
        // selected first.
        freexl_select_active_worksheet(h, static_cast<unsigned short>(s));
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(h, &rows, &cols);
        Sheet sheet;
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList line;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                freexl_get_cell_value(h, r, c, &v);
                switch (v.type) {
                case FREEXL_CELL_INT:
                    line.append(QString::number(v.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    // QString::number keeps six significant digits and drops trailing zeros: a
                    // price of 1.5 reads "1.5", and row numbers up to 70000 come out without an
                    // exponent.
                    line.append(QString::number(v.value.double_value));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    line.append(QString::fromUtf8(v.value.text_value));
                    break;
                default:
                    // An empty or unhandled cell still takes its place, so later cells keep their
                    // column index.
                    line.append(QString());
                }
            }
            sheet.append(line);
        }
        out.append(sheet);
    }
    freexl_close(h);
    return out;
}

// A file that cannot be opened reads as empty, so a missing file fails the comparisons with
// expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The row number and the hidden column are not exported, which leaves three titles in the files.
// The price is grid column 3, counting the row number as 0.
GridColumns columns()
{
    return { GridColumn::rowNumber(), GridColumn::of(u"书籍编号"_qs),
             GridColumn::of(u"书籍名称"_qs, QString(), 160),
             GridColumn::of(u"书籍价格"_qs).withFormat(u"0.00"_qs), GridColumn::of(u"出版社名"_qs).hidden() };
}

// Rows made up in memory, failing after `failAfter` rows when it is set.
class MadeRows : public ExportRows
{
public:
    // With the default of -1 the source never fails, because m_i starts at 0 and only grows.
    MadeRows(int count, std::function<QString(int)> text, int failAfter = -1)
        : m_count(count), m_text(std::move(text)), m_failAfter(failAfter)
    { }
    QStringList titles() const override { return { u"编号"_qs, u"名称"_qs }; }
    QVector<int> widths() const override { return { 60, 200 }; }
    // Returns false both at the end and on failure; only error() tells them apart. The failure is
    // tested first, so a failAfter equal to the count ends in an error and not in a normal end.
    // Each row holds a number counted from 1 and a text made from the index counted from 0.
    bool next(QVector<ExportCell> &cells) override
    {
        if (m_i == m_failAfter) {
            m_error = u"连接中断"_qs;
            return false;
        }
        if (m_i >= m_count)
            return false;
        cells = { ExportCell { QString(), true, double(m_i + 1) }, ExportCell { m_text(m_i), false, 0 } };
        ++m_i;
        return true;
    }
    QString error() const override { return m_error; }

private:
    int m_count;
    std::function<QString(int)> m_text;
    int m_failAfter;
    int m_i = 0;
    QString m_error;
};

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: QtTest repeats the test functions of this class for
    // each of them, including those that open no database.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void everyRowOfTheResultInEachFormat_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("xls") << int(ExportKind::Excel);
        QTest::newRow("rtf") << int(ExportKind::Word);
        QTest::newRow("txt") << int(ExportKind::Text);
        QTest::newRow("htm") << int(ExportKind::Web);
    }

    void everyRowOfTheResultInEachFormat()
    {
        QFETCH(int, kind);
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 10000);
        DBGridEh grid;
        grid.setDesignedColumns(columns());
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\""_qs));
        // The grid must hold only part of the result here, or the counts below would not show that
        // the export goes beyond the loaded rows.
        QVERIFY(grid.loadedRows() < 10000);

        MessagesRecorder::Scope rec;
        const QString chosen = t.dir() + u"/导出"_qs;
        // The replies must be queued before the export starts, since it asks for the file name and
        // the answer while it runs.
        rec->fileNames.enqueue(chosen);
        rec->answers.enqueue(Messages::Answer::No); // do not open it
        QVERIFY(ExportGridToFile(&grid, ExportKind(kind)));
        // The chosen name has no extension, so the file is looked for under the name that
        // withExtension makes of it.
        const QString path = GridExport::withExtension(chosen, ExportKind(kind));
        QVERIFY(path.endsWith(GridExport::kindOf(ExportKind(kind)).extension));
        QCOMPARE(rec->entries.last().caption, u"提示确认"_qs);
        QCOMPARE(rec->entries.last().text,
                 u"文件导出成功！路径为【"_qs + path + u"】是否现在打开此文件？"_qs);
        QVERIFY(grid.loadedRows() < 10000); // the export ran the query, the grid kept its rows

        const QByteArray bytes = readAll(path);
        switch (ExportKind(kind)) {
        case ExportKind::Excel: {
            const QVector<Sheet> book = readXls(path);
            QCOMPARE(book.size(), 1);
            const Sheet &s = book.first();
            // One row of titles and 10000 of data.
            QCOMPARE(s.size(), 10001);
            QCOMPARE(s.first(), (QStringList { u"书籍编号"_qs, u"书籍名称"_qs, u"书籍价格"_qs }));
            // The workbook holds the price as a number, so it reads back as 1.5, while the text
            // file below carries the formatted 1.50.
            QCOMPARE(s.at(1), (QStringList { u"B00001"_qs, u"数据结构第1册"_qs, u"1.5"_qs }));
            QCOMPARE(s.last(), (QStringList { u"B10000"_qs, u"数据结构第10000册"_qs, u"0.5"_qs }));
            break;
        }
        case ExportKind::Text: {
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            // mid(3) skips the three bytes of the byte order mark, and SkipEmptyParts drops the
            // empty piece after the last line end.
            const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_qs, Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 10001);
            QCOMPARE(lines.at(0), u"书籍编号\t书籍名称\t书籍价格"_qs);
            QCOMPARE(lines.at(1), u"B00001\t数据结构第1册\t1.50"_qs);
            QCOMPARE(lines.last(), u"B10000\t数据结构第10000册\t0.50"_qs);
            break;
        }
        case ExportKind::Web: {
            const QString html = QString::fromUtf8(bytes);
            QCOMPARE(html.count(u"<tr>"_qs), 10001);
            QVERIFY(html.contains(u"<td>数据结构第10000册</td>"_qs));
            QVERIFY(html.contains(u"charset=\"utf-8\""_qs));
            break;
        }
        case ExportKind::Word: {
            QVERIFY(bytes.startsWith("{\\rtf1"));
            QCOMPARE(bytes.count("\\row\n"), 10001);
            // 数 is U+6570 = 25968.
            QVERIFY(bytes.contains("B10000\\cell"));
            // RTF writes such a character as a signed 16-bit decimal. 25968 is below 32768 and so
            // stays positive; the question mark is the substitute for readers without Unicode.
            QVERIFY(bytes.contains("\\u25968?"));
            break;
        }
        }
    }

    void aResultWithANameTwiceIsReadWhole()
    {
        // The export reads only its fields again, by name: a name the result
        // has twice cannot be picked out, so such a result is read whole.
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 3000);
        DBGridEh grid;
        grid.setDesignedColumns({ GridColumn::of(u"书籍编号"_qs), GridColumn::of(u"书籍名称"_qs) });
        // The third field puts the book number under the name already used by the first field, so
        // picking the wrong one would show in the file.
        QVERIFY(grid.open(t.db(),
                          u"SELECT \"书籍名称\", \"书籍编号\", \"书籍编号\" AS \"书籍名称\" "
                          u"FROM \"书籍资料\" ORDER BY \"ID\""_qs));
        QVERIFY(grid.loadedRows() < 3000);
        const std::unique_ptr<ExportRows> rows = gridRows(&grid);
        const QString path = t.dir() + u"/twice.txt"_qs;
        QString error;
        // The returned count leaves out the title line, which is why the file has 3001 lines.
        QCOMPARE(GridExport::writeFile(ExportKind::Text, *rows, path, &error), qint64(3000));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList lines
            = QString::fromUtf8(readAll(path).mid(3)).split(u"\r\n"_qs, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3001);
        // Had the third field been taken for the name, both cells would read B00001.
        QCOMPARE(lines.at(1), u"B00001\t数据结构第1册"_qs);
        QCOMPARE(lines.last(), u"B03000\t数据结构第3000册"_qs);
    }

    void sortedRowsExportInTheirOrder()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 500);
        DBGridEh grid;
        // Set before open, so that the first load already stops well short of the 500 rows.
        grid.queryModel()->setChunkSize(100, 100);
        grid.setDesignedColumns(columns());
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\""_qs));
        grid.DBGridEh1TitleClick(3); // price, ascending
        auto rows = gridRows(&grid);
        const QString path = t.dir() + u"/s.txt"_qs;
        QCOMPARE(GridExport::writeFile(ExportKind::Text, *rows, path), qint64(500));
        const QStringList lines
            = QString::fromUtf8(readAll(path).mid(3)).split(u"\r\n"_qs, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 501);
        // The tab is part of the check: a price of 10.50 also ends in "0.50".
        QVERIFY(lines.at(1).endsWith(u"\t0.50"_qs));
        QVERIFY(lines.last().endsWith(u"\t49.50"_qs));
    }

    void overwriteQuestionAndExtension()
    {
        QTemporaryDir dir;
        MessagesRecorder::Scope rec;
        DBGridEh grid; // an empty grid still exports its titles
        grid.setDesignedColumns(columns());
        const QString path = dir.filePath(u"a.xls"_qs);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the old workbook");
        }
        const QByteArray before = readAll(path);
        // A name typed with ".xls" keeps it; No keeps the old file byte for byte.
        rec->fileNames.enqueue(path);
        rec->answers.enqueue(Messages::Answer::No);
        QVERIFY(!ExportGridToFile(&grid, ExportKind::Excel));
        QCOMPARE(readAll(path), before);
        // The save dialog and the question about replacing; a refusal ends the export without a
        // further message.
        QCOMPARE(rec->entries.size(), 2);
        QCOMPARE(rec->entries.last().kind, u"confirm"_qs);
        QCOMPARE(rec->entries.last().caption, u"确认"_qs);
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Warning);
        QCOMPARE(rec->entries.last().text, u"已经存在此文件【"_qs + path + u"】，是否替换？"_qs);
        // The extension must not be added a second time to a name that has it.
        QVERIFY(!QFile::exists(path + u".xls"_qs));
        // Yes replaces it, and Yes to the second question opens it.
        rec->clear();
        rec->fileNames.enqueue(path);
        // Answers are used in the order they were queued: the first is for replacing, the second
        // for opening.
        rec->answers.enqueue(Messages::Answer::Yes);
        rec->answers.enqueue(Messages::Answer::Yes);
        QVERIFY(ExportGridToFile(&grid, ExportKind::Excel));
        // value() gives an empty default for a missing sheet or row, so a bad workbook fails the
        // comparison and does not stop the program on an index check.
        QCOMPARE(readXls(path).value(0).value(0),
                 (QStringList { u"书籍编号"_qs, u"书籍名称"_qs, u"书籍价格"_qs }));
        QCOMPARE(rec->entries.last().kind, u"document"_qs);
        QCOMPARE(rec->entries.last().text, path);
        // A cancelled save dialog does nothing.
        rec->clear();
        QVERIFY(!ExportGridToFile(&grid, ExportKind::Web));
        // Only the save dialog itself was recorded, so no question or error followed it.
        QCOMPARE(rec->entries.size(), 1);
    }

    void aFailingExportLeavesTheOldFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"b.htm"_qs);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // Rows 0 to 39 are delivered before the error, so the export breaks off in the middle of
        // its data and not at the start.
        MadeRows rows(
            100, [](int i) { return QString::number(i); }, 40);
        QString error;
        QCOMPARE(GridExport::writeFile(ExportKind::Web, rows, path, &error), qint64(-1));
        QCOMPARE(error, u"连接中断"_qs);
        QCOMPARE(readAll(path), QByteArray("old"));
        // The old file must be the only one in the folder, with no partly written one beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { u"b.htm"_qs });
        // A folder that does not exist: a clear error, nothing written.
        MadeRows more(3, [](int i) { return QString::number(i); });
        QCOMPARE(GridExport::writeFile(ExportKind::Text, more, dir.filePath(u"none/c.txt"_qs), &error),
                 qint64(-1));
        QVERIFY(!error.isEmpty());
    }

    // A full disk: QSaveFile alone would put the short file in place.
    void anExportOnAFullDiskLeavesTheOldFileWhole()
    {
        QTemporaryDir dir;
        for (const ExportKind kind : { ExportKind::Text, ExportKind::Web, ExportKind::Excel }) {
            const QString path = dir.filePath(u"c"_qs);
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("old");
            }
            // The names 0 to 499 alone have 10 + 180 + 1200 = 1390 digits, so each format has more
            // to write than the 1024 given to FullDisk.
            MadeRows rows(500, [](int i) { return QString::number(i); });
            QString error;
            // Starts at 0 so that the -1 compared below can only come from writeFile.
            qint64 written = 0;
            {
                // The inner block ends the disk object before the files are read and the results
                // are checked.
                FullDisk disk(1024);
                written = GridExport::writeFile(kind, rows, path, &error);
            }
            QCOMPARE(written, qint64(-1));
            QVERIFY(!error.isEmpty());
            QCOMPARE(readAll(path), QByteArray("old"));
            // Hidden entries are listed too, so a leftover temporary file with a leading dot would
            // be found.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"c"_qs });
        }
    }

    void charactersOutsideTheBasicPlaneStayWhole()
    {
        // Long texts of U+20000 behind 0 to 3 other characters: one of them has
        // a surrogate pair where a record of the string table ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"wide.xls"_qs);
        // Each character takes two 16-bit units in UTF-16, so one text has 6000 units or 12000
        // bytes, more than a single 8224-byte record can hold.
        const QString pairs = QString(u"\U00020000"_qs).repeated(3000);
        QStringList texts;
        // Each leading character moves the pairs by one unit, so record ends fall at different
        // places within them.
        for (int k = 0; k < 4; ++k)
            texts.append(QString(k, u'图') + pairs);
        MadeRows rows(int(texts.size()), [&](int i) { return texts.at(i); });
        QCOMPARE(GridExport::writeFile(ExportKind::Excel, rows, path), qint64(texts.size()));
        // freexl misreads a text that reaches a second continuation of the
        // string table, so the strict reader here is xlrd.
        // xlrd decodes each record's characters on their own and refuses a split pair.
        QProcess p;
        // The script skips the title row, takes the second column and ends each text with a
        // newline, hence the extra one after the join below. It writes bytes to stdout.buffer so
        // that the locale cannot change the encoding.
        p.start(
            u"/usr/bin/python3"_qs,
            { u"-c"_qs,
              u"import sys, xlrd\n"
              "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
              "for r in range(1, s.nrows): sys.stdout.buffer.write(s.cell_value(r, 1).encode('utf-8') + b'\\n')\n"_qs,
              path });
        QVERIFY(p.waitForFinished(60000));
        // An uncaught Python error, a failed import of xlrd included, gives a non-zero exit code
        // and shows up here with its message.
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), texts.join(u'\n') + u'\n');
    }

    void workbookPastOneSheetAndLongTexts()
    {
        // Texts long enough to cross the 8224-byte record limit, with quotes and
        // characters outside Latin-1; more rows than one sheet holds.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.xls"_qs);
        // Nine characters repeated 900 times make 8100, or 16200 bytes at two bytes each.
        const QString longText = QString(u"图书馆'管理\"系统"_qs).repeated(900);
        // Indexes 7, 10007 and so on up to 60007 get the long text. The title row moves them down
        // by one, so they are found at rows 8 and 10008 of the first sheet.
        MadeRows rows(70000, [&](int i) { return i % 10000 == 7 ? longText : u"书名%1"_qs.arg(i); });
        QCOMPARE(GridExport::writeFile(ExportKind::Excel, rows, path), qint64(70000));
        const QVector<Sheet> book = readXls(path);
        QCOMPARE(book.size(), 2);
        QCOMPARE(book.at(0).size(), XlsWriter::kRowsPerSheet);
        // Each sheet repeats the titles, so the first holds kRowsPerSheet - 1 data rows and the
        // second the remainder plus its own titles. At the 65536 rows an xls sheet can have, that
        // is 70000 - 65535 + 1 = 4466.
        QCOMPARE(book.at(1).size(), 70000 - (XlsWriter::kRowsPerSheet - 1) + 1);
        QCOMPARE(book.at(1).first(), (QStringList { u"编号"_qs, u"名称"_qs }));
        QCOMPARE(book.at(0).at(8).at(1), longText);
        QCOMPARE(book.at(0).at(10008).at(1), longText);
        QCOMPARE(book.at(1).last(), (QStringList { u"70000"_qs, u"书名69999"_qs }));
        QCOMPARE(book.at(0).at(1).at(0), u"1"_qs);

        // LibreOffice, where it is installed, reads it too.
        const QString office = QStandardPaths::findExecutable(u"libreoffice"_qs);
        // Without LibreOffice the test ends as passed, on the strength of the freexl checks above.
        if (office.isEmpty())
            return;
        QProcess p;
        // A profile of its own, and the first sheet as UTF-8 text.
        p.start(office,
                { u"-env:UserInstallation=file://"_qs + dir.filePath(u"profile"_qs), u"--headless"_qs,
                  u"--convert-to"_qs, u"csv:Text - txt - csv (StarCalc):44,34,76"_qs, u"--outdir"_qs,
                  dir.path(), path });
        QVERIFY(p.waitForFinished(120000));
        // The converter names its output after the workbook and puts it in the folder given as
        // --outdir.
        const QString csv = QString::fromUtf8(readAll(dir.filePath(u"big.csv"_qs)));
        QVERIFY(csv.startsWith(u"编号,名称\n1,书名0\n"_qs));
        // The last data row of the first sheet: number 65535 has index 65534.
        QVERIFY(csv.contains(u"\n65535,书名65534\n"_qs));
        // CSV encloses a field that contains quotes in quotes and doubles those inside. The
        // replacement works on a copy, since longText is const.
        QVERIFY(csv.contains(u"\n8,\""_qs + QString(longText).replace(u"\""_qs, u"\"\""_qs) + u"\"\n"_qs));
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
