/*
 * Runs the menu's commands through the main window and checks which window each one opens, with
 * which title and in which mode. A modal window holds up runCommand() until it closes, so its
 * checks are handed to ModalDriver beforehand. A modeless one lets the call return and is then
 * looked up in WindowRegistry. The last part covers the overdue list that FormShow() opens after
 * log-in.
 */
#include <QtTest>

#include "CommandHome.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ShellHome.h"
#include "circulation/handouts/bookffmanDlg.h"
#include "core/WindowRegistry.h"
#include "shell/loginDlg.h"
#include "shell/mainDlg.h"

#include <QAction>
#include <QToolButton>

// The main window's commands of the card, reservation, fine, hand-out and
// renewal windows, through its gate.
class TestCardCommands : public QObject
{
    Q_OBJECT
private slots:
    // The rows are global data, so the whole test runs once for each engine.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void commandsOpenTheirWindows()
    {
        // Must come before mainWithAllCommands(), which works on top of a ShellHome.
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        Tfrmmain *main = mainWithAllCommands();

        struct Modal
        {
            QString item;
            QString window;
            QString title;
        };
        // N71 and N133 open the same window with the same title. What tells them apart is whether
        // its editing buttons can be seen, which is checked separately below.
        const QList<Modal> modal { { u"N35"_qs, u"frmReaderGs"_qs, u"读者挂失"_qs },
                                   { u"N36"_qs, u"frmReaderZx"_qs, u"读者注销"_qs },
                                   { u"N17"_qs, u"frmReaderTk"_qs, u"读者退卡"_qs },
                                   { u"N69"_qs, u"frmBookFF"_qs, u"书籍发放"_qs },
                                   { u"N63"_qs, u"frmAddFk"_qs, u"丢失罚款"_qs },
                                   { u"N66"_qs, u"frmfk"_qs, u"丢失罚款管理"_qs },
                                   { u"N38"_qs, u"frmShowYd"_qs, u"查看读者预定"_qs },
                                   { u"N71"_qs, u"frmBookFFman"_qs, u"书籍发放管理"_qs },
                                   { u"N133"_qs, u"frmBookFFman"_qs, u"书籍发放管理"_qs } };
        for (const Modal &m : modal) {
            QVERIFY2(main->findChild<QAction *>(m.item)->isEnabled(), qPrintable(m.item));
            QString shown;
            bool writable = false;
            // Set up before the command runs, since runCommand() does not return while the dialog
            // is open. The reject() at the end closes it.
            ModalDriver::onNext<QDialog>([&](QDialog *d) {
                shown = d->objectName() + u'|' + d->windowTitle();
                // For the other dialogs the cast gives null and writable stays false.
                if (auto *list = qobject_cast<TfrmBookFFman *>(d))
                    writable = list->ToolButton2->isVisible() && list->ToolButton3->isVisible();
                d->reject();
            });
            QVERIFY(main->runCommand(m.item));
            // Name and title are joined by a bar so one comparison covers both. If no dialog came
            // up, shown is empty and the comparison fails.
            QCOMPARE(shown, m.window + u'|' + m.title);
            // Only N71 offers the two editing buttons; through N133 the list can just be looked
            // at.
            if (m.item == u"N71"_qs || m.item == u"N133"_qs)
                QCOMPARE(writable, m.item == u"N71"_qs);
        }

        // The renewal desks (F2, F5) and the overdue lists are modeless.
        for (const auto &[item, window] :
             { std::pair { u"N24"_qs, u"frmbookxulend"_qs }, std::pair { u"N28"_qs, u"frmqikanxulend"_qs },
               std::pair { u"N61"_qs, u"frmShowCq"_qs }, std::pair { u"N120"_qs, u"frmshowqkCq"_qs } }) {
            QVERIFY(main->runCommand(item));
            QWidget *w = WindowRegistry::instance().existing(window);
            QVERIFY2(w && w->isVisible() && !w->isModal(), qPrintable(window));
            // Hidden again so that the log-in check below starts with the overdue list out of
            // sight.
            w->hide();
        }
        QCOMPARE(rec->texts(), QStringList());

        // After log-in the book overdue list opens when 显示超期 is "是",
        // and only with the 系统查询 right.
        frmlogin()->ShowOverdueAtStart = u"是"_qs;
        // Just this one right is taken away, so nothing else can explain why the list stays
        // closed.
        OperatorRights rights = OperatorRights::all();
        rights.systemQuery = false;
        main->applyRights(rights);
        main->FormShow();
        // N61 has already created this window above, so existing() finds it, and only its
        // visibility is in question.
        QVERIFY(!WindowRegistry::instance().existing(u"frmShowCq"_qs)->isVisible());
        main->applyRights(OperatorRights::all());
        main->FormShow();
        QVERIFY(WindowRegistry::instance().existing(u"frmShowCq"_qs)->isVisible());
        WindowRegistry::instance().existing(u"frmShowCq"_qs)->hide();
    }
};

QTEST_MAIN(TestCardCommands)
#include "tst_cardcommands.moc"
