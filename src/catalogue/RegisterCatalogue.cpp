#include "catalogue/RegisterCatalogue.h"

#include "catalogue/RegisterAudioVisual.h"
#include "catalogue/RegisterBooks.h"
#include "catalogue/RegisterCamera.h"
#include "catalogue/RegisterQikan.h"

#include "catalogue/addbooktypeDlg.h"
#include "catalogue/addcbsDlg.h"
#include "catalogue/addyxtypeDlg.h"
#include "catalogue/booktypeDlg.h"
#include "catalogue/booktypeslDlg.h"
#include "catalogue/chubansheDlg.h"
#include "catalogue/selbookDlg.h"
#include "catalogue/selbookldDlg.h"
#include "catalogue/selbookycDlg.h"
#include "catalogue/selqikanldDlg.h"
#include "catalogue/showpicDlg.h"
#include "catalogue/yinxiangtypeDlg.h"
#include "core/WindowRegistry.h"
#include "core/Workspace.h"

#include <QPushButton>

namespace catalogue {

namespace {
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
        if (auto *w = WindowRegistry::instance().get<Tfrmchubanshe>(QStringLiteral("frmchubanshe"))) {
            w->Button1->hide();
            w->exec();
        }
    });

    registerCameraWindow();
    registerBookWindows();
    registerQikanWindows();
    registerAudioVisualAndWriteOffs();
}

} // namespace catalogue
