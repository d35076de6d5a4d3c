#include "reports/RegisterReports.h"

#include "reports/RegisterStats.h"
#include "reports/LabelRegistration.h"

namespace reports {

void registerAll()
{
    registerStatistics();
    registerLabelWindows();
}

} // namespace reports
