#include "reports/RegisterReports.h"

#include "reports/labels/LabelRegistration.h"
#include "reports/queries/QueryCommands.h"
#include "reports/statistics/RegisterStats.h"
#include "reports/queries/yinxiangFindDlg.h"

namespace reports {

void registerAll()
{
    registerQueryWindows();
    registerStatistics();
    registerLabelWindows();
    // The audio-visual loan and return queries.
    registerAudioVisualQueries();
}

} // namespace reports
