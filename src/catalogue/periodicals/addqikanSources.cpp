// What the outside sources put into the periodical dialog.
#include "catalogue/periodicals/addqikanDlg.h"

void TfrmAddqikan::applyValues(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setValue(it.key(), it.value());
}
