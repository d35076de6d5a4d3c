#include <QtTest>

#include "core/Password.h"
#include "platform/Module.h"
#include "platform/UrlDownload.h"
#include "sources/excel/ExcelSheet.h"

class TestModules : public QObject
{
    Q_OBJECT
private slots:
    // A module or an entry point that is not there is a failure with its
    // reason, never a crash; the ones of this build load.
    void missingModulesAndEntryPoints()
    {
        QString error;
        QVERIFY(!platform::moduleFunction(u"nosuch"_qs, "f", &error));
        QVERIFY2(error.startsWith(u"无法载入程序模块libtsg_nosuch.so："_qs), qPrintable(error));

        error.clear();
        QVERIFY(!platform::moduleFunction(u"excel"_qs, "tsg_nosuch", &error));
        QCOMPARE(error, u"程序模块libtsg_excel.so中没有tsg_nosuch"_qs);

        for (const auto &[module, symbol] : { std::pair { "excel", "tsg_readExcelSheet" },
                                              std::pair { "camera", "tsg_newVideoCapture" },
                                              std::pair { "download", "tsg_downloadUrlToFile" } }) {
            error.clear();
            QVERIFY2(platform::moduleFunction(QString::fromLatin1(module), symbol, &error), qPrintable(error));
        }
    }

    // The C libraries loaded by soname: one that is not there, or a function
    // it lacks, is a failure with its reason; the program's own load, and
    // the program does not link them, so its start does not load them.
    void systemLibraries()
    {
        QString error;
        QVERIFY(!platform::libraryFunction("libtsg-nosuch.so.1", "f", &error));
        QVERIFY2(error.startsWith(u"无法载入系统库libtsg-nosuch.so.1："_qs), qPrintable(error));
        error.clear();
        QVERIFY(!platform::libraryFunction(TSG_ZINT_SONAME, "tsg_nosuch", &error));
        QCOMPARE(error, u"系统库%1中没有tsg_nosuch"_qs.arg(QLatin1String(TSG_ZINT_SONAME)));

        for (const auto &[so, symbol] : { std::pair { TSG_SQLITE_SONAME, "sqlite3_step" },
                                          std::pair { TSG_SODIUM_SONAME, "crypto_pwhash_str" },
                                          std::pair { TSG_ZINT_SONAME, "ZBarcode_Create" } }) {
            error.clear();
            QVERIFY2(platform::libraryFunction(so, symbol, &error), qPrintable(error));
        }
        QVERIFY(Password::unavailable().isEmpty());

        QProcess readelf;
        readelf.start(u"readelf"_qs, { u"-d"_qs, QStringLiteral(TSG_BINARY_DIR "/src/app/tushuguan") });
        QVERIFY(readelf.waitForFinished());
        const QByteArray dynamic = readelf.readAllStandardOutput();
        QVERIFY2(dynamic.contains("(NEEDED)"), dynamic.constData());
        for (const char *so : { TSG_SQLITE_SONAME, TSG_SODIUM_SONAME, TSG_ZINT_SONAME })
            QVERIFY2(!dynamic.contains(QByteArray("[") + so + ']'), so);
    }

    // The program holds core and the shell, whose symbols the back-office
    // module takes; the back office is in the module only, or its state
    // would be there twice.
    void backOfficeIsInItsModuleOnly()
    {
        const auto defined = [](const QString &file) {
            QProcess nm;
            nm.start(u"nm"_qs, { u"-D"_qs, u"--defined-only"_qs, file });
            nm.waitForFinished();
            return nm.readAllStandardOutput();
        };
        const QByteArray program = defined(QStringLiteral(TSG_BINARY_DIR "/src/app/tushuguan"));
        const QByteArray module = defined(QStringLiteral(TSG_BINARY_DIR "/modules/libtsg_backoffice.so"));
        for (const char *symbol : { " _ZN9catalogue11registerAllEv", " _ZN11circulation11registerAllEv",
                                    " _ZN7sources11registerAllEv", " _ZN7reports11registerAllEv" }) {
            QVERIFY2(!program.contains(symbol), symbol);
            QVERIFY2(module.contains(symbol), symbol);
        }
        for (const char *symbol : { " _ZN5shell11registerAllEv", " _ZN14WindowRegistry8instanceEv" }) {
            QVERIFY2(program.contains(symbol), symbol);
            QVERIFY2(!module.contains(symbol), symbol);
        }
    }

    // Through the module: a file that is no workbook is refused with a
    // message, and a download of a bad address says so.
    void callsGoThroughTheModules()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"not.xls"_qs);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no workbook");
        f.close();
        sources::ExcelSheet sheet;
        QString error;
        QVERIFY(!sources::readExcelSheet(path, &sheet, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(platform::downloadUrlToFile(QUrl(u"ftp://example.org/x"_qs), dir.filePath(u"x"_qs)),
                 platform::DownloadResult::BadUrl);
    }
};

QTEST_GUILESS_MAIN(TestModules)
#include "tst_modules.moc"
