/*
 * Cancelling clears Picked before closing, so callers take no value.
 */
#include "catalogue/pickers/PickerDialog.h"

namespace catalogue {

void PickerDialog::SpeedButton3Click()
{
    Picked = false;
    close();
}

} // namespace catalogue
