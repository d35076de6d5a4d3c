#include <QtTest>

#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ShellHome.h"
#include "Waits.h"
#include "catalogue/RegisterCatalogue.h"
#include "circulation/RegisterCirculation.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridQueryModel.h"
#include "reports/RegisterReports.h"
#include "shell/MenuTree.h"
#include "shell/mainDlg.h"
#include "sources/RegisterSources.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QTimer>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Items that act without a window or a message of their own.
const QStringList kActsInPlace = {
    u"N93"_s, // tells where the restore tool is (a message)
};

// How a window looks after a command: the named buttons shown, and whether
// its grid takes edits.
struct Looks
{
    QStringList shown;
    bool gridEditable = false;
    bool operator==(const Looks &) const = default;
};

Looks looksOf(QDialog *d, const QStringList &buttons)
{
    Looks l;
    for (const QString &name : buttons) {
        // A button the window does not have counts as hidden.
        if (auto *b = d->findChild<QWidget *>(name); b && b->isVisible())
            l.shown << name;
    }
    if (auto *grid = d->findChild<DBGridEh *>()) {
        for (const QString &field : grid->queryModel()->fieldNames())
            l.gridEditable = l.gridEditable || grid->queryModel()->isEditable(field);
    }
    return l;
}

// Every subsystem's windows and commands, as the program registers them.
void registerEverything()
{
    catalogue::registerAll();
    circulation::registerAll();
    sources::registerAll();
    reports::registerAll();
    WindowRegistry::instance().createStartupWindows();
}

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != frmmain())
            names << w->objectName();
    }
    return names;
}

// Rejects every modal dialog as soon as it shows, remembering its name.
class ModalCloser : public QObject
{
public:
    QStringList shown;
    ModalCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown << d->objectName();
                d->reject();
            }
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

} // namespace

// Every item of the main menu opens what it names; the ones that stay
// disabled are the ones the README lists.
class TestMenuWalk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void everyItemOpensItsWindow()
    {
        ShellHome h(TestDb::currentEngine());
        registerEverything();
        MessagesRecorder::Scope rec;
        rec->programResult = true;
        Tfrmmain *main = frmmain();
        main->applyRights(OperatorRights::all());
        main->refreshCommands();
        main->show();

        // These end the session or the program; the log-in tests drive them.
        const QStringList ending = { u"N19"_s, u"N21"_s };
        QStringList disabled;
        QStringList silent;
        for (const QString &item : MenuTree::itemNames()) {
            const MenuTree::Node *node = MenuTree::find(item);
            if (!node->visible || ending.contains(item))
                continue;
            auto *action = main->findChild<QAction *>(item);
            QVERIFY2(action, qPrintable(item));
            if (!action->isEnabled()) {
                disabled << node->caption;
                continue;
            }
            rec->clear();
            ModalCloser closer;
            const QStringList before = visibleWindows();
            const QString skin = h.dm().settings().read(Settings::skin);
            main->runCommand(item);
            Waits::settle(); // what the command queued, too
            const QStringList after = visibleWindows();
            // The skin items choose the skin in place.
            const bool opened = !closer.shown.isEmpty() || after != before || !rec->entries.isEmpty()
                || (node->parent == u"N143"_s && h.dm().settings().read(Settings::skin) != skin);
            if (!opened && !kActsInPlace.contains(item))
                silent << item + u' ' + node->caption;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w != main)
                    w->hide();
            }
        }
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(u'\n')));

        // Whatever stays disabled is listed in the README with its reason.
        QFile readme(QStringLiteral(TSG_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        QStringList unlisted;
        for (const QString &caption : disabled) {
            if (!text.contains(u'"' + caption + u'"'))
                unlisted << caption;
        }
        QVERIFY2(unlisted.isEmpty(),
                 qPrintable(u"disabled but not in the README: "_s + unlisted.join(u", ")));
    }

    // The windows the program makes at start-up, each under its own name.
    void startupWindowsExist()
    {
        ShellHome h(TestDb::currentEngine());
        registerEverything();
        WindowRegistry &r = WindowRegistry::instance();
        const QStringList names = {
            u"frmbook"_s,       u"frmAddBook"_s,   u"frmqiKan"_s,        u"frmAddqikan"_s,
            u"frmYinXiang"_s,   u"frmAddYx"_s,     u"frmYinXiangType"_s, u"frmAddYxType"_s,
            u"frmreader"_s,     u"frmAddreader"_s, u"frmbookType"_s,     u"frmAddBookType"_s,
            u"frmchubanshe"_s,  u"frmAddCbs"_s,    u"frmreadertype"_s,   u"frmAddRdType"_s,
            u"frmbooktypesl"_s, u"fmselectitem"_s, u"frmSelBookLd"_s,    u"frmSelBook"_s,
            u"frmSelReader"_s,  u"frmZhaoxiang"_s, u"frmSelQikanLd"_s,   u"frmSelWebBook"_s,
            u"frmFindTySel"_s,  u"frmbookYb"_s,    u"frmqikanMulu"_s,    u"frmAddQikanMulu"_s,
            u"frmShowPic"_s,    u"frmSelBookYc"_s,
        };
        QStringList missing;
        for (const QString &name : names) {
            if (!r.startupNames().contains(name) || !r.window(name) || r.window(name)->objectName() != name)
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
    }

    // The managing and the query command of one window, in both orders: the
    // query hides the changing buttons and makes the grid read-only, the
    // managing command shows them again.
    void manageAndQueryModes()
    {
        ShellHome h(TestDb::currentEngine());
        registerEverything();
        MessagesRecorder::Scope rec;
        Tfrmmain *main = frmmain();
        main->applyRights(OperatorRights::all());
        main->refreshCommands();

        struct Pair
        {
            QString manage;
            QString query;
            QStringList buttons; // shown when managing, hidden in the query
            QStringList hiddenAlways;
            bool gridEdits;
        };
        const QStringList writeOff
            = { u"ToolButton2"_s, u"ToolButton4"_s, u"ToolButton3"_s, u"ToolButton13"_s, u"ToolButton14"_s };
        const QStringList handOut
            = { u"ToolButton2"_s, u"ToolButton4"_s, u"ToolButton3"_s, u"ToolButton13"_s };
        const QList<Pair> pairs = {
            { u"N159"_s, u"N161"_s, writeOff, { u"ToolButton12"_s }, true },
            { u"N162"_s, u"N164"_s, writeOff, { u"ToolButton12"_s, u"ToolButton15"_s }, true },
            { u"N71"_s, u"N133"_s, handOut, { u"ToolButton12"_s }, true },
            { u"N167"_s, u"N168"_s, { u"ToolButton2"_s, u"ToolButton3"_s, u"ToolButton13"_s }, {}, false },
            { u"N137"_s,
              u"N138"_s,
              { u"ToolButton1"_s, u"ToolButton3"_s, u"ToolButton12"_s, u"ToolButton13"_s, u"ToolButton18"_s,
                u"ToolButton19"_s, u"ToolButton4"_s },
              {},
              false },
        };
        for (const Pair &p : pairs) {
            const QStringList all = p.buttons + p.hiddenAlways;
            const Looks managing { p.buttons, p.gridEdits };
            const Looks querying { {}, false };
            for (const auto &[item, expected] :
                 { std::pair { p.manage, managing }, std::pair { p.query, querying },
                   std::pair { p.manage, managing } }) {
                std::optional<Looks> seen;
                ModalDriver::onNext<QDialog>([&](QDialog *d) {
                    seen = looksOf(d, all);
                    d->reject();
                });
                QVERIFY2(main->runCommand(item), qPrintable(item));
                QVERIFY2(seen, qPrintable(item));
                QVERIFY2(*seen == expected,
                         qPrintable(item + u": shown "_s + seen->shown.join(u',') + u", grid editable "_s
                                    + (seen->gridEditable ? u"yes"_s : u"no"_s)));
            }
        }
        QCOMPARE(rec->texts(), QStringList());
    }
};

QTEST_MAIN(TestMenuWalk)
#include "tst_menuwalk.moc"
