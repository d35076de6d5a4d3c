#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTimer;

namespace circulation {
class DeskRefusal;
}

// What every desk window has alike, the lending and return desks and the
// hand-out desk: FormShow at each showing, the footer with the operator
// (Label12) and a one-second clock (Label13, Timer1) that runs only while
// the window is shown, the reader picker below the reader number, and the
// commit whose refusal or failure leaves the window as it was.
class DeskWindow : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    QLabel *Label12; // operator
    QLabel *Label13; // clock
    QTimer *Timer1;

public slots:
    void FormShow() override = 0;
    void Timer1Timer();

protected:
    explicit DeskWindow(QWidget *parent);

    // The footer line: "操作员：" with Label12, and the clock at the right.
    QHBoxLayout *footer();
    // The operator logged in and the time now into the footer.
    void showOperatorAndTime();
    // The reader picker below the number field; a chosen number goes into it
    // and is checked.
    void pickReader(QLineEdit *number, const std::function<void()> &check);
    // Runs a commit: a refusal (after refused) or a database error is shown
    // and nothing changes; success shows its message and answers true.
    bool runCommit(const std::function<void()> &write, const QString &success,
                   const std::function<void(const circulation::DeskRefusal &)> &refused = {});
    // The same, with the success message made by the write (what it found
    // to tell goes into the one message box).
    bool runCommitTelling(const std::function<QString()> &write,
                          const std::function<void(const circulation::DeskRefusal &)> &refused = {});

    void hideEvent(QHideEvent *event) override;
};
