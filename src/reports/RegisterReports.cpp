#include "reports/RegisterReports.h"

#include "reports/LabelRegistration.h"

namespace reports {

void registerAll()
{
    registerLabelWindows();
}

} // namespace reports
