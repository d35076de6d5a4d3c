#pragma once

#include "platform/UrlDownload.h"

#include <QString>

namespace catalogue {

// Downloads an http or https address into a file; true when the whole body
// arrived within the limits (time-out, size cap) and was written. Every
// failure is false and shows nothing. The caller names the file inside the
// home folder (a name from data goes through Home::safeBaseName first).
bool DownloadUrlToFile(const QString &url, const QString &fileName,
                       const platform::DownloadLimits &limits = {});

} // namespace catalogue
