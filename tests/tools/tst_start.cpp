/*
 * Runs the built program as a child process and checks its exit code and output when the display,
 * the home folder or a Chinese font is missing. initTestCase makes one real home with the setup
 * tool, and the tests share it through m_home. Each test starts from the stripped environment of
 * withoutDisplay, adds back only the variables its case needs, and passes the result to run.
 */
#include "support/ProcessRun.h"
#include "support/Waits.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

ProcessRun run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    return runProgram(program, args, env, {}, Waits::kLimitMs);
}

// The path is joined from string literals at compile time, so the build must define TSG_BINARY_DIR
// as a quoted string.
const QString kProgram = QStringLiteral(TSG_BINARY_DIR "/src/app/tushuguan");

// A desktop's environment without a display.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform name goes too: an inherited "offscreen" would let the program start without a
    // display and defeat the test.
    for (const QString &name :
         { u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"TUSHUGUAN_HOME"_s })
        env.remove(name);
    return env;
}

} // namespace

// What the program says as it starts when something it needs is missing.
class TestStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Lies inside m_dir, so it disappears with the temporary folder when the test object is
    // destroyed.
    QString m_home;

private slots:
    void initTestCase()
    {
        m_home = m_dir.filePath(u"home"_s);
        QFile pw(m_dir.filePath(u"pw"_s));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("口令\n");
        // Closing flushes the buffered bytes; otherwise the child process could find the file
        // still empty.
        pw.close();
        const ProcessRun r = run(QStringLiteral(TSG_BINARY_DIR "/tools/setup/tushuguan-setup"),
                          { u"init"_s, m_home, u"--operator"_s, u"admin"_s, u"--password-file"_s,
                            pw.fileName(), u"--hash-limits"_s, u"minimum"_s },
                          QProcessEnvironment::systemEnvironment());
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
    }

    void withoutADisplay_data()
    {
        QTest::addColumn<QString>("display"); // empty: none set
        QTest::addColumn<bool>("withHome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QString() << true << 2 << u"没有图形显示"_s;
        // A display that is set but does not answer.
        QTest::newRow("gone") << u":2999"_s << true << 2 << u"连接不到图形显示 :2999"_s;
        // The home is checked first.
        QTest::newRow("no home either") << QString() << false << 1 << u"INI文件连接错误！"_s;
    }
    // Row "gone", for example, sets DISPLAY to :2999, uses the real home, and expects code 2 with
    // :2999 named in the message.
    void withoutADisplay()
    {
        QFETCH(QString, display);
        QFETCH(bool, withHome);
        QFETCH(int, status);
        QFETCH(QString, message);
        QProcessEnvironment env = withoutDisplay();
        // The null string of row "none" counts as empty, so DISPLAY stays unset instead of being
        // set to nothing.
        if (!display.isEmpty())
            env.insert(u"DISPLAY"_s, display);
        const QString home = withHome ? m_home : m_dir.filePath(u"nothing"_s);
        const ProcessRun r = run(kProgram, { u"--home"_s, home }, env);
        QCOMPARE(r.code, status);
        QVERIFY2(r.err.contains(message), qPrintable(describe(r)));
        // "Reinstalling" comes from Qt's own message about a platform plugin that failed to load;
        // the program must stop before Qt gets that far.
        QVERIFY2(!r.err.contains(u"Reinstalling"_s), qPrintable(describe(r)));
        if (!withHome) {
            QVERIFY2(r.err.contains(u"tushuguan-setup init"_s), qPrintable(describe(r)));
            // No word about the display shows that the home was checked first, and the folder must
            // not be created by a failed start.
            QVERIFY(!r.err.contains(u"图形显示"_s));
            QVERIFY(!QFileInfo::exists(home));
        }
    }

    // Offscreen (as every test runs) the program starts as before.
    void offscreenStillStarts()
    {
        QProcessEnvironment env = withoutDisplay();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"TUSHUGUAN_QUIT_AT_LOGIN"_s, u"1"_s);
        const ProcessRun r = run(kProgram, { u"--home"_s, m_home }, env);
        QVERIFY2(r.code == 0 && r.out.contains(u"shown"_s), qPrintable(describe(r)));
        QVERIFY2(!r.err.contains(u"fonts-wqy-microhei"_s), qPrintable(describe(r)));
    }

    // Without a font that covers Chinese the program names the package it
    // needs, and goes on to its log-in form.
    void namesTheFontPackageWithoutAChineseFont()
    {
        const QString cache = m_dir.filePath(u"fontcache"_s);
        const QString config = m_dir.filePath(u"fonts.conf"_s);
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Lists only the DejaVu folder, which has no Chinese glyphs, and keeps the font cache
        // inside the temporary folder.
        f.write(u"<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                "<dir>/usr/share/fonts/truetype/dejavu</dir>\n<cachedir>%1</cachedir>\n</fontconfig>\n"_s
                    .arg(cache)
                    .toUtf8());
        f.close();
        QProcessEnvironment env = withoutDisplay();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"TUSHUGUAN_QUIT_AT_LOGIN"_s, u"1"_s);
        // Makes fontconfig read this file in place of the system configuration, hiding any Chinese
        // font installed on the machine.
        env.insert(u"FONTCONFIG_FILE"_s, config);
        const ProcessRun r = run(kProgram, { u"--home"_s, m_home }, env);
        QVERIFY2(r.code == 0 && r.out.contains(u"shown"_s), qPrintable(describe(r)));
        QVERIFY2(r.err.contains(u"fonts-wqy-microhei"_s), qPrintable(describe(r)));
    }
};

// Gives the test a QCoreApplication, so the test process itself needs no display.
QTEST_GUILESS_MAIN(TestStart)
#include "tst_start.moc"
