/*
 * Walks through Isbns one after another, reading each book's page, finding the cover link and
 * storing a small and a big picture. StartCoverDownload drives the loop and fetchCurrent handles
 * the entry at IsbnIndex, reporting through signals as it goes. The helpers return an empty string
 * for success and a displayable reason otherwise. The widget itself is a hidden single pixel; its
 * properties must be filled in before the start.
 */
#include "catalogue/pictures/fra_dbimg.h"

#include "core/FileWrite.h"
#include "core/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

Tfra_dbimg::Tfra_dbimg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fra_dbimg1"));
    setFixedSize(1, 1);
    hide();
}

// Compares against ASCII ranges because QChar's own letter and digit tests also accept other
// scripts. "978-7/../X" becomes "978-7X", so no separator or dot reaches a path or the page
// address.
QString Tfra_dbimg::fileIsbn(const QString &isbn)
{
    QString out;
    for (const QChar c : isbn) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-'))
            out.append(c);
    }
    return out;
}

QString Tfra_dbimg::reasonText(platform::DownloadResult result)
{
    switch (result) {
    case platform::DownloadResult::Ok:
        return {};
    case platform::DownloadResult::BadUrl:
        return QStringLiteral("地址无效或被转向到不允许的地址");
    case platform::DownloadResult::NetworkError:
        return QStringLiteral("网络错误");
    case platform::DownloadResult::HttpError:
        return QStringLiteral("服务器返回错误");
    case platform::DownloadResult::Timeout:
        return QStringLiteral("下载超时");
    case platform::DownloadResult::TooLarge:
        return QStringLiteral("文件太大");
    case platform::DownloadResult::WriteError:
        return QStringLiteral("文件无法写入");
    }
    // Reached only by a value the switch does not name.
    return QStringLiteral("下载失败");
}

QString Tfra_dbimg::fetchPage(const QUrl &url, const platform::DownloadLimits &limits, QString *text)
{
    // The download writes to a file, so the page passes through a temporary directory that is
    // removed on return.
    QTemporaryDir dir;
    if (!dir.isValid())
        return reasonText(platform::DownloadResult::WriteError);
    const QString file = dir.filePath(QStringLiteral("page"));
    const platform::DownloadResult r = platform::downloadUrlToFile(url, file, limits);
    if (r != platform::DownloadResult::Ok)
        return reasonText(r);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return reasonText(platform::DownloadResult::WriteError);
    const QByteArray bytes = f.readAll();
    // The encoding must be known before decoding, so the search runs over the first 4096 bytes as
    // Latin-1, where every byte maps to one character. A declaration further down is not seen, and
    // the page is then read as UTF-8.
    static const QRegularExpression gbk(QStringLiteral("charset\\s*=\\s*[\"']?(gbk|gb2312|gb18030)"),
                                        QRegularExpression::CaseInsensitiveOption);
    *text = gbk.match(QString::fromLatin1(bytes.left(4096))).hasMatch() ? Gbk::decode(bytes)
                                                                        : QString::fromUtf8(bytes);
    return {};
}

QString Tfra_dbimg::downloadImage(const QUrl &url, const QString &fileName,
                                  const platform::DownloadLimits &limits)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return reasonText(platform::DownloadResult::WriteError);
    const QString part = dir.filePath(QStringLiteral("picture"));
    const platform::DownloadResult r = platform::downloadUrlToFile(url, part, limits);
    if (r != platform::DownloadResult::Ok)
        return reasonText(r);
    QFile in(part);
    if (!in.open(QIODevice::ReadOnly))
        return reasonText(platform::DownloadResult::WriteError);
    const QByteArray bytes = in.readAll();
    // Tested before the target is touched, so an error page sent in place of a picture cannot
    // overwrite an existing cover. The received bytes are stored as they are, not encoded again.
    if (QImage::fromData(bytes).isNull())
        return QStringLiteral("不是图片");
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QString error;
    if (!FileWrite::replace(fileName, bytes, &error))
        return QStringLiteral("%1“%2”：%3")
            .arg(reasonText(platform::DownloadResult::WriteError), fileName, error);
    return {};
}

QString Tfra_dbimg::coverLink(const QString &pageText)
{
    const QStringList lines = pageText.split(QLatin1Char('\n'));
    // The scan starts at index 10, the eleventh line, so a page of ten lines or fewer has nothing
    // to look at.
    if (lines.size() <= 10)
        return {};
    static const QRegularExpression quotes(QStringLiteral("[\"']"));
    for (int i = 10; i < lines.size(); ++i) {
        QString head = lines.at(i).trimmed();
        // Quotes are removed only from this copy, so id="mainpic" and id=mainpic compare alike;
        // the href search below uses the untouched line, where quotes delimit the address.
        head.remove(quotes);
        if (!head.startsWith(QLatin1String("<div id=mainpic"), Qt::CaseInsensitive))
            continue;
        const QString &line = lines.at(i);
        // The stock picture means the book has no cover of its own, so it counts as no link.
        if (line.contains(QLatin1String("book-default-medium.gif"), Qt::CaseInsensitive))
            return {};
        static const QRegularExpression href(
            QStringLiteral("href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = href.match(line);
        if (!m.hasMatch())
            return {};
        // Each way of quoting has its own group and only one takes part in a match: href='/a.jpg'
        // fills group 2 and leaves 1 and 3 empty.
        for (int g = 1; g <= 3; ++g) {
            if (!m.captured(g).isEmpty())
                return m.captured(g).trimmed();
        }
        return {};
    }
    return {};
}

bool Tfra_dbimg::isNotCollected(const QString &pageText) const
{
    // The emptiness test matters because every string contains the empty string; without it an
    // unset notice would mark every page as not collected.
    return pageText.contains(QStringLiteral("您提供的ISBN号码不正确"))
        || (!NotCollectedNotice.isEmpty() && pageText.contains(NotCollectedNotice));
}

void Tfra_dbimg::StartCoverDownload()
{
    // With any of these unset the run ends at once and no signal is emitted, not even
    // OnDownComplete.
    if (Isbns.isEmpty() || Path_small_img.isEmpty() || Path_big_img.isEmpty())
        return;
    // The counter is a member because fetchCurrent reads it; after a full run it equals
    // Isbns.size(). A failed book does not stop the loop.
    for (IsbnIndex = 0; IsbnIndex < Isbns.size(); ++IsbnIndex)
        fetchCurrent();
    emit OnDownComplete();
}

void Tfra_dbimg::fetchCurrent()
{
    emit OnDownProcess(IsbnIndex);
    const QString isbn = Isbns.at(IsbnIndex);
    const QString name = fileIsbn(isbn);
    if (name.isEmpty() || ServiceAddress.isEmpty()) {
        emit OnNotFound(isbn);
        return;
    }
    // The trailing slash affects relative links: "c.jpg" on the page for 123 resolves to
    // /isbn/123/c.jpg rather than /isbn/c.jpg.
    const QUrl page(ServiceAddress + QStringLiteral("/isbn/") + name + QLatin1Char('/'));
    QString text;
    if (const QString failure = fetchPage(page, Limits, &text); !failure.isEmpty()) {
        emit OnDownFailed(isbn, failure);
        return;
    }
    const QString link = isNotCollected(text) ? QString() : coverLink(text);
    if (link.isEmpty()) {
        emit OnNotFound(isbn);
        return;
    }
    const QUrl small = page.resolved(QUrl(link));
    // A link holding "/lpic/s1.jpg" gives "/mpic/s1.jpg" for the big picture; without "lpic" both
    // downloads use the same address. The copy is needed because replace() changes its string in
    // place.
    const QUrl big = page.resolved(QUrl(QString(link).replace(QLatin1String("lpic"), QLatin1String("mpic"))));
    const QString smallFailure
        = downloadImage(small, QDir(Path_small_img).filePath(name + QStringLiteral(".jpg")), Limits);
    const QString bigFailure
        = downloadImage(big, QDir(Path_big_img).filePath(name + QStringLiteral(".jpg")), Limits);
    // The small picture decides success. If only the big one fails, OnDownFailed and then
    // OnDownSuccess are both emitted; if both fail, only the small one's reason is reported.
    if (!smallFailure.isEmpty() || !bigFailure.isEmpty())
        emit OnDownFailed(isbn, smallFailure.isEmpty() ? bigFailure : smallFailure);
    if (smallFailure.isEmpty())
        emit OnDownSuccess();
}
