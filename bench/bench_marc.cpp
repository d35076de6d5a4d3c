// Parsing speed of the MARC record reader and of the ISO 2709 import: writes a
// GBK ISO 2709 file of 100,000 CNMARC book records (or the count given as the
// first argument), parses every record with TMarc and reads the fields the pick
// list shows, imports the file into the books of a new SQLite database through
// the default mapping rows, and times yaz-marcdump checking the same file
// beside them.
#include "core/Schema.h"
#include "sources/MarcImport.h"
#include "sources/MarcRecord.h"
#include "support/MarcBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>

using testsupport::dataField;

namespace {

QByteArray makeRecord(int n)
{
    const QString no = QString::number(n);
    const QStringList subjects{"计算机", "程序设计", "数据结构", "图书馆学", "中国文学", "经济管理"};
    return testsupport::buildMarcGbk({
        {"001", "CAL 0120" + no.rightJustified(8, '0')},
        {"005", "20240101120000.0"},
        {"010", dataField("  ", {{'a', "978-7-" + no.rightJustified(6, '0') + "-1"}, {'b', "平装"},
                                  {'d', QStringLiteral("CNY%1.%2").arg(10 + n % 90).arg(n % 100, 2, 10, QChar('0'))}})},
        {"100", dataField("  ", {{'a', "20240101d2024    em y0chiy50      ea"}})},
        {"101", dataField("0 ", {{'a', "chi"}})},
        {"200", dataField("1 ", {{'a', "图书馆管理系统测试书名第" + no + "册"}, {'f', "张三"}, {'g', "李四译"}})},
        {"205", dataField("  ", {{'a', "第" + QString::number(1 + n % 5) + "版"}})},
        {"210", dataField("  ", {{'a', "北京"}, {'c', "清华大学出版社"}, {'d', "2024"}})},
        {"215", dataField("  ", {{'a', QString::number(100 + n % 700) + "页"}, {'d', "26cm"}})},
        {"330", dataField("  ", {{'a', "本书介绍了图书馆自动化管理的基本原理与方法，适合图书馆工作人员阅读。"}})},
        {"606", dataField("0 ", {{'a', subjects.at(n % subjects.size())}, {'x', "研究"}})},
        {"606", dataField("0 ", {{'a', subjects.at((n + 1) % subjects.size())}})},
        {"690", dataField("  ", {{'a', "TP311." + QString::number(n % 100)}, {'v', "5"}})},
        {"701", dataField(" 0", {{'a', "张三"}, {'4', "著"}})},
        {"801", dataField(" 0", {{'a', "CN"}, {'b', "本馆"}, {'c', "20240101"}})},
    });
}

void rate(const char *what, qint64 records, qint64 ms, qint64 bytes)
{
    const double seconds = qMax<qint64>(ms, 1) / 1000.0;
    std::printf("%-34s %8lld records  %7.3f s  %10.0f records/s  %6.1f MB/s\n", what,
                static_cast<long long>(records), seconds, records / seconds, bytes / seconds / 1e6);
}

// The import as the book window runs it: cut the file, preview through the
// default "marc" rows, import into the books with every option ticked
// (automatic numbers, price, shelf and call numbers).
void benchImport(const QString &path, const QString &dbPath)
{
    QElapsedTimer whole;
    whole.start();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dbPath);
    if (!db.open()) {
        std::printf("cannot open %s\n", qPrintable(dbPath));
        return;
    }
    Schema::create(db, Schema::Database::Main);
    whole.restart();

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray file = in.readAll();
    sources::MarcImporter importer(db, sources::MarcImportKind::Books);
    QElapsedTimer clock;
    clock.start();
    const QList<QByteArray> records = sources::splitMarcRecords(file);
    const sources::MarcPreview preview = sources::MarcImporter::preview(records, importer.readMapping());
    rate("import: cut + preview (parse)", preview.rows.size(), clock.elapsed(), file.size());
    clock.restart();
    const sources::MarcImportResult result = importer.import(preview, sources::MarcTarget::Books, {});
    rate("import: insert into books", result.stored, clock.elapsed(), file.size());
    rate("import: whole (read to commit)", result.stored, whole.elapsed(), file.size());
    if (result.failed() || result.stopped())
        std::printf("warning: %s\n", qPrintable(result.message()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.iso"));
    {
        QElapsedTimer clock;
        clock.start();
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        for (int n = 0; n < count; ++n)
            out.write(makeRecord(n));
        std::printf("generated %d records, %lld bytes, in %.2f s\n", count,
                    static_cast<long long>(out.size()), clock.elapsed() / 1000.0);
    }

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray file = in.readAll();

    QElapsedTimer clock;
    clock.start();
    sources::TMarc marc;
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    qint64 records = 0;
    qint64 titles = 0;
    qsizetype at = 0;
    while (at < file.size()) {
        qsizetype end = file.indexOf('\x1d', at);
        end = end < 0 ? file.size() : end + 1;
        marc.StoreMarcRecord(gbk.decode(QByteArrayView(file).sliced(at, end - at)));
        at = end;
        ++records;
        // What one pick-list row reads.
        if (!marc.GetSubfieldValues(QStringLiteral("200"), QStringLiteral("a")).value(0).isEmpty())
            ++titles;
        marc.GetSubfieldValues(QStringLiteral("010"), QStringLiteral("d"));
        marc.GetSubfieldValues(QStringLiteral("606"), QStringLiteral("a"));
        marc.GetSubfieldValues(QStringLiteral("210"), QStringLiteral("c"));
    }
    rate("TMarc (GBK decode + parse + get)", records, clock.elapsed(), file.size());
    if (titles != count)
        std::printf("warning: %lld of %d records gave a title\n", static_cast<long long>(titles), count);

    benchImport(path, dir.filePath(QStringLiteral("excel.cab")));

    const QString marcdump = QStandardPaths::findExecutable(QStringLiteral("yaz-marcdump"));
    if (marcdump.isEmpty()) {
        std::printf("yaz-marcdump: not installed (package yaz), skipped\n");
        return 0;
    }
    QProcess dump;
    dump.setStandardOutputFile(QProcess::nullDevice());
    clock.restart();
    dump.start(marcdump, {QStringLiteral("-n"), path});
    if (!dump.waitForFinished(-1) || dump.exitCode() != 0) {
        std::printf("yaz-marcdump failed: %s\n", dump.readAllStandardError().constData());
        return 0;
    }
    rate("yaz-marcdump -n (parse only)", count, clock.elapsed(), file.size());
    return 0;
}
