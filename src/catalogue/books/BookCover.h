#pragma once

#include <QString>
#include <QUrl>

#include <memory>

class QLineEdit;
class QTreeWidget;
class QWidget;
class Tfra_dbimg;

namespace catalogue {

class NumberedItemDialog;

// The book dialog's cover: fetched from the web by ISBN with the image
// search behind it, taken from a picture file or the camera, removed and
// enlarged. The picture goes into the row's bookimage, its file name into
// 图片.
class BookCover
{
public:
    struct Fields
    {
        QLineEdit *isbn = nullptr; // Edit2, the ISBN box
        Tfra_dbimg *fetcher = nullptr; // fra_dbimg1
        QTreeWidget *pictures = nullptr; // ListView1, the image search's pictures
    };

    // lastIsbn: the dialog's ISBN of the last look-up, which names the files;
    // imageSearch: its image search's address, read from the settings here.
    BookCover(NumberedItemDialog &dialog, const Fields &fields, QString &lastIsbn, QString &imageSearch);
    ~BookCover();

    void fetch(); // the web fetch for the last ISBN
    void fetchTyped(); // the same for the ISBN box's text
    void takeFetched(); // the fetched file into the row
    void searchImages(); // the image search, when the fetch found nothing
    void takeSearchResult(const QString &pageText, const QUrl &page);
    void chooseFile();
    void remove();
    void enlarge();
    void takePhoto();
    // The camera window goes with the dialog.
    void closeCamera();

private:
    void downloadFailed(const QString &reason);

    NumberedItemDialog &m_dialog;
    Fields m_fields;
    QString &m_lastIsbn;
    QString &m_imageSearch;
    std::unique_ptr<QWidget> m_wait;
};

} // namespace catalogue
