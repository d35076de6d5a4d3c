#include "catalogue/pickers/PickerDialog.h"

namespace catalogue {

void PickerDialog::SpeedButton3Click()
{
    Picked = false;
    close();
}

void PickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

} // namespace catalogue
