#include "reports/RegisterReports.h"

#include "reports/QueryCommands.h"

namespace reports {

void registerAll()
{
    registerQueryWindows();
}

} // namespace reports
