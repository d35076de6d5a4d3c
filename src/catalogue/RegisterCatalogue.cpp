#include "catalogue/RegisterCatalogue.h"

#include "catalogue/addbooktypeDlg.h"
#include "catalogue/addyxtypeDlg.h"
#include "catalogue/booktypeDlg.h"
#include "catalogue/booktypeslDlg.h"
#include "catalogue/yinxiangtypeDlg.h"
#include "core/WindowRegistry.h"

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
    r.addWindow(QStringLiteral("frmAddBookType"), [] { return new TfrmAddBookType; }, true);
    r.addWindow(QStringLiteral("frmAddYxType"), [] { return new TfrmAddYxType; }, true);
    r.addWindow(QStringLiteral("frmbookType"), [] { return new TfrmbookType; }, true);
    r.addWindow(QStringLiteral("frmYinXiangType"), [] { return new TfrmYinXiangType; }, true);
    r.addWindow(QStringLiteral("frmbooktypesl"), [] { return new Tfrmbooktypesl; }, true);

    // 【系统设置】 "图书类型设置" and "音像制品、电子资料、物品分类".
    r.addCommand(QStringLiteral("N4"), [] { showModal<TfrmbookType>(QStringLiteral("frmbookType")); });
    r.addCommand(QStringLiteral("N136"), [] { showModal<TfrmYinXiangType>(QStringLiteral("frmYinXiangType")); });
}

} // namespace catalogue
