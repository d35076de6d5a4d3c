#include "reports/RegisterReports.h"

namespace reports {

void registerAll()
{
}

} // namespace reports
