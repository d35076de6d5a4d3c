#include "reports/RegisterReports.h"

#include "reports/QueryCommands.h"
#include "reports/RegisterStats.h"

namespace reports {

void registerAll()
{
    registerQueryWindows();
    registerStatistics();
}

} // namespace reports
