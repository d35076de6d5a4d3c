#include "reports/RegisterReports.h"

#include "reports/LabelRegistration.h"
#include "reports/QueryCommands.h"
#include "reports/RegisterStats.h"
#include "reports/yinxiangFindDlg.h"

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
