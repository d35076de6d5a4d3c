/*
 * Hands the download to the "download" module, loaded on first use.
 */
#include "platform/UrlDownload.h"

#include "platform/Module.h"

#include <QDebug>

namespace platform {

DownloadResult downloadUrlToFile(const QUrl &url, const QString &fileName, const DownloadLimits &limits)
{
    using Download = DownloadResult(const QUrl &, const QString &, const DownloadLimits &);
    QString error;
    auto *download = moduleFunction<Download>(QStringLiteral("download"), "tsg_downloadUrlToFile", &error);
    // The result type has no value for a missing module, so callers see NetworkError and the
    // reason goes to the log.
    if (!download) {
        qWarning().noquote() << error;
        return DownloadResult::NetworkError;
    }
    return download(url, fileName, limits);
}

} // namespace platform
