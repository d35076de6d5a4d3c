// The HTTP download over Qt Network, a module of its own (platform/Module.h).
#include "platform/UrlDownload.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace platform {

namespace {
bool allowedScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}
} // namespace

DownloadResult downloadUrlToFile(const QUrl &url, const QString &fileName, const DownloadLimits &limits)
{
    if (!url.isValid() || !allowedScheme(url))
        return DownloadResult::BadUrl;

    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return DownloadResult::WriteError;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Never follow a redirect from https down to http, nor off the web schemes.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setTransferTimeout(limits.timeoutMs);

    QNetworkReply *reply = manager.get(request);
    DownloadResult result = DownloadResult::Ok;
    qint64 received = 0;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);

    auto fail = [&](DownloadResult why) {
        if (result == DownloadResult::Ok)
            result = why;
        reply->abort();
    };
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { fail(DownloadResult::Timeout); });
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &target) {
        if (!allowedScheme(target))
            fail(DownloadResult::BadUrl);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes)
            fail(DownloadResult::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (result != DownloadResult::Ok)
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > limits.maxBytes) {
            fail(DownloadResult::TooLarge);
            return;
        }
        if (out.write(chunk) != chunk.size())
            fail(DownloadResult::WriteError);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    deadline.start(limits.timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    if (result == DownloadResult::Ok) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (received > limits.maxBytes)
            result = DownloadResult::TooLarge;
        else if (out.write(rest) != rest.size())
            result = DownloadResult::WriteError;
    }
    if (result == DownloadResult::Ok && reply->error() != QNetworkReply::NoError) {
        result = reply->error() == QNetworkReply::OperationCanceledError
                || reply->error() == QNetworkReply::TimeoutError
            ? DownloadResult::Timeout
            : DownloadResult::NetworkError;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300)
            result = DownloadResult::HttpError;
        // Qt refuses a less safe or foreign-scheme redirect itself, before
        // redirected() is sent: the reply ends in an error on the 3xx.
        if (reply->error() == QNetworkReply::InsecureRedirectError || (status >= 300 && status < 400))
            result = DownloadResult::BadUrl;
    }
    if (result == DownloadResult::Ok) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300)
            result = DownloadResult::HttpError;
        // A redirect still standing at the end is one that was not followed.
        if (status >= 300 && status < 400)
            result = DownloadResult::BadUrl;
    }
    reply->deleteLater();
    if (result != DownloadResult::Ok) {
        out.cancelWriting();
        return result;
    }
    // Qt 6.4's commit() does not see a failed buffered write (a full disk)
    // and would put the short file in place: the flush must succeed first.
    if (!out.flush()) {
        out.cancelWriting();
        return DownloadResult::WriteError;
    }
    return out.commit() ? DownloadResult::Ok : DownloadResult::WriteError;
}

} // namespace platform

extern "C" Q_DECL_EXPORT platform::DownloadResult tsg_downloadUrlToFile(const QUrl &url, const QString &fileName,
                                                                       const platform::DownloadLimits &limits)
{
    return platform::downloadUrlToFile(url, fileName, limits);
}
