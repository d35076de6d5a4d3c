/*
 * Binds each lending, return and renewal desk to a window name and to the command that opens it.
 * Registering builds no desk: the lambdas are only stored, and a desk's constructor runs when its
 * factory is called. A command goes through showDesk, which gets the desk from the registry by
 * name and hands it to the workspace. The same name string therefore has to appear in both the
 * window and the command registration.
 */
#include "circulation/desks/DeskRegistration.h"

#include "circulation/desks/DeskBookPickers.h"
#include "circulation/desks/booklendDlg.h"
#include "circulation/desks/bookreturnDlg.h"
#include "circulation/desks/bookxulendDlg.h"
#include "circulation/desks/qikanlendDlg.h"
#include "circulation/desks/qikanreturnDlg.h"
#include "circulation/desks/qikanxulenddlg.h"
#include "circulation/desks/yinxianglendDlg.h"
#include "circulation/desks/yinxiangreturnDlg.h"
#include "core/WindowRegistry.h"
#include "core/Workspace.h"

namespace circulation {

namespace {
// T and name are given separately, so the compiler can't tell when they disagree. Both must match
// one addWindow call, as TfrmbookLend goes with "frmbookLend".
template <class T> void showDesk(const char *name)
{
    auto *desk = WindowRegistry::instance().get<T>(QString::fromLatin1(name));
    Workspace::showDesk(desk);
}
} // namespace

void registerDesks()
{
    WindowRegistry &r = WindowRegistry::instance();
    // Runs once, ahead of the registrations, so it has taken effect before any factory or command
    // below can be called.
    DeskBookPickers::useCatalogue();
    // The factories capture nothing and pass no parent, so they stay valid after this function
    // returns, and ownership of the new desk passes to whoever calls them.
    r.addWindow(QStringLiteral("frmbookLend"), [] { return new TfrmbookLend; });
    r.addWindow(QStringLiteral("frmbookreturn"), [] { return new Tfrmbookreturn; });
    r.addWindow(QStringLiteral("frmbookxulend"), [] { return new Tfrmbookxulend; });
    r.addWindow(QStringLiteral("frmqikanxulend"), [] { return new Tfrmqikanxulend; });
    r.addWindow(QStringLiteral("frmqikanlend"), [] { return new Tfrmqikanlend; });
    r.addWindow(QStringLiteral("frmqikanreturn"), [] { return new Tfrmqikanreturn; });

    // 【基本操作】 "书籍借阅" (F1) and "书籍归还" (F3).
    r.addCommand(QStringLiteral("N23"), [] { showDesk<TfrmbookLend>("frmbookLend"); });
    r.addCommand(QStringLiteral("N25"), [] { showDesk<Tfrmbookreturn>("frmbookreturn"); });
    // 【基本操作】 "书籍续借" (F2) and "期刊续借" (F5).
    r.addCommand(QStringLiteral("N24"), [] { showDesk<Tfrmbookxulend>("frmbookxulend"); });
    r.addCommand(QStringLiteral("N28"), [] { showDesk<Tfrmqikanxulend>("frmqikanxulend"); });
    // "期刊借阅" (F4) and "期刊归还" (F6).
    r.addCommand(QStringLiteral("N27"), [] { showDesk<Tfrmqikanlend>("frmqikanlend"); });
    r.addCommand(QStringLiteral("N29"), [] { showDesk<Tfrmqikanreturn>("frmqikanreturn"); });

    // 【基本操作】 "音像物品借阅" and "音像物品归还".
    r.addWindow(QStringLiteral("frmYinXiangLend"), [] { return new TfrmYinXiangLend; });
    r.addWindow(QStringLiteral("frmYinXiangReturn"), [] { return new TfrmYinXiangReturn; });
    r.addCommand(QStringLiteral("N180"), [] { showDesk<TfrmYinXiangLend>("frmYinXiangLend"); });
    r.addCommand(QStringLiteral("N181"), [] { showDesk<TfrmYinXiangReturn>("frmYinXiangReturn"); });
}

} // namespace circulation
