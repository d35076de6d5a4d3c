#include <QtTest>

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
