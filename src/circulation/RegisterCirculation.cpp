#include "circulation/RegisterCirculation.h"

#include "circulation/CardsRegistration.h"
#include "circulation/cards/CardDevices.h"
#include "circulation/desks/DeskRegistration.h"
#include "circulation/desks/booklendokDlg.h"
#include "circulation/loans/RemovedItemLoans.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/money/readerczmanDlg.h"
#include "circulation/readers/addrdtypeDlg.h"
#include "circulation/readers/addreaderDlg.h"
#include "circulation/readers/readerDlg.h"
#include "circulation/readers/readertypeDlg.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/WindowRegistry.h"

#include <QPushButton>

namespace circulation {

namespace {
template <class T> T *window(const char *name)
{
    return WindowRegistry::instance().get<T>(QString::fromLatin1(name));
}
} // namespace

void registerAll()
{
    // The card devices are bound once, before any window can read a card.
    CardDevices::bind();

    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmreader"), [] { return new Tfrmreader; }, true);
    r.addWindow(
        QStringLiteral("frmAddreader"), [] { return new TfrmAddreader; }, true);
    r.addWindow(
        QStringLiteral("frmreadertype"), [] { return new Tfrmreadertype; }, true);
    r.addWindow(
        QStringLiteral("frmAddRdType"), [] { return new TfrmAddRdType; }, true);
    r.addWindow(
        QStringLiteral("frmSelReader"), [] { return new TfrmSelReader; }, true);
    r.addWindow(QStringLiteral("frmbookLendOk"), [] { return new TfrmbookLendOk; });
    r.addWindow(QStringLiteral("frmReaderCz"), [] { return new TfrmReaderCz; });
    r.addWindow(QStringLiteral("frmReaderCzMan"), [] { return new TfrmReaderCzMan; });

    // 【系统管理】 "读者资料管理".
    r.addCommand(QStringLiteral("N15"), [] {
        if (auto *w = window<Tfrmreader>("frmreader"))
            w->exec();
    });
    // 【基本操作】 "新增读者" (F9): the reader dialog on a new reader.
    r.addCommand(QStringLiteral("N33"), [] {
        auto *d = window<TfrmAddreader>("frmAddreader");
        if (!d)
            return;
        d->startAdd();
        d->exec();
        // A list that is open shows what was added.
        if (auto *list
            = qobject_cast<Tfrmreader *>(WindowRegistry::instance().existing(QStringLiteral("frmreader"))))
            list->reload();
    });
    // 【系统设置】 "读者类型设置": the list without its pick button.
    r.addCommand(QStringLiteral("N7"), [] {
        if (auto *w = window<Tfrmreadertype>("frmreadertype")) {
            w->Button1->hide();
            w->exec();
        }
    });
    // 【基本操作】 "充扣押金".
    r.addCommand(QStringLiteral("N165"), [] {
        if (auto *w = window<TfrmReaderCz>("frmReaderCz"))
            w->exec();
    });
    // "读者充扣押金管理" (【系统管理】) and "读者充押扣金查询" (【系统查询】).
    r.addCommand(QStringLiteral("N167"), [] {
        if (auto *w = window<TfrmReaderCzMan>("frmReaderCzMan")) {
            w->setManageMode(true);
            w->exec();
        }
    });
    r.addCommand(QStringLiteral("N168"), [] {
        if (auto *w = window<TfrmReaderCzMan>("frmReaderCzMan")) {
            w->setManageMode(false);
            w->exec();
        }
    });

    registerDesks();
    registerCards();
    // A write-off or delete of a lent item ends its loans.
    registerItemLoans();
}

} // namespace circulation
