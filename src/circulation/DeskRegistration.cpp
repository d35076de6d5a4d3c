/*
 * Makes the six lending, return and renewal desks known to the window registry and ties a menu
 * command to each. Windows are stored as factories and commands as lambdas, so no desk is built
 * here; a command fetches its desk by name when it runs.
 */
#include "circulation/DeskRegistration.h"

#include "circulation/DeskBookPickers.h"
#include "circulation/booklendDlg.h"
#include "circulation/bookreturnDlg.h"
#include "circulation/bookxulendDlg.h"
#include "circulation/qikanlendDlg.h"
#include "circulation/qikanreturnDlg.h"
#include "circulation/qikanxulenddlg.h"
#include "core/WindowRegistry.h"
#include "core/Workspace.h"

namespace circulation {

namespace {
// T must be the class that the factory registered under this name creates, since the registry is
// asked for that type.
template <class T> void showDesk(const char *name)
{
    auto *desk = WindowRegistry::instance().get<T>(QString::fromLatin1(name));
    Workspace::showDesk(desk);
}
} // namespace

// The names given to addWindow and to showDesk must stay equal letter for letter, as nothing
// compares them at compile time.
void registerDesks()
{
    WindowRegistry &r = WindowRegistry::instance();
    DeskBookPickers::useCatalogue();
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
}

} // namespace circulation
