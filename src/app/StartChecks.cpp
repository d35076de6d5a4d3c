/*
 * Handles the points of the start where the program may have to stop or warn: no display, a home
 * being restored, no Chinese font. For the display, a guard installs a message handler and shares
 * one static state with it. The handler holds the platform messages until either a fatal message
 * turns them into the program's own text and ends the process, or the guard's destructor
 * reinstates the former handler and replays them to it.
 */
#include "app/StartChecks.h"

#include "core/Home.h"
#include "core/Messages.h"

#include <QByteArray>
#include <QDir>
#include <QFontDatabase>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace StartChecks {

namespace {

struct Held
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct GuardState
{
    QtMessageHandler previous = nullptr;
    int status = kNoDisplay;
    bool homeSaid = false;
    QList<Held> held;
};

// Qt takes a plain function pointer as its handler, which cannot carry data, so guard and handler
// meet in this one object.
GuardState &guardState()
{
    static GuardState state;
    return state;
}

QString noDisplayMessage(const QList<Held> &reasons)
{
    // DISPLAY wins when both are set: a value of ":5" is shown as " :5", and WAYLAND_DISPLAY is
    // named only when DISPLAY is empty.
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString text;
    if (display.isEmpty() && wayland.isEmpty())
        text = QStringLiteral("图书馆管理系统：没有图形显示，程序不能启动（环境变量 DISPLAY 没有设置）。\n"
                              "请在图形桌面中启动程序，或用 DISPLAY 指明一个显示。\n");
    else
        text = QStringLiteral("图书馆管理系统：连接不到图形显示%1，程序不能启动。\n"
                              "请检查这个显示是否存在、本账户能否使用它。\n")
                   .arg(display.isEmpty() ? QStringLiteral("（WAYLAND_DISPLAY=%1）").arg(wayland)
                                          : QStringLiteral(" %1").arg(display));
    // The platform plugin's reasons; the plugin loader's own line only
    // repeats that the plugin could not start.
    for (const Held &h : reasons) {
        if (h.category != "qt.qpa.plugin")
            text += QStringLiteral("  %1: %2\n").arg(QString::fromUtf8(h.category), h.text);
    }
    return text;
}

void whileQtStarts(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    GuardState &s = guardState();
    if (type == QtFatalMsg) {
        if (!s.homeSaid)
            say(noDisplayMessage(s.held));
        // Leaves before Qt's own abort can follow the handler's return. No destructors or exit
        // handlers run, so the text must already have been flushed, as say() does.
        std::_Exit(s.status);
    }
    // Copied, because the context's pointer need not stay valid after this call.
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    if (category.startsWith("qt.qpa.")) {
        s.held.append({ type, category, message });
        return;
    }
    s.previous(type, context, message);
}

} // namespace

void say(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QStringList arguments(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Only one guard may live at a time: a second would save whileQtStarts as its own previous
// handler, and passing a message on would then recurse without end.
DisplayGuard::DisplayGuard(int status, bool homeSaid)
{
    GuardState &s = guardState();
    s.status = status;
    s.homeSaid = homeSaid;
    s.held.clear();
    s.previous = qInstallMessageHandler(whileQtStarts);
}

DisplayGuard::~DisplayGuard()
{
    GuardState &s = guardState();
    qInstallMessageHandler(s.previous);
    for (const Held &h : std::as_const(s.held)) {
        // The context borrows the category's bytes from the held entry, so the list is cleared
        // only after the replay.
        const QMessageLogContext context(nullptr, 0, nullptr, h.category.constData());
        s.previous(h.type, context, h.text);
    }
    s.held.clear();
}

bool holdHome(HomeLock &lock)
{
    QString why;
    switch (lock.take(Home::dir(), HomeLock::Mode::Shared, &why)) {
    case HomeLock::Outcome::Held:
        return true;
    case HomeLock::Outcome::Failed:
        // A read-only home: nothing can restore into it either.
        qWarning().noquote() << QStringLiteral("cannot mark the home in use: %1").arg(why);
        return true;
    case HomeLock::Outcome::InUse:
        break;
    }
    const QString message = QStringLiteral("安装工具正在还原主目录 %1 的主数据库（tushuguan-setup restore），"
                                           "请在还原结束后再启动程序。\n")
                                .arg(QDir::toNativeSeparators(Home::dir()));
    say(message);
    Messages::instance().error(message);
    return false;
}

void noticeMissingChineseFont()
{
    // The font database needs the application object, so this must run after its construction.
    if (!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        return;
    qWarning().noquote() << QStringLiteral(
        "图书馆管理系统：没有找到能显示中文的字体，窗口中的文字会显示成方框。"
        "请安装字体软件包 fonts-wqy-microhei（sudo apt install fonts-wqy-microhei）。");
}

} // namespace StartChecks
