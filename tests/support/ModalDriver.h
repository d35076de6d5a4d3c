#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "Waits.h"

#include <functional>

// Acts on the next modal dialog once exec() has shown it, so a test drives a
// modal window without hanging: the action runs when a dialog of type T is
// the active modal widget; after `timeoutMs` every modal dialog is rejected
// and the action never runs. A check that fails inside the action closes the
// dialog.
namespace ModalDriver {

template <class T> void onNext(std::function<void(T *)> action, int timeoutMs = Waits::kLimitMs)
{
    auto *timer = new QTimer;
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, started, action, timeoutMs] {
        *started += 10;
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
            // A failed check returns from the action early: the dialog is
            // closed so that the test reports instead of waiting in exec().
            if (QTest::currentTestFailed() && dialog->isVisible())
                static_cast<QDialog *>(dialog)->reject();
            return;
        }
        if (*started >= timeoutMs) {
            timer->stop();
            timer->deleteLater();
            for (int i = 0; i < 10; ++i) {
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    d->reject();
            }
        }
    });
    timer->start(10);
}

} // namespace ModalDriver
