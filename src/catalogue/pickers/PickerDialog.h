#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

namespace catalogue {

// What the item pickers have alike: FormShow at every showing, and Picked,
// which the cancel button (SpeedButton3) clears as it closes the picker.
class PickerDialog : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    bool Picked = false;

public slots:
    void FormShow() override = 0;
    void SpeedButton3Click();

protected:
    using FormShowHook::FormShowHook;
};

} // namespace catalogue
