/*
 * Runs the main window's commands by their action names and checks that each opens the right
 * reader, deposit or periodical window in the right mode. Modal windows are handled by a
 * ModalDriver handler queued just before the command, which inspects the window and closes it so
 * that runCommand can return. The two periodical desks are not modal and are looked up in the
 * window registry instead. The steps share one database and build on each other: the reader added
 * first is the one the list must show later.
 */
#include <QtTest>

#include "CommandHome.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ReaderFixture.h"
#include "ShellHome.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/money/readerczmanDlg.h"
#include "circulation/readers/Readers.h"
#include "circulation/readers/addreaderDlg.h"
#include "circulation/readers/readerDlg.h"
#include "circulation/readers/readertypeDlg.h"
#include "core/DateField.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "shell/mainDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// The main window's commands that open the reader windows, through its gate.
class TestCirculationCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void readerCommandsOpenTheirWindows()
    {
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        Tfrmmain *main = mainWithAllCommands();
        for (const QString &item : { u"N15"_qs, u"N33"_qs, u"N7"_qs, u"N165"_qs, u"N167"_qs, u"N168"_qs })
            QVERIFY2(main->findChild<QAction *>(item)->isEnabled(), qPrintable(item));

        // F9 "新增读者": a new reader with the presets, the expiry disabled.
        bool presets = false;
        ModalDriver::onNext<TfrmAddreader>([&](TfrmAddreader *d) {
            // Evaluated before the boxes are filled in below, so it sees the presets and not the
            // test's own input.
            presets = d->windowTitle() == u"添加新读者"_qs && d->DBComboBox2->currentText() == u"正常"_qs
                && d->DBComboBox1->currentText() == u"是"_qs && d->DBEdit6->text() == u"0"_qs
                && !d->DBDateTimeEditEh3->isEnabled();
            d->DBEdit1->setText(u"R100"_qs);
            d->DBEdit2->setText(u"新读者"_qs);
            d->DBEdit4->setText(u"普通读者"_qs);
            d->BitBtn1Click();
        });
        // Answers the question about adding another reader, which follows a successful save; No
        // ends the dialog instead of offering a blank form.
        rec->answers.enqueue(Messages::Answer::No);
        QVERIFY(main->runCommand(u"N33"_qs));
        QVERIFY(presets);
        QVERIFY(circulation::Readers::exists(h.db(), u"R100"_qs));

        // "读者资料管理".
        QStringList listed;
        ModalDriver::onNext<Tfrmreader>([&](Tfrmreader *w) {
            for (int r = 0; r < w->DBGridEh1->loadedRows(); ++r)
                listed << w->DBGridEh1->value(r, u"读者编号"_qs).toString();
            w->SpeedButton25Click();
        });
        QVERIFY(main->runCommand(u"N15"_qs));
        // The database started without readers, so the list must hold exactly the one added above.
        QCOMPARE(listed, QStringList { u"R100"_qs });

        // "读者类型设置" hides the pick button.
        bool pickHidden = false;
        ModalDriver::onNext<Tfrmreadertype>([&](Tfrmreadertype *w) {
            pickHidden = w->Button1->isHidden();
            w->Button6Click();
        });
        QVERIFY(main->runCommand(u"N7"_qs));
        QVERIFY(pickHidden);

        // The ledger's two modes, in both orders.
        QList<bool> writable;
        // Returning to N167 after N168 shows that the mode is set at each opening: buttons hidden
        // by the read-only visit must come back.
        for (const QString &item : { u"N167"_qs, u"N168"_qs, u"N167"_qs }) {
            ModalDriver::onNext<TfrmReaderCzMan>([&](TfrmReaderCzMan *w) {
                writable << (w->ToolButton2->isVisible() && w->ToolButton3->isVisible()
                             && w->ToolButton13->isVisible());
                w->reject();
            });
            QVERIFY(main->runCommand(item));
        }
        // The outer parentheses keep the commas inside the braces from being read as extra macro
        // arguments.
        QCOMPARE(writable, (QList<bool> { true, false, true }));

        bool depositShown = false;
        ModalDriver::onNext<TfrmReaderCz>([&](TfrmReaderCz *w) {
            depositShown = true;
            w->BitBtn2Click();
        });
        QVERIFY(main->runCommand(u"N165"_qs));
        QVERIFY(depositShown);
        // The question after saving is not counted in texts(), so an empty list means no plain
        // message appeared during the commands so far.
        QCOMPARE(rec->texts(), QStringList());

        // F4 "期刊借阅" and F6 "期刊归还" place their desks over the work area.
        for (const auto &[item, name] :
             { std::pair { u"N27"_qs, u"frmqikanlend"_qs }, std::pair { u"N29"_qs, u"frmqikanreturn"_qs } }) {
            QVERIFY2(main->findChild<QAction *>(item)->isEnabled(), qPrintable(item));
            QVERIFY(main->runCommand(item));
            // These desks stay open after the command returns, so they are fetched from the
            // registry and hidden by hand.
            QWidget *desk = WindowRegistry::instance().window(name);
            QVERIFY2(desk && desk->isVisible(), qPrintable(name));
            desk->hide();
        }

        // Without 基本操作, F9 opens nothing.
        OperatorRights rights = OperatorRights::all();
        // A single right is removed from a full set, so the refusal of N33 can be traced to it. No
        // modal handler is queued, since no window may open.
        rights.basicOperations = false;
        main->applyRights(rights);
        QVERIFY(!main->runCommand(u"N33"_qs));
    }
};

QTEST_MAIN(TestCirculationCommands)
#include "tst_commands.moc"
