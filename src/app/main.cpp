#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLayout>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>

#include <fontconfig/fontconfig.h>

#include "app/FirstPaint.h"
#include "app/StartChecks.h"
#include "catalogue/RegisterCatalogue.h"
#include "circulation/RegisterCirculation.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "platform/InstallTree.h"
#include "platform/QtTranslation.h"
#include "reports/RegisterReports.h"
#include "shell/RegisterShell.h"
#include "sources/marc/MarcRecord.h"
#include "sources/RegisterSources.h"

namespace {

// A path as the shell takes it.
QString shellWord(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./,:=+@%-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The program never makes a home of its own: a home without its settings
// file is not there yet, and the message says how to make it.
QString missingHomeMessage()
{
    QString tool = platform::InstallTree::setupTool();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("tushuguan-setup"));
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(tool).canonicalFilePath())
        tool = QStringLiteral("tushuguan-setup");
    const QString home = QDir::toNativeSeparators(Home::dir());
    return QStringLiteral("INI文件连接错误！\n\n主目录 %1 中没有设置文件 set_ini/init_ini.ini。"
                          "请先用安装工具建立主目录（NAME 是第一个操作员的用户名）：\n\n%2 init %3 --operator NAME\n")
        .arg(home, shellWord(tool), shellWord(home));
}

constexpr char kUsage[] = R"(用法：
  tushuguan [--home HOME] [Qt 选项]
  tushuguan --help
  tushuguan --version

图书馆管理系统。HOME 是程序的主目录：设置文件 set_ini/init_ini.ini、主数据库和程序写的文件。
不给出时用环境变量 TUSHUGUAN_HOME；两者都没有时，安装的程序用 ~/.local/share/tushuguan
（$XDG_DATA_HOME/tushuguan），构建目录中的程序用它所在的文件夹。
主目录用安装工具建立：tushuguan-setup init HOME --operator NAME（见 tushuguan-setup --help）。

  --home HOME   主目录
  --help        显示本说明后退出
  --version     显示版本后退出

退出码：0 正常退出，1 主目录中没有设置文件，2 没有图形显示，3 安装工具正在还原主目录的数据库。
)";

// --help and --version answer before Qt is started: they need no display.
std::optional<int> answerWithoutDisplay(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--home")
            ++i; // its value is a folder, whatever it is called
        else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::fputs("tushuguan " TSG_VERSION "\n", stdout);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> rc = answerWithoutDisplay(argc, argv))
        return *rc;
    // The home first, then the display: a home that is not there is said on
    // stderr even where no window can be shown.
    Home::resolve(StartChecks::arguments(argc, argv));
    const bool noHome = !QFileInfo::exists(Home::path(Home::kSettingsFile));
    const QString noHomeMessage = noHome ? missingHomeMessage() : QString();
    if (noHome)
        StartChecks::say(noHomeMessage);
    // The font configuration (dozens of files, read before the log-in form's
    // text can be laid out) is read on a thread of its own while Qt starts;
    // Qt then finds it loaded. The MARC name tables are built on another once
    // the form is drawn (a record read before they are done waits for them).
    std::jthread fontsReady([] { FcInit(); });
    std::jthread marcNamesReady;
    std::optional<StartChecks::DisplayGuard> displayGuard(
        std::in_place, noHome ? StartChecks::kNoHome : StartChecks::kNoDisplay, noHome);
    QApplication app(argc, argv);
    displayGuard.reset();
    QApplication::setApplicationName(QStringLiteral("图书馆管理系统"));
    QApplication::setApplicationDisplayName(QStringLiteral("图书馆管理系统"));
    QApplication::setDesktopFileName(QStringLiteral("tushuguan"));
    platform::installQtTranslation();
    // Every window's icon, from the program's resources (cmake/Programs.cmake).
    QIcon icon;
    for (const int size : { 16, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/icons/tushuguan-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    if (noHome) {
        Messages::instance().error(noHomeMessage);
        return StartChecks::kNoHome;
    }
    HomeLock homeInUse;
    if (!StartChecks::holdHome(homeInUse))
        return StartChecks::kBeingRestored;

    // The settings here, where their messages are shown; the database on a
    // thread of its own while the log-in form is built and shown: the form
    // lists its operators when the database answers (at once on a file, a
    // connection later on a server), and a log-in waits for it.
    Tdm dm;
    if (dm.readSettings())
        dm.openMainDatabaseInBackground();

    WindowRegistry &registry = WindowRegistry::instance();
    shell::registerAll();
    catalogue::registerAll();
    circulation::registerAll();
    sources::registerAll();
    reports::registerAll();

    fontsReady.join();
    // The log-in form now; the other windows that live for the whole run are
    // made when first asked for, through the same accessors. Making them
    // shows, reads and writes nothing, so the program behaves as if they were
    // made here, and the log-in form comes sooner.
    QWidget *login = registry.window(QStringLiteral("frmlogin"));
    // Its styles and layout, with the fonts of its text, as showing it would.
    login->ensurePolished();
    if (QLayout *layout = login->layout())
        layout->activate();
    // A database file is open by now, or has failed: the form shows with its
    // operators. A server may take a while to answer: the form does not wait.
    if (dm.net == 0)
        dm.waitForMainDatabase();
    // The log-in form is the main form: closing it ends the program.
    login->setAttribute(Qt::WA_QuitOnClose, true);
    // For the start-up bench and the tests: the program says "shown" and
    // "listed" and ends there; with "ready", it first makes what follows the
    // form's paint, says "ready" and ends then.
    const QByteArray quitAt = qgetenv("TUSHUGUAN_QUIT_AT_LOGIN");
    const bool quitWhenReady = quitAt == "ready";
    const bool quitAtLogIn = !quitAt.isEmpty() && !quitWhenReady;
    // Whether the form was first drawn before the database answered, so
    // without its operators.
    bool drawnWaiting = false;
    login->installEventFilter(
        new OnFirstPaint(login, OnFirstPaint::When::AtPaint, [&dm, &drawnWaiting, quitAtLogIn] {
            drawnWaiting = dm.mainDatabaseOpening();
            if (quitAtLogIn) {
                sayOnStdout("shown");
                if (!drawnWaiting)
                    sayOnStdout("listed");
            }
        }));
    // Once the form has been drawn and the database has answered: the
    // operators drawn in it, then, while the operator types, the expired
    // reservations, the server connections and the main window (menus, tool
    // bar, pictures). A log-in that comes first does them on the spot.
    auto whenListed = [&dm, &marcNamesReady, &drawnWaiting, quitAtLogIn, quitWhenReady] {
        // Asking every font for its scripts takes a while: after the form is up.
        StartChecks::noticeMissingChineseFont();
        if (quitAtLogIn) {
            if (drawnWaiting)
                sayOnStdout("listed");
            QCoreApplication::exit(0);
            return;
        }
        marcNamesReady = std::jthread(sources::TMarc::LoadVerifierTables);
        dm.releaseReservationsOnce();
        dm.openServerConnections();
        WindowRegistry::instance().window(QStringLiteral("frmmain"));
        if (quitWhenReady) {
            marcNamesReady.join();
            sayOnStdout("ready");
            QCoreApplication::exit(0);
        }
    };
    login->installEventFilter(
        new OnFirstPaint(login, OnFirstPaint::When::AfterPaint, [&dm, &drawnWaiting, login, whenListed] {
            if (dm.mainDatabaseOpening()) {
                // Drawn at once: what follows holds up the next paint.
                QObject::connect(
                    &dm, &Tdm::mainDatabaseReady, login,
                    [login, whenListed] {
                        login->repaint();
                        whenListed();
                    },
                    Qt::SingleShotConnection);
                return;
            }
            // It may have answered between the paint and now.
            if (drawnWaiting)
                login->repaint();
            whenListed();
        }));
    login->show();
    const int rc = QApplication::exec();
    registry.destroyWindows();
    return rc;
}
