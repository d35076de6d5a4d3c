#include <QtTest>

#include "HttpFixture.h"
#include "ProcessRun.h"
#include "InstallLayout.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList kModules { u"excel"_s, u"camera"_s, u"download"_s, u"z3950"_s, u"charts"_s, u"print"_s };
const QStringList kPrograms { u"tushuguan"_s, u"tushuguan-setup"_s };

// Below the prefix, beside the programs and the modules.
QStringList documentsAndIcons()
{
    QStringList files { u"share/man/man1/tushuguan.1.gz"_s,
                        u"share/man/man1/tushuguan-setup.1.gz"_s,
                        u"share/doc/tushuguan/copyright"_s,
                        u"share/doc/tushuguan/changelog.gz"_s,
                        u"share/doc/tushuguan/README.Debian"_s,
                        u"share/applications/tushuguan.desktop"_s,
                        u"share/metainfo/invalid.tushuguan.tushuguan.metainfo.xml"_s,
                        u"share/icons/hicolor/scalable/apps/tushuguan.svg"_s };
    for (const int size : { 16, 32, 48, 64, 128, 256 })
        files << u"share/icons/hicolor/%1x%1/apps/tushuguan.png"_s.arg(size);
    return files;
}

// A checking tool of Debian's; scripts/deps.sh installs each, so only a
// machine set up by hand may lack one, and CI may not.
QString checker(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty() && qEnvironmentVariable("CI") == u"true"_s)
        qFatal("%s is not installed (scripts/deps.sh installs it)", qPrintable(name));
    return path;
}

ProcessRun run(const QString &program, const QStringList &args,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int limitMs = 300000)
{
    return runProgram(program, args, env, {}, limitMs);
}

// The environment of a program started from a desktop: offscreen here, and
// no home chosen, so that an installed program takes its default.
QProcessEnvironment desktopEnvironment(const QString &dataHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    env.remove(u"TUSHUGUAN_HOME"_s);
    return env;
}

} // namespace

// The program as a package installs it: `cmake --install` into an empty
// prefix, a home made by the installed tool, the installed program to its
// log-in form, every module from the installed folder, and the package.
class TestInstall : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_tree; // the installed prefix, moved away from where it was installed
    QString m_deb;

    QString inTree(const QString &relative) const { return QDir(m_tree).filePath(relative); }
    QString bin(const QString &program) const
    {
        return inTree(QStringLiteral(TSG_INSTALL_BINDIR "/") + program);
    }

private slots:
    void installsIntoAnEmptyPrefix()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DESTDIR"_s, m_tmp.filePath(u"stage"_s));
        const ProcessRun r = run(
            QStringLiteral(TSG_CMAKE),
            { u"--install"_s, QStringLiteral(TSG_BINARY_DIR), u"--prefix"_s, u"/opt/tushuguan"_s }, env);
        QVERIFY2(r.finished && r.code == 0, qPrintable(describe(r)));
        // Nothing in it may depend on where it was installed.
        m_tree = m_tmp.filePath(u"moved"_s);
        QVERIFY(QDir().rename(m_tmp.filePath(u"stage/opt/tushuguan"_s), m_tree));

        for (const QString &program : kPrograms)
            QVERIFY2(QFileInfo(bin(program)).isExecutable(), qPrintable(program));
        for (const QString &module : kModules) {
            const QString file = inTree(QStringLiteral(TSG_INSTALL_MODULEDIR "/libtsg_%1.so").arg(module));
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        }
        const QString templ = inTree(QStringLiteral(TSG_INSTALL_DATADIR "/home"));
        for (const QString &file : { u"report/bookCode.frf"_s, u"skin/mdd_spring.ssk"_s })
            QVERIFY2(QFileInfo::exists(QDir(templ).filePath(file)), qPrintable(file));
        QVERIFY(QFileInfo(QDir(templ).filePath(u"bookpic/x"_s)).isDir());
        QVERIFY(!QFileInfo::exists(QDir(templ).filePath(u"report/.keep"_s)));

        QFile desktop(inTree(u"share/applications/tushuguan.desktop"_s));
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QStringList entry = QString::fromUtf8(desktop.readAll()).split(u'\n');
        for (const QString &line :
             { u"[Desktop Entry]"_s, u"Type=Application"_s, u"Exec=tushuguan"_s, u"TryExec=tushuguan"_s,
               u"Icon=tushuguan"_s, u"Name[zh_CN]=图书馆管理系统"_s, u"StartupWMClass=图书馆管理系统"_s })
            QVERIFY2(entry.contains(line), qPrintable(line));
        for (const QString &file : documentsAndIcons())
            QVERIFY2(QFileInfo::exists(inTree(file)), qPrintable(file));
        for (const int size : { 16, 256 }) {
            const QImage icon(inTree(u"share/icons/hicolor/%1x%1/apps/tushuguan.png"_s.arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }

    // What a terminal asks of both installed programs, answered without a
    // display (and without Qt's complaint that there is none).
    void programsAnswerHelpAndVersionWithoutADisplay()
    {
        QVERIFY(!m_tree.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : { u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s })
            env.remove(name);
        for (const QString &program : kPrograms) {
            const ProcessRun version = run(bin(program), { u"--version"_s }, env, 60000);
            QVERIFY2(version.finished && version.code == 0, qPrintable(program + describe(version)));
            QCOMPARE(version.out, program + u" " TSG_VERSION "\n"_s);
            QCOMPARE(version.err, QString());
            const ProcessRun help = run(bin(program), { u"--help"_s }, env, 60000);
            QVERIFY2(help.finished && help.code == 0, qPrintable(program + describe(help)));
            QVERIFY2(help.out.startsWith(u"用法：\n  "_s + program + u" "_s), qPrintable(help.out));
            QCOMPARE(help.err, QString());
        }
        // An option's value is not taken for an option.
        const ProcessRun withHome
            = run(bin(u"tushuguan"_s), { u"--home"_s, m_tmp.filePath(u"data/tushuguan"_s), u"--version"_s },
                  env, 60000);
        QCOMPARE(withHome.out, u"tushuguan " TSG_VERSION "\n"_s);
    }

    // The installed tool makes the home where the installed program looks
    // by default, from the installed template.
    void setupToolMakesTheDefaultHome()
    {
        QVERIFY(!m_tree.isEmpty());
        QFile marker(inTree(QStringLiteral(TSG_INSTALL_DATADIR "/home/report/installed.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QFile pw(m_tmp.filePath(u"pw"_s));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("馆长的口令\n");
        pw.close();
        const QString home = m_tmp.filePath(u"data/tushuguan"_s);
        const ProcessRun r = run(bin(u"tushuguan-setup"_s),
                          { u"init"_s, home, u"--operator"_s, u"馆长"_s, u"--password-file"_s, pw.fileName(),
                            u"--hash-limits"_s, u"minimum"_s });
        QVERIFY2(r.finished && r.code == 0, qPrintable(describe(r)));
        for (const QString &file :
             { u"set_ini/init_ini.ini"_s, u"excel/excel.cab"_s, u"report/bookCode.frf"_s,
               u"report/installed.txt"_s, u"skin/mdd_spring.ssk"_s })
            QVERIFY2(QFileInfo::exists(QDir(home).filePath(file)), qPrintable(file));
    }

    void programStartsToItsLogInForm()
    {
        QVERIFY(!m_tree.isEmpty());
        QProcessEnvironment env = desktopEnvironment(m_tmp.filePath(u"data"_s));
        env.insert(u"TUSHUGUAN_QUIT_AT_LOGIN"_s, u"1"_s);
        const ProcessRun r = run(bin(u"tushuguan"_s), {}, env, 120000);
        QVERIFY2(r.finished && r.code == 0 && r.out.contains(u"shown"_s), qPrintable(describe(r)));
        // And on to what follows the form's paint: the main window made, the
        // server connections opened.
        env.insert(u"TUSHUGUAN_QUIT_AT_LOGIN"_s, u"ready"_s);
        const ProcessRun ready = run(bin(u"tushuguan"_s), {}, env, 120000);
        QVERIFY2(ready.finished && ready.code == 0 && ready.out.split(u'\n').contains(u"ready"_s),
                 qPrintable(describe(ready)));
    }

    // Without a home, the program says how to make one, and makes nothing.
    void programWithoutAHomeNamesTheSetupCommand()
    {
        QVERIFY(!m_tree.isEmpty());
        const QString dataHome = m_tmp.filePath(u"nothing"_s);
        QProcess p;
        p.setProcessEnvironment(desktopEnvironment(dataHome));
        p.start(bin(u"tushuguan"_s), QStringList {});
        auto stop = qScopeGuard([&] {
            p.kill();
            p.waitForFinished();
        });
        // The message is on stderr and in a dialog that waits for the operator.
        QString err;
        const QString command
            = u"%1 init %2/tushuguan --operator NAME"_s.arg(bin(u"tushuguan-setup"_s), dataHome);
        QDeadlineTimer deadline(60000);
        while (!err.contains(command) && p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            p.waitForReadyRead(1000);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        QVERIFY2(err.contains(command), qPrintable(err));
        QVERIFY(!QFileInfo::exists(dataHome));
    }

    // Each module from the installed folder, used once: a sheet, a chart, a
    // download from a loopback server, a PDF page; the camera and Z39.50
    // modules load.
    void modulesLoadFromTheInstalledFolder()
    {
        QVERIFY(!m_tree.isEmpty());
        const QString probe = bin(u"tsg_install_probe"_s);
        QVERIFY(QFile::copy(QStringLiteral(TSG_INSTALL_PROBE), probe));
        HttpFixture http;
        QVERIFY(http.start());
        http.serve(u"/cover.jpg"_s, { 200, "image/jpeg", "JPEG bytes", {}, 0 });
        const QString saved = m_tmp.filePath(u"cover.jpg"_s);
        const ProcessRun r = run(
            probe,
            { QStringLiteral(TSG_FIXTURES_DIR "/sheets/readers.xlsx"), http.base() + u"/cover.jpg"_s, saved },
            desktopEnvironment(m_tmp.filePath(u"data"_s)), 120000);
        QVERIFY2(r.finished && r.code == 0, qPrintable(describe(r)));
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : { u"installed 1"_s, u"excel 读者编号 张三"_s, u"chart 借阅 甲,乙"_s,
                                     u"download 0"_s, u"camera 1"_s, u"z3950 1 "_s, u"print 1 "_s })
            QVERIFY2(lines.contains(line), qPrintable(line + u"\n"_s + describe(r)));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("JPEG bytes"));
        QVERIFY(QFileInfo(saved + u".pdf"_s).size() > 0);

        const QString folder = QFileInfo(inTree(QStringLiteral(TSG_INSTALL_MODULEDIR))).canonicalFilePath();
        QStringList loaded;
        for (const QString &line : lines) {
            if (line.startsWith(u"loaded "_s))
                loaded << line.mid(7);
        }
        QStringList expected;
        for (const QString &module : kModules)
            expected << u"%1/libtsg_%2.so"_s.arg(folder, module);
        std::sort(loaded.begin(), loaded.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(loaded, expected);
    }

    // The package holds the installed tree under /usr and names what the
    // programs and modules link and what they load at run time.
    void packageHoldsTheTreeAndItsDependencies()
    {
        const QString out = m_tmp.filePath(u"package"_s);
        const ProcessRun made = run(QStringLiteral(TSG_CPACK),
                             { u"-G"_s, u"DEB"_s, u"--config"_s,
                               QStringLiteral(TSG_BINARY_DIR "/CPackConfig.cmake"), u"-B"_s, out });
        QVERIFY2(made.finished && made.code == 0, qPrintable(describe(made)));
        const QStringList debs = QDir(out).entryList({ u"tushuguan_*.deb"_s }, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = QDir(out).filePath(debs.constFirst());

        const ProcessRun contents = run(u"dpkg-deb"_s, { u"-c"_s, deb });
        QVERIFY2(contents.code == 0, qPrintable(describe(contents)));
        QStringList files;
        for (const QString &line : contents.out.split(u'\n', Qt::SkipEmptyParts))
            files << line.section(u' ', -1).mid(1); // "./usr/bin/x" -> "/usr/bin/x"
        QStringList expected { u"/usr/" TSG_INSTALL_BINDIR "/tushuguan"_s,
                               u"/usr/" TSG_INSTALL_BINDIR "/tushuguan-setup"_s,
                               u"/usr/" TSG_INSTALL_DATADIR "/home/report/bookCode.frf"_s };
        for (const QString &file : documentsAndIcons())
            expected << u"/usr/"_s + file;
        for (const QString &module : kModules)
            expected << u"/usr/" TSG_INSTALL_MODULEDIR "/libtsg_%1.so"_s.arg(module);
        for (const QString &file : expected)
            QVERIFY2(files.contains(file), qPrintable(file + u"\n"_s + contents.out));

        const ProcessRun info = run(u"dpkg-deb"_s, { u"-I"_s, deb });
        QVERIFY2(info.code == 0, qPrintable(describe(info)));
        QString depends;
        for (const QString &line : info.out.split(u'\n')) {
            if (line.trimmed().startsWith(u"Depends:"_s))
                depends = line;
        }
        // The program's and the modules' libraries, and the run-time pieces.
        for (const QString &name :
             { u"libqt6widgets6"_s, u"libsodium23"_s, u"libqt6charts6"_s, u"libfreexl1"_s,
               u"libqt6printsupport6"_s, u"libqt6sql6-sqlite"_s, u"libqt6sql6-psql"_s,
               u"gstreamer1.0-plugins-base"_s, u"fonts-wqy-microhei"_s })
            QVERIFY2(depends.contains(name), qPrintable(name + u"\n"_s + info.out));
        QVERIFY2(info.out.contains(u" Package: tushuguan\n"_s), qPrintable(info.out));
        m_deb = deb;
    }

    // Two packs of one build are the same bytes: the files carry the
    // release's time, not the time they were installed.
    void packageIsReproducible()
    {
        QVERIFY(!m_deb.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"SOURCE_DATE_EPOCH"_s);
        const QString out = m_tmp.filePath(u"again"_s);
        const ProcessRun made = run(QStringLiteral(TSG_CPACK),
                             { u"-G"_s, u"DEB"_s, u"--config"_s,
                               QStringLiteral(TSG_BINARY_DIR "/CPackConfig.cmake"), u"-B"_s, out },
                             env);
        QVERIFY2(made.finished && made.code == 0, qPrintable(describe(made)));
        QFile first(m_deb);
        QFile second(QDir(out).filePath(QFileInfo(m_deb).fileName()));
        QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        QVERIFY(first.readAll() == second.readAll());
    }

    // The manual pages read without a complaint in the plain C locale, as
    // a terminal without a language of its own shows them.
    void manualPagesRenderWithoutWarnings()
    {
        QVERIFY(!m_tree.isEmpty());
        const QString man = checker(u"man"_s);
        if (man.isEmpty())
            QSKIP("man is not installed");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LC_ALL"_s, u"C"_s);
        env.insert(u"MANWIDTH"_s, u"80"_s);
        for (const QString &page : { u"tushuguan.1.gz"_s, u"tushuguan-setup.1.gz"_s }) {
            const ProcessRun r = run(man, { u"--warnings"_s, u"-l"_s, inTree(u"share/man/man1/"_s + page) }, env);
            QVERIFY2(r.finished && r.code == 0 && r.err.isEmpty() && !r.out.isEmpty(),
                     qPrintable(page + describe(r)));
        }
    }

    // The desktop's software centres read the AppStream metadata.
    void appStreamMetadataIsValid()
    {
        QVERIFY(!m_tree.isEmpty());
        const QString appstreamcli = checker(u"appstreamcli"_s);
        if (appstreamcli.isEmpty())
            QSKIP("appstreamcli is not installed");
        const ProcessRun r = run(appstreamcli,
                          { u"validate"_s, u"--no-net"_s,
                            inTree(u"share/metainfo/invalid.tushuguan.tushuguan.metainfo.xml"_s) });
        QVERIFY2(r.finished && r.code == 0, qPrintable(describe(r)));
        QFile metainfo(inTree(u"share/metainfo/invalid.tushuguan.tushuguan.metainfo.xml"_s));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(metainfo.readAll());
        QVERIFY2(text.contains(QRegularExpression(u"<release version=\"" TSG_VERSION
                                                  "\" date=\"\\d{4}-\\d\\d-\\d\\d\"/>"_s)),
                 qPrintable(text));
    }

    // Debian's own checks of a package: no error and no warning.
    void lintianFindsNothingWrong()
    {
        const QString lintian = checker(u"lintian"_s);
        if (lintian.isEmpty())
            QSKIP("lintian is not installed");
        QVERIFY(!m_deb.isEmpty());
        const ProcessRun r = run(lintian, { u"--fail-on"_s, u"error,warning"_s, m_deb });
        QVERIFY2(r.finished && r.code == 0, qPrintable(describe(r)));
        for (const QString &line : r.out.split(u'\n'))
            QVERIFY2(!line.startsWith(u"E: "_s) && !line.startsWith(u"W: "_s), qPrintable(r.out));
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
