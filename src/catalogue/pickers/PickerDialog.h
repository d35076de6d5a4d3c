#pragma once

#include <QDialog>

namespace catalogue {

// What the item pickers have alike: FormShow at every showing, and Picked,
// which the cancel button (SpeedButton3) clears as it closes the picker.
class PickerDialog : public QDialog
{
    Q_OBJECT
public:
    bool Picked = false;

public slots:
    virtual void FormShow() = 0;
    void SpeedButton3Click();

protected:
    using QDialog::QDialog;
    void showEvent(QShowEvent *event) override;
};

} // namespace catalogue
