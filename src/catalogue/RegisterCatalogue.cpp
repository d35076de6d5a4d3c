/*
 * Makes the catalogue's windows and menu commands known to the window registry. Each window is
 * given as a name and a function that creates it, so it need not exist yet; a command looks its
 * window up by that name when it runs. Larger groups, such as books and periodicals, are added by
 * functions of their own, called at the end.
 */
#include "catalogue/RegisterCatalogue.h"

#include "catalogue/audiovisual/RegisterAudioVisual.h"
#include "catalogue/books/RegisterBooks.h"
#include "catalogue/periodicals/RegisterQikan.h"
#include "catalogue/pictures/RegisterCamera.h"
#include "catalogue/precatalogue/RegisterPreCatalogue.h"
#include "catalogue/writeoffs/RegisterWriteOffs.h"

#include "catalogue/pickers/selbookDlg.h"
#include "catalogue/pickers/selbookldDlg.h"
#include "catalogue/pickers/selbookycDlg.h"
#include "catalogue/pickers/selqikanldDlg.h"
#include "catalogue/pictures/showpicDlg.h"
#include "catalogue/publishers/addcbsDlg.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "catalogue/trees/addbooktypeDlg.h"
#include "catalogue/trees/addyxtypeDlg.h"
#include "catalogue/trees/booktypeDlg.h"
#include "catalogue/trees/booktypeslDlg.h"
#include "catalogue/trees/yinxiangtypeDlg.h"
#include "core/WindowRegistry.h"
#include "core/Workspace.h"

#include <QPushButton>

namespace catalogue {

namespace {
// The name and T must belong to the same registration below. Nothing happens if the registry gives
// no window; otherwise exec() holds the caller until the dialog closes.
template <class T> void showModal(const QString &name)
{
    if (auto *w = WindowRegistry::instance().get<T>(name))
        w->exec();
}
} // namespace

void registerAll()
{
    WindowRegistry &r = WindowRegistry::instance();
    // Class trees: the entry dialogs first, the editors use them.
    r.addWindow(
        QStringLiteral("frmAddBookType"), [] { return new TfrmAddBookType; }, true);
    r.addWindow(
        QStringLiteral("frmAddYxType"), [] { return new TfrmAddYxType; }, true);
    r.addWindow(
        QStringLiteral("frmbookType"), [] { return new TfrmbookType; }, true);
    r.addWindow(
        QStringLiteral("frmYinXiangType"), [] { return new TfrmYinXiangType; }, true);
    r.addWindow(
        QStringLiteral("frmbooktypesl"), [] { return new Tfrmbooktypesl; }, true);

    // Publishers, then the item pickers and the picture window.
    r.addWindow(
        QStringLiteral("frmAddCbs"), [] { return new TfrmAddCbs; }, true);
    r.addWindow(
        QStringLiteral("frmchubanshe"), [] { return new Tfrmchubanshe; }, true);
    r.addWindow(
        QStringLiteral("frmSelBook"), [] { return new TfrmSelBook; }, true);
    r.addWindow(
        QStringLiteral("frmSelBookLd"), [] { return new TfrmSelBookLd; }, true);
    r.addWindow(
        QStringLiteral("frmSelQikanLd"), [] { return new TfrmSelQikanLd; }, true);
    r.addWindow(
        QStringLiteral("frmSelBookYc"), [] { return new TfrmSelBookYc; }, true);
    r.addWindow(
        QStringLiteral("frmShowPic"), [] { return new TfrmShowPic; }, true);

    // 【系统设置】 "图书类型设置" and "音像制品、电子资料、物品分类".
    r.addCommand(QStringLiteral("N4"), [] {
        // "placed": modal at the work area's corner.
        auto *w = WindowRegistry::instance().get<TfrmbookType>(QStringLiteral("frmbookType"));
        Workspace::showPlaced(w);
    });
    r.addCommand(QStringLiteral("N136"),
                 [] { showModal<TfrmYinXiangType>(QStringLiteral("frmYinXiangType")); });
    // "出版社内容设置": the list for maintenance, its pick button hidden.
    r.addCommand(QStringLiteral("N5"), [] {
        // The button is hidden first because exec() returns only when the dialog closes. Hiding
        // lasts beyond that call, so code that needs the button on the same window has to show it
        // again.
        if (auto *w = WindowRegistry::instance().get<Tfrmchubanshe>(QStringLiteral("frmchubanshe"))) {
            w->Button1->hide();
            w->exec();
        }
    });

    // The camera's commands look up their dialogs when they run, so it does not matter to them
    // that the periodical windows are added later.
    registerCameraWindow();
    registerBookWindows();
    registerQikanWindows();
    registerAudioVisual();
    registerPreCatalogue();
    registerWriteOffs();
}

} // namespace catalogue
