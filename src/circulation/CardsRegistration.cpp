/*
 * Ties the main window's commands to the circulation windows. registerCards() gives the registry a
 * factory for each window name, and each command runs a helper that looks its window up by name
 * and shows it: modally, modelessly or placed through Workspace. Only matching strings join the
 * two halves, so the name and class in a helper call have to agree with those registered.
 */
#include "circulation/CardsRegistration.h"

#include "circulation/cards/readergsDlg.h"
#include "circulation/cards/readertkDlg.h"
#include "circulation/cards/readerzxDlg.h"
#include "circulation/handouts/bookffDlg.h"
#include "circulation/handouts/bookffmanDlg.h"
#include "circulation/money/addfkDlg.h"
#include "circulation/money/fkDlg.h"
#include "circulation/reservations/showcqDlg.h"
#include "circulation/reservations/showydDlg.h"
#include "core/WindowRegistry.h"
#include "core/Workspace.h"

namespace circulation {

namespace {
template <class T> T *window(const char *name)
{
    return WindowRegistry::instance().get<T>(QString::fromLatin1(name));
}

// exec() returns only once the window is closed. As in the other helpers, a lookup that gives null
// does nothing.
template <class T> void showModal(const char *name)
{
    if (auto *w = window<T>(name))
        w->exec();
}

// The overdue lists stay where they are and beside the other windows.
template <class T> void showModeless(const char *name)
{
    if (auto *w = window<T>(name)) {
        w->show();
        // show() alone does not bring forward a window that is already open behind another.
        w->raise();
        w->activateWindow();
    }
}

template <class T> void showPlaced(const char *name)
{
    if (auto *w = window<T>(name))
        Workspace::showPlaced(w);
}

// One window serves both managing and querying, so the mode is set before each exec() and does not
// depend on an earlier call.
void showHandOuts(bool manage)
{
    if (auto *w = window<TfrmBookFFman>("frmBookFFman")) {
        w->setManageMode(manage);
        w->exec();
    }
}
} // namespace

void registerCards()
{
    WindowRegistry &r = WindowRegistry::instance();
    // These strings are what the commands below look up: N35 asks for frmReaderGs and so reaches
    // the factory for TfrmReaderGs.
    r.addWindow(QStringLiteral("frmReaderZx"), [] { return new TfrmReaderZx; });
    r.addWindow(QStringLiteral("frmReaderGs"), [] { return new TfrmReaderGs; });
    r.addWindow(QStringLiteral("frmReaderTk"), [] { return new TfrmReaderTk; });
    r.addWindow(QStringLiteral("frmShowYd"), [] { return new TfrmShowYd; });
    r.addWindow(QStringLiteral("frmShowCq"), [] { return new TfrmShowCq; });
    r.addWindow(QStringLiteral("frmshowqkCq"), [] { return new TfrmshowqkCq; });
    r.addWindow(QStringLiteral("frmAddFk"), [] { return new TfrmAddFk; });
    r.addWindow(QStringLiteral("frmfk"), [] { return new Tfrmfk; });
    r.addWindow(QStringLiteral("frmBookFF"), [] { return new TfrmBookFF; });
    r.addWindow(QStringLiteral("frmBookFFman"), [] { return new TfrmBookFFman; });

    // 【基本操作】 "读者挂失", "读者注销", "读者退卡".
    r.addCommand(QStringLiteral("N35"), [] { showModal<TfrmReaderGs>("frmReaderGs"); });
    r.addCommand(QStringLiteral("N36"), [] { showModal<TfrmReaderZx>("frmReaderZx"); });
    r.addCommand(QStringLiteral("N17"), [] { showModal<TfrmReaderTk>("frmReaderTk"); });
    // 【基本操作】 "书籍发放" and "丢失罚款" (F12), placed over the work area.
    r.addCommand(QStringLiteral("N69"), [] { showPlaced<TfrmBookFF>("frmBookFF"); });
    r.addCommand(QStringLiteral("N63"), [] { showPlaced<TfrmAddFk>("frmAddFk"); });
    // 【系统管理】 "书籍发放管理", "丢失罚款管理", "查看读者预定".
    r.addCommand(QStringLiteral("N71"), [] { showHandOuts(true); });
    r.addCommand(QStringLiteral("N66"), [] { showModal<Tfrmfk>("frmfk"); });
    r.addCommand(QStringLiteral("N38"), [] { showModal<TfrmShowYd>("frmShowYd"); });
    // 【系统查询】 the overdue lists (the book list also after log-in) and "书籍发放查询".
    r.addCommand(QStringLiteral("N61"), [] { showModeless<TfrmShowCq>("frmShowCq"); });
    r.addCommand(QStringLiteral("N120"), [] { showModeless<TfrmshowqkCq>("frmshowqkCq"); });
    // Opens the same window as N71, with managing turned off.
    r.addCommand(QStringLiteral("N133"), [] { showHandOuts(false); });
}

} // namespace circulation
