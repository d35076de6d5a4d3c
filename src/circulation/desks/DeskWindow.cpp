/*
 * Carries what the desk windows share: the footer with operator and clock, the reader picker, and
 * the running of a commit with its messages. The write of a commit is passed in as a function and
 * reports trouble by throwing; this class turns the exception into a message and a false result,
 * so a desk clears itself only on true. The clock is set up in the constructor and stopped on
 * hiding, and starting it is left to the code that shows the window.
 */
#include "circulation/desks/DeskWindow.h"

#include "circulation/desks/DeskWidgets.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace circulation;

DeskWindow::DeskWindow(QWidget *parent) : FormShowHook(parent)
{
    Label12 = new QLabel(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label13 = new QLabel(this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &DeskWindow::Timer1Timer);
}

void DeskWindow::Timer1Timer()
{
    Label13->setText(DeskWidgets::clockText());
}

QHBoxLayout *DeskWindow::footer()
{
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("操作员："), this));
    footer->addWidget(Label12);
    footer->addStretch();
    footer->addWidget(Label13);
    return footer;
}

void DeskWindow::showOperatorAndTime()
{
    // Fills the clock at once; the first tick comes a full second after the timer starts, and
    // until then the label would show an old time or none.
    Label13->setText(DeskWidgets::clockText());
    Label12->setText(LoginState::instance().OperatorName);
}

void DeskWindow::pickReader(QLineEdit *number, const std::function<void()> &check)
{
    if (const std::optional<QString> picked = TfrmSelReader::pickBelow(number)) {
        // The number must be in the field before check runs, as check takes no argument. A
        // cancelled picker leaves the field alone and runs no check.
        number->setText(*picked);
        check();
    }
}

bool DeskWindow::runCommit(const std::function<void()> &write, const QString &success,
                           const std::function<void(const DeskRefusal &)> &refused)
{
    // Capturing by reference is sound here because the lambda is called before this function
    // returns.
    return runCommitTelling(
        [&] {
            write();
            return success;
        },
        refused);
}

// Only DeskRefusal and DbError are handled; another exception passes through to the caller. The
// refused callback runs before the warning is shown, and not at all for a database error.
bool DeskWindow::runCommitTelling(const std::function<QString()> &write,
                                  const std::function<void(const DeskRefusal &)> &refused)
{
    Messages &m = Messages::instance();
    QString success;
    try {
        success = write();
    } catch (const DeskRefusal &refusal) {
        // Nothing was written: the window stays as it was, for a retry.
        if (refused)
            refused(refusal);
        m.warning(refusal.message());
        return false;
    } catch (const DbError &e) {
        m.error(e.message());
        return false;
    }
    // Stands outside the try block, so it is reached only when write returned normally, with the
    // text that write made.
    m.info(success);
    return true;
}

void DeskWindow::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}
