/*
 * Registers the write-off dialogs and lists under their window names, together with the commands
 * that open them. A command looks its window up by name when it runs, not at registration. Each
 * list window serves two commands, which differ only in the mode set before it is run modally.
 */
#include "catalogue/writeoffs/RegisterWriteOffs.h"

#include "catalogue/writeoffs/bookzxDlg.h"
#include "catalogue/writeoffs/bookzxmanDlg.h"
#include "core/WindowRegistry.h"
#include "core/Workspace.h"

namespace catalogue {

namespace {

// T must be the type registered under this name; showWriteOffs handles a null result by doing
// nothing.
template <class T> T *window(const char *name)
{
    return WindowRegistry::instance().get<T>(QString::fromLatin1(name));
}

template <class T> void showWriteOffs(const char *name, WriteOffList::Mode mode)
{
    if (auto *w = window<T>(name)) {
        // N159 and N161 name the same window, as do N162 and N164, so the mode is set at each
        // opening and not left from an earlier one.
        w->setMode(mode);
        w->exec();
    }
}

} // namespace

void registerWriteOffs()
{
    WindowRegistry &r = WindowRegistry::instance();
    // Factories are handed over, not windows: a lambda builds its window only when it is called.
    r.addWindow(QStringLiteral("frmbookZx"), [] { return new TfrmbookZx; });
    r.addWindow(QStringLiteral("frmQikanZx"), [] { return new TfrmQikanZx; });
    r.addWindow(QStringLiteral("frmBookZxMan"), [] { return new TfrmBookZxMan; });
    r.addWindow(QStringLiteral("frmQikanZxMan"), [] { return new TfrmQikanZxMan; });

    r.addCommand(QStringLiteral("N159"),
                 [] { showWriteOffs<TfrmBookZxMan>("frmBookZxMan", WriteOffList::Mode::Manage); });
    r.addCommand(QStringLiteral("N162"),
                 [] { showWriteOffs<TfrmQikanZxMan>("frmQikanZxMan", WriteOffList::Mode::Manage); });
    r.addCommand(QStringLiteral("N161"),
                 [] { showWriteOffs<TfrmBookZxMan>("frmBookZxMan", WriteOffList::Mode::Query); });
    r.addCommand(QStringLiteral("N164"),
                 [] { showWriteOffs<TfrmQikanZxMan>("frmQikanZxMan", WriteOffList::Mode::Query); });
    // 【基本操作】 "书籍注销" (F10) and "期刊注销" (F11), placed at the work area's corner.
    r.addCommand(QStringLiteral("N94"), [] { Workspace::showPlaced(window<TfrmbookZx>("frmbookZx")); });
    r.addCommand(QStringLiteral("N163"), [] { Workspace::showPlaced(window<TfrmQikanZx>("frmQikanZx")); });
}

} // namespace catalogue
