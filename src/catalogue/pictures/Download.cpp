/*
 * Parses the address strictly, so malformed text is not repaired, and reduces every outcome to a
 * bool.
 */
#include "catalogue/pictures/Download.h"

namespace catalogue {

bool DownloadUrlToFile(const QString &url, const QString &fileName, const platform::DownloadLimits &limits)
{
    return platform::downloadUrlToFile(QUrl(url, QUrl::StrictMode), fileName, limits)
        == platform::DownloadResult::Ok;
}

} // namespace catalogue
