// The MARC reader and the ISO 2709 import beside their peers, in one run, on
// a GBK file of 100,000 CNMARC book records (or the count given as the first
// argument):
// - cutting the file and reading every leader and directory, against
//   yaz-marcdump -n on the same file;
// - the record reader TMarc with every field decoded from GBK, against
//   yaz-marcdump -f GBK -t UTF-8;
// - the whole import into the books (read to commit) on SQLite and, when a
//   server is given (TUSHUGUAN_TEST_PG, or --pg "host=... port=... user=..."),
//   on PostgreSQL.
// Each figure is the best of a few runs. "--only parse|read|import" runs one
// of them (for a profiler).
#include "TestDb.h"
#include "core/Db.h"
#include "core/PinyinCollation.h"
#include "sources/marc/GbkTable.h"
#include "sources/marc/MarcImport.h"
#include "sources/marc/MarcRecord.h"
#include "support/MarcBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using testsupport::dataField;

namespace {

QByteArray makeRecord(int n)
{
    const QString no = QString::number(n);
    const QStringList subjects { "计算机", "程序设计", "数据结构", "图书馆学", "中国文学", "经济管理" };
    return testsupport::buildMarcGbk({
        { "001", "CAL 0120" + no.rightJustified(8, '0') },
        { "005", "20240101120000.0" },
        { "010",
          dataField(
              "  ",
              { { 'a', "978-7-" + no.rightJustified(6, '0') + "-1" },
                { 'b', "平装" },
                { 'd', QStringLiteral("CNY%1.%2").arg(10 + n % 90).arg(n % 100, 2, 10, QChar('0')) } }) },
        { "100", dataField("  ", { { 'a', "20240101d2024    em y0chiy50      ea" } }) },
        { "101", dataField("0 ", { { 'a', "chi" } }) },
        { "200",
          dataField(
              "1 ",
              { { 'a', "图书馆管理系统测试书名第" + no + "册" }, { 'f', "张三" }, { 'g', "李四译" } }) },
        { "205", dataField("  ", { { 'a', "第" + QString::number(1 + n % 5) + "版" } }) },
        { "210", dataField("  ", { { 'a', "北京" }, { 'c', "清华大学出版社" }, { 'd', "2024" } }) },
        { "215", dataField("  ", { { 'a', QString::number(100 + n % 700) + "页" }, { 'd', "26cm" } }) },
        { "330",
          dataField("  ",
                    { { 'a', "本书介绍了图书馆自动化管理的基本原理与方法，适合图书馆工作人员阅读。" } }) },
        { "606", dataField("0 ", { { 'a', subjects.at(n % subjects.size()) }, { 'x', "研究" } }) },
        { "606", dataField("0 ", { { 'a', subjects.at((n + 1) % subjects.size()) } }) },
        { "690", dataField("  ", { { 'a', "TP311." + QString::number(n % 100) }, { 'v', "5" } }) },
        { "701", dataField(" 0", { { 'a', "张三" }, { '4', "著" } }) },
        { "801", dataField(" 0", { { 'a', "CN" }, { 'b', "本馆" }, { 'c', "20240101" } }) },
    });
}

// Best time of `runs` runs of `job`, in seconds.
double best(int runs, const std::function<void()> &job)
{
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        job();
        fastest = std::min(fastest, clock.nsecsElapsed() / 1e9);
    }
    return std::max(fastest, 1e-6);
}

// yaz-marcdump over the file with output thrown away; 0 when it cannot run.
double yaz(const QString &marcdump, const QStringList &arguments)
{
    bool ok = true;
    const double seconds = best(3, [&] {
        QProcess dump;
        dump.setStandardOutputFile(QProcess::nullDevice());
        dump.start(marcdump, arguments);
        ok = ok && dump.waitForFinished(-1) && dump.exitCode() == 0;
    });
    return ok ? seconds : 0;
}

void compare(const char *what, qint64 bytes, double ours, const char *peer, double theirs, double target)
{
    std::printf("%-40s %8.1f MB/s\n", what, bytes / ours / 1e6);
    if (theirs <= 0) {
        std::printf("%-40s not available (package yaz)\n", peer);
        return;
    }
    std::printf("%-40s %8.1f MB/s\n", peer, bytes / theirs / 1e6);
    std::printf("%-40s %8.2fx  (target >= %.1fx)%s\n", "  ratio", theirs / ours, target,
                theirs / ours >= target ? "" : "  BELOW TARGET");
}

// The import as the book window runs it: cut the file, preview through the
// default "marc" rows, import into the books with every option ticked
// (automatic numbers, price, shelf and call numbers), commit; each run into a
// new database.
double importRate(TestDb::Engine engine, const QByteArray &file, int count)
{
    double fastest = 0;
    for (int run = 0; run < 3; ++run) {
        TestDb test(engine);
        QSqlDatabase db = test.db();
        if (engine == TestDb::Engine::SQLite)
            Db::setUpSqliteConnection(db); // as the program opens its database file
        sources::MarcImporter importer(db, sources::MarcImportKind::Books);
        QElapsedTimer clock;
        clock.start();
        const sources::MarcRecords records = sources::splitMarcRecords(file);
        const sources::MarcPreview preview = sources::MarcImporter::preview(records, importer.readMapping());
        const sources::MarcImportResult result = importer.import(preview, sources::MarcTarget::Books, {});
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (result.stored != count || result.failed() || result.stopped())
            std::printf("warning: %s\n", qPrintable(result.message()));
        fastest = std::max(fastest, result.stored / seconds);
    }
    return fastest;
}

} // namespace

int main(int argc, char *argv[])
{
    Db::configureSqliteLibrary(); // as the program does first
    PinyinCollation::registerWithEverySqliteConnection();
    QCoreApplication app(argc, argv);
    int count = 100000;
    QByteArray only;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--pg" && i + 1 < argc)
            qputenv("TUSHUGUAN_TEST_PG", argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg.toInt() > 0)
            count = arg.toInt();
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.iso"));
    QByteArray file;
    for (int n = 0; n < count; ++n)
        file += makeRecord(n);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            return 1;
    }
    std::printf("%d CNMARC records in GBK, %lld bytes\n", count, static_cast<long long>(file.size()));
    const QString marcdump = QStandardPaths::findExecutable(QStringLiteral("yaz-marcdump"));
    const auto runs = [&only](const char *part) { return only.isEmpty() || only == part; };

    // Cutting and the leaders and directories: the preview with no mapping
    // rows reads every directory entry and decodes nothing.
    int rows = 0;
    if (runs("parse")) {
        const double parse = best(3, [&] {
            const sources::MarcRecords records = sources::splitMarcRecords(file);
            rows = int(sources::MarcImporter::preview(records, {}).rows.size());
        });
        if (rows != count)
            std::printf("warning: %d of %d records read\n", rows, count);
        compare("cut + leader + directory (ours)", file.size(), parse, "yaz-marcdump -n",
                marcdump.isEmpty() ? 0 : yaz(marcdump, { QStringLiteral("-n"), path }), 1.0);
    }

    // The record reader: each record as the Z39.50 worker hands it over
    // (decoded text), then every field with its subfields and names.
    qint64 fields = 0;
    if (runs("read")) {
        const double read = best(3, [&] {
            sources::TMarc marc;
            fields = 0;
            qsizetype at = 0;
            while (at < file.size()) {
                qsizetype end = file.indexOf('\x1d', at);
                end = end < 0 ? file.size() : end + 1;
                marc.StoreMarcRecord(sources::GbkTable::decode(QByteArrayView(file).sliced(at, end - at)));
                fields += marc.Fields().size();
                at = end;
            }
        });
        if (fields != qint64(count) * 16)
            std::printf("warning: %lld fields read\n", static_cast<long long>(fields));
        compare("TMarc, every field decoded (ours)", file.size(), read, "yaz-marcdump -f GBK -t UTF-8",
                marcdump.isEmpty() ? 0
                                   : yaz(marcdump,
                                         { QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"),
                                           QStringLiteral("UTF-8"), path }),
                1.5);
    }
    if (!runs("import"))
        return 0;

    const double sqlite = importRate(TestDb::Engine::SQLite, file, count);
    std::printf("%-40s %8.0f records/s  (target >= 60000)%s\n", "import into books, SQLite", sqlite,
                sqlite >= 60000 ? "" : "  BELOW TARGET");
    if (TestDb::postgresAvailable()) {
        const double pg = importRate(TestDb::Engine::PostgreSQL, file, count);
        std::printf("%-40s %8.0f records/s  (target >= 30000; %.2fx of SQLite)%s\n",
                    "import into books, PostgreSQL", pg, pg / sqlite, pg >= 30000 ? "" : "  BELOW TARGET");
    } else {
        std::printf("%-40s no server given (TUSHUGUAN_TEST_PG or --pg)\n", "import into books, PostgreSQL");
    }
    return 0;
}
