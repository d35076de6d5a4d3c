#include "catalogue/audiovisual/RegisterAudioVisual.h"

#include "catalogue/audiovisual/addyxDlg.h"
#include "catalogue/audiovisual/yinxiangDlg.h"
#include "catalogue/precatalogue/bookybDlg.h"
#include "catalogue/writeoffs/bookzxDlg.h"
#include "catalogue/writeoffs/bookzxmanDlg.h"
#include "core/WindowRegistry.h"
#include "core/Workspace.h"

namespace catalogue {

namespace {

template <class T> T *window(const char *name)
{
    return WindowRegistry::instance().get<T>(QString::fromLatin1(name));
}

void showAudioVisual(bool manage)
{
    if (auto *w = window<TfrmYinXiang>("frmYinXiang")) {
        w->setManageMode(manage);
        w->exec();
    }
}

template <class T> void showWriteOffs(const char *name, WriteOffList::Mode mode)
{
    if (auto *w = window<T>(name)) {
        w->setMode(mode);
        w->exec();
    }
}

} // namespace

void registerAudioVisualAndWriteOffs()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmYinXiang"), [] { return new TfrmYinXiang; }, true);
    r.addWindow(
        QStringLiteral("frmAddYx"), [] { return new TfrmAddYx; }, true);
    r.addWindow(
        QStringLiteral("frmbookYb"), [] { return new TfrmbookYb; }, true);
    r.addWindow(QStringLiteral("frmbookZx"), [] { return new TfrmbookZx; });
    r.addWindow(QStringLiteral("frmQikanZx"), [] { return new TfrmQikanZx; });
    r.addWindow(QStringLiteral("frmBookZxMan"), [] { return new TfrmBookZxMan; });
    r.addWindow(QStringLiteral("frmQikanZxMan"), [] { return new TfrmQikanZxMan; });

    // 【系统管理】 and 【系统查询】: the audio-visual list in its two modes.
    r.addCommand(QStringLiteral("N137"), [] { showAudioVisual(true); });
    r.addCommand(QStringLiteral("N138"), [] { showAudioVisual(false); });
    r.addCommand(QStringLiteral("N175"), [] {
        if (auto *w = window<TfrmbookYb>("frmbookYb"))
            w->exec();
    });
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
