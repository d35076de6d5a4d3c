#pragma once

#include <QString>
#include <QUrl>

// Fetches one http or https address into a file, in place of the system's
// URL-download service. Waits in a local event loop (GUI thread or any
// thread with an event loop).
namespace platform {

struct DownloadLimits
{
    int timeoutMs = 20000; // the whole transfer, redirects included
    qint64 maxBytes = 20 * 1024 * 1024; // larger bodies are refused
    int maxRedirects = 5;
};

enum class DownloadResult { Ok, BadUrl, NetworkError, HttpError, Timeout, TooLarge, WriteError };

// The file is written whole or not at all: an old file of that name stays as
// it was when the download fails.
DownloadResult downloadUrlToFile(const QUrl &url, const QString &fileName, const DownloadLimits &limits = {});

} // namespace platform
