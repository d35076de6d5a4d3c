#include <QtTest>

#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "catalogue/RegisterCatalogue.h"
#include "circulation/RegisterCirculation.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "reports/RegisterReports.h"
#include "shell/MenuTree.h"
#include "shell/mainDlg.h"
#include "sources/RegisterSources.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Items that act without a window or a message of their own.
const QStringList kActsInPlace = {
    u"N93"_s, // tells where the restore tool is (a message)
};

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
        catalogue::registerAll();
        circulation::registerAll();
        sources::registerAll();
        reports::registerAll();
        WindowRegistry::instance().createStartupWindows();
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
            const QString skin = h.dm().settings().readString(u"skin"_s, u"s"_s);
            main->runCommand(item);
            QTest::qWait(20);
            const QStringList after = visibleWindows();
            // The skin items choose the skin in place.
            const bool opened = !closer.shown.isEmpty() || after != before || !rec->entries.isEmpty()
                || (node->parent == u"N143"_s && h.dm().settings().readString(u"skin"_s, u"s"_s) != skin);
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
};

QTEST_MAIN(TestMenuWalk)
#include "tst_menuwalk.moc"
