#pragma once

#include "platform/UrlDownload.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

// Fetches book covers from the web book service: for each ISBN of Isbns the
// page base + "/isbn/" + i + "/" is read, the cover link found in it, and the
// picture and its large form are stored as i + ".jpg" under Path_small_img
// and Path_big_img. Only http and https; every transfer has a size cap and a
// time-out; a picture is kept only when its bytes decode as an image, and is
// written through a temporary file. Runs on the main thread, one page at a
// time; the events come in the order of the run.
class Tfra_dbimg : public QWidget
{
    Q_OBJECT
public:
    explicit Tfra_dbimg(QWidget *parent = nullptr);

    QStringList Isbns;
    QString Path_small_img;
    QString Path_big_img;
    // The service's base address and its notice for a book it has not collected.
    QString ServiceAddress;
    QString NotCollectedNotice;
    platform::DownloadLimits Limits;
    int IsbnIndex = 0;

    void StartCoverDownload();

    // An ISBN as it may name a file: ASCII letters, digits and "-" only.
    static QString fileIsbn(const QString &isbn);
    // The cover link of a page, or empty: the first line from the eleventh on
    // that starts "<div id=mainpic" (case and quoting aside) decides.
    static QString coverLink(const QString &pageText);
    // Whether the page says the ISBN is unknown or not collected.
    bool isNotCollected(const QString &pageText) const;

    // Downloads an http(s) address into a file; kept only when the bytes are a
    // picture. Empty on success, else the reason.
    static QString downloadImage(const QUrl &url, const QString &fileName,
                                 const platform::DownloadLimits &limits);
    // Reads an http(s) page as text (UTF-8, or GBK when the page says so);
    // empty reason on success.
    static QString fetchPage(const QUrl &url, const platform::DownloadLimits &limits, QString *text);
    static QString reasonText(platform::DownloadResult result);

signals:
    void OnDownProcess(int posisbn);
    void OnDownSuccess();
    void OnNotFound(const QString &isbn);
    // A page or picture that could not be fetched; nothing was stored for it.
    void OnDownFailed(const QString &isbn, const QString &reason);
    void OnDownComplete();

private:
    void fetchCurrent();
};
