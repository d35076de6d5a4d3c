#include <QtTest>

#include "InstallLayout.h"
#include "MessagesRecorder.h"
#include "ReportFixtures.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridReport.h"
#include "core/grid/TfrmYulan2.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/ReportPreviewWidget.h"
#include "core/reportengine/ReportPrinting.h"
#include "platform/InstallTree.h"
#include "platform/Printer.h"

#include <QProcess>

#include <functional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Printing where the printer module cannot be loaded. The module of the
// build is always found from the build tree, so the test runs itself again
// from a tree of its own: an installed layout that has no modules.
class TestPrintModule : public QObject
{
    Q_OBJECT
private slots:
    void withoutTheModuleEveryPrintSaysWhy()
    {
        if (!platform::InstallTree::isInstalled()) {
            runInATreeWithoutModules(QString::fromLatin1(QTest::currentTestFunction()));
            return;
        }
        const QString why = u"无法载入程序模块libtsg_print.so：没有找到"_s;
        QString error;
        QVERIFY(platform::printerNames(&error).isEmpty());
        QCOMPARE(error, why);
        const platform::Printer printer;
        QVERIFY(!printer.device());
        QCOMPARE(printer.error(), why);
        QVERIFY(!ReportPrinting::hasPrinter());

        const ReportTemplate tpl = *BuiltinTemplates::forFile(u"report/bookCode.frf"_s);
        ReportPreviewWidget preview;
        preview.prepare(tpl, ReportFixtures::books(3));
        const QSizeF paper = preview.report().pageSize;
        DBGridEh grid;
        TfrmYulan2 gridPreview;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"grid.pdf"_s);
        const std::pair<const char *, std::function<void()>> actions[] = {
            { "print", [&] { QVERIFY(!preview.print()); } },
            { "page set-up", [&] { QVERIFY(!preview.pageSetup()); } },
            // The grid's print command shows no empty preview (it would wait here).
            { "grid print", [&] { PrintGridReport(&grid, u"书籍资料报表"_s); } },
            { "grid preview", [&] { QVERIFY(!gridPreview.setReport(&grid, u"书籍资料报表"_s)); } },
            { "grid print button", [&] { gridPreview.PrintClick(); } },
            { "grid set-up button", [&] { gridPreview.SetupClick(); } },
        };
        for (const auto &[name, action] : actions) {
            MessagesRecorder::Scope rec;
            action();
            QVERIFY2(!QTest::currentTestFailed(), name);
            QVERIFY2(rec->texts() == QStringList { why },
                     qPrintable(QString::fromLatin1(name) + u": "_s + rec->texts().join(u'|')));
            QCOMPARE(rec->entries.first().icon, Messages::Icon::Error);
        }
        QCOMPARE(preview.report().pageSize, paper);
        QVERIFY(!gridPreview.printToPdf(pdf));
        QVERIFY(!QFileInfo::exists(pdf));

        // A PDF over an old file fails with the reason and leaves the file whole.
        const QString old = dir.filePath(u"old.pdf"_s);
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old pages");
        file.close();
        QVERIFY(!ReportPrinting::toPdf(preview.report(), old, &error));
        QCOMPARE(error, why);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old pages"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"old.pdf"_s });
    }

private:
    static void runInATreeWithoutModules(const QString &function)
    {
        QTemporaryDir tree;
        const QString bin = tree.filePath(u"bin"_s);
        QVERIFY(QDir().mkpath(QDir(bin).filePath(QStringLiteral(TSG_DATADIR_FROM_BIN))));
        const QString self = QCoreApplication::applicationFilePath();
        const QString copy = QDir(bin).filePath(QFileInfo(self).fileName());
        // A second name of the same file where it can have one: the program is large.
        if (::link(QFile::encodeName(self).constData(), QFile::encodeName(copy).constData()) != 0)
            QVERIFY(QFile::copy(self, copy));
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(copy, { function });
        QVERIFY(child.waitForFinished(240000));
        const QString out = QString::fromUtf8(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(u"PASS   : TestPrintModule::%1()"_s.arg(function)), qPrintable(out));
    }
};

QTEST_MAIN(TestPrintModule)
#include "tst_printmodule.moc"
