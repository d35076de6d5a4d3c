/*
 * Registers factories for the list window and the item dialog under the names used to look them
 * up, and binds two commands to the one list. Both commands go through showAudioVisual and differ
 * in the mode flag.
 */
#include "catalogue/audiovisual/RegisterAudioVisual.h"

#include "catalogue/audiovisual/addyxDlg.h"
#include "catalogue/audiovisual/yinxiangDlg.h"
#include "core/WindowRegistry.h"

namespace catalogue {

namespace {

void showAudioVisual(bool manage)
{
    if (auto *w = WindowRegistry::instance().get<TfrmYinXiang>(QStringLiteral("frmYinXiang"))) {
        // Set before exec, since the constructor leaves the window in manage mode.
        w->setManageMode(manage);
        w->exec();
    }
}

} // namespace

void registerAudioVisual()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmYinXiang"), [] { return new TfrmYinXiang; }, true);
    r.addWindow(
        QStringLiteral("frmAddYx"), [] { return new TfrmAddYx; }, true);

    // 【系统管理】 and 【系统查询】: the audio-visual list in its two modes.
    r.addCommand(QStringLiteral("N137"), [] { showAudioVisual(true); });
    r.addCommand(QStringLiteral("N138"), [] { showAudioVisual(false); });
}

} // namespace catalogue
