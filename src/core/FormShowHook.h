#pragma once

#include <QShowEvent>

// The base of every window with a FormShow: the window's own showing runs
// it, each time the program shows the window. A show the window system
// sends (a window restored from minimised, a parent's restore showing its
// children again) is no new showing and runs nothing, so that a restore
// keeps what the operator typed.
template <typename Base> class FormShowHook : public Base
{
public:
    using Base::Base;

    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        Base::showEvent(event);
        if (!event->spontaneous())
            FormShow();
    }
};
