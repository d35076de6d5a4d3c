#include "reports/RegisterReports.h"

#include "reports/QueryCommands.h"
#include "reports/RegisterStats.h"
#include "reports/LabelRegistration.h"

namespace reports {

void registerAll()
{
    registerQueryWindows();
    registerStatistics();
    registerLabelWindows();
}

} // namespace reports
