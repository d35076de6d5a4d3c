#include "reports/RegisterReports.h"

#include "reports/RegisterStats.h"

namespace reports {

void registerAll()
{
    registerStatistics();
}

} // namespace reports
