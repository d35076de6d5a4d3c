/*
 * Gets a book's cover from the web, a file or the camera and puts it on the dialog's image label,
 * in the row's bookimage and as a file name in 图片. fetch() starts the fetcher and the rest follows
 * from its signals: success leads to takeFetched(), not found to searchImages(), which posts its
 * result page to takeSearchResult() and so back to takeFetched(). The steps share the last ISBN,
 * which names the file one step writes and the next reads, so it must not change in between. Bytes
 * enter the row only while it is being edited.
 */
#include "catalogue/books/BookCover.h"

#include "catalogue/items/ItemRecord.h"
#include "catalogue/items/NumberedItemDialog.h"
#include "catalogue/pictures/daochu1Dlg.h"
#include "catalogue/pictures/fra_dbimg.h"
#include "catalogue/pictures/showpicDlg.h"
#include "catalogue/pictures/zhaoxiangDlg.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrlQuery>

namespace catalogue {

BookCover::BookCover(NumberedItemDialog &dialog, const Fields &fields, QString &lastIsbn,
                     QString &imageSearch)
    : m_dialog(dialog), m_fields(fields), m_lastIsbn(lastIsbn), m_imageSearch(imageSearch)
{
    Tfra_dbimg *fetcher = m_fields.fetcher;
    // The dialog is the context object, so these connections end with it. repaint() draws the wait
    // window at once instead of on a later turn of the event loop; m_wait owns it, and the
    // complete, not-found and failed handlers close it.
    QObject::connect(fetcher, &Tfra_dbimg::OnDownProcess, &m_dialog, [this] {
        auto *wait = new TfrmDaochu1;
        wait->Label1->setText(QStringLiteral("系统正在搜索封面图片,请稍后......"));
        wait->show();
        wait->repaint();
        m_wait.reset(wait);
    });
    QObject::connect(fetcher, &Tfra_dbimg::OnDownComplete, &m_dialog, [this] { m_wait.reset(); });
    QObject::connect(fetcher, &Tfra_dbimg::OnDownSuccess, &m_dialog, [this] { takeFetched(); });
    QObject::connect(fetcher, &Tfra_dbimg::OnNotFound, &m_dialog, [this] {
        m_wait.reset();
        searchImages();
    });
    QObject::connect(fetcher, &Tfra_dbimg::OnDownFailed, &m_dialog,
                     [this](const QString &, const QString &reason) { downloadFailed(reason); });
}

BookCover::~BookCover() = default;

void BookCover::downloadFailed(const QString &reason)
{
    // Closed first, so the wait window is gone before the warning shows; a reset when there is
    // none does nothing.
    m_wait.reset();
    Messages::instance().warning(QStringLiteral("封面图片下载失败：%1").arg(reason));
}

void BookCover::fetch()
{
    Tfra_dbimg *fetcher = m_fields.fetcher;
    // Looked up again at each fetch. A setting that is not found leaves the value from before in
    // place.
    if (Tdm::exists() && Tdm::instance().settingsOpen()) {
        // The outside services are settings of the installation.
        const Settings &settings = Tdm::instance().settings();
        if (const auto v = settings.find(Settings::coverService))
            fetcher->ServiceAddress = v->trimmed();
        if (const auto v = settings.find(Settings::coverNotice))
            fetcher->NotCollectedNotice = v->trimmed();
        if (const auto v = settings.find(Settings::coverImageSearch))
            m_imageSearch = v->trimmed();
    }
    const QString isbn = Tfra_dbimg::fileIsbn(m_lastIsbn);
    if (isbn.isEmpty())
        return;
    fetcher->Path_big_img = Home::path(QStringLiteral("bookpic/x/"));
    fetcher->Path_small_img = Home::path(QStringLiteral("bookpic/"));
    fetcher->Isbns = QStringList { isbn };
    fetcher->StartCoverDownload();
}

void BookCover::fetchTyped()
{
    // An empty box keeps the ISBN of the last look-up, so that one is fetched again.
    if (!m_fields.isbn->text().trimmed().isEmpty())
        m_lastIsbn = m_fields.isbn->text().trimmed();
    if (!m_lastIsbn.isEmpty())
        fetch();
}

void BookCover::takeFetched()
{
    const QString name = Tfra_dbimg::fileIsbn(m_lastIsbn);
    if (name.isEmpty())
        return;
    // The same path that fetch() gives the fetcher as its small-picture folder and that
    // takeSearchResult() downloads to. A missing file leaves the dialog and the row as they were.
    QFile file(Home::path(QStringLiteral("bookpic/") + name + QStringLiteral(".jpg")));
    if (!file.exists())
        return;
    QByteArray bytes;
    QPixmap picture;
    // A file that does not open or decode clears the displayed image but leaves 图片 and bookimage
    // alone.
    if (!file.open(QIODevice::ReadOnly) || !picture.loadFromData(bytes = file.readAll())) {
        m_dialog.Image1->clear();
        return;
    }
    m_dialog.Image1->setPixmap(picture);
    m_dialog.applyValues({ { QStringLiteral("图片"), name + QStringLiteral(".jpg") } });
    // The picture is displayed in any case; its bytes are stored only when a row is in the insert
    // or edit state.
    if (auto *r = m_dialog.record(); r && r->isEditing())
        r->setValue(QStringLiteral("bookimage"), bytes);
}

void BookCover::searchImages()
{
    const QString name = Tfra_dbimg::fileIsbn(m_lastIsbn);
    if (m_imageSearch.isEmpty() || name.isEmpty())
        return;
    const QUrl searchPage(m_imageSearch);
    QString form;
    if (const QString failure = Tfra_dbimg::fetchPage(searchPage, m_fields.fetcher->Limits, &form);
        !failure.isEmpty()) {
        downloadFailed(failure);
        return;
    }
    // The page's first form, submitted with "word" set to the ISBN.
    static const QRegularExpression formTag(QStringLiteral("<form\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression action(QStringLiteral("action\\s*=\\s*[\"']?([^\"'\\s>]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch tag = formTag.match(form);
    // The search page itself stays the target when it has no form or the form has no action. An
    // action "/s" is resolved against the page's address, so relative and absolute actions both
    // work.
    QUrl target = searchPage;
    if (tag.hasMatch()) {
        const QRegularExpressionMatch a = action.match(tag.captured(0));
        if (a.hasMatch() && !a.captured(1).isEmpty())
            target = searchPage.resolved(QUrl(a.captured(1)));
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("word"), name);
    // Replaces any query the action carried, so "word" is the only parameter sent.
    target.setQuery(query);
    QString result;
    if (const QString failure = Tfra_dbimg::fetchPage(target, m_fields.fetcher->Limits, &result);
        !failure.isEmpty()) {
        downloadFailed(failure);
        return;
    }
    takeSearchResult(result, target);
}

void BookCover::takeSearchResult(const QString &pageText, const QUrl &page)
{
    QTreeWidget *pictures = m_fields.pictures;
    pictures->clear();
    static const QRegularExpression img(
        QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = img.globalMatch(pageText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Just one of the three groups takes part in a match: double-quoted, single-quoted or
        // bare. The others come back empty, so the first non-empty one is the source.
        const QString src = !m.captured(1).isEmpty() ? m.captured(1)
            : !m.captured(2).isEmpty()               ? m.captured(2)
                                                     : m.captured(3);
        // Constructing the item with the tree as parent appends it as a top-level row and hands
        // over ownership.
        auto *item = new QTreeWidgetItem(pictures);
        item->setText(0, src);
    }
    // At least three pictures are needed: with two the search ends here without a message, with
    // three the second one, index 1, becomes the cover.
    if (pictures->topLevelItemCount() <= 2)
        return;
    const QString name = Tfra_dbimg::fileIsbn(m_lastIsbn);
    // Resolved against the result page and not the search page, since relative sources refer to
    // the page they stand in.
    const QUrl second = page.resolved(QUrl(pictures->topLevelItem(1)->text(0)));
    const QString failure = Tfra_dbimg::downloadImage(
        second, Home::path(QStringLiteral("bookpic/") + name + QStringLiteral(".jpg")),
        m_fields.fetcher->Limits);
    if (!failure.isEmpty()) {
        downloadFailed(failure);
        return;
    }
    takeFetched();
}

void BookCover::chooseFile()
{
    const QString file = Messages::instance().openFileName(
        QStringLiteral("选择图片"), Home::path(QStringLiteral("bookpic")),
        QStringLiteral("Pictures (*.jpg *.jpeg *.bmp *.png *.gif);;All (*)"));
    if (file.isEmpty())
        return;
    auto *r = m_dialog.record();
    QFile f(file);
    QByteArray bytes;
    QPixmap picture;
    // The tests run in this order so that the file is read only once a row can take it and the
    // file is open. The label, 图片 and the row are changed only after all of them pass.
    if (!r || !r->isEditing() || !f.open(QIODevice::ReadOnly) || !picture.loadFromData(bytes = f.readAll())) {
        Messages::instance().warning(QStringLiteral("照片格式不对！"));
        return;
    }
    m_dialog.Image1->setPixmap(picture);
    m_dialog.applyValues({ { QStringLiteral("图片"), Home::safeBaseName(QFileInfo(file).fileName()) } });
    r->setValue(QStringLiteral("bookimage"), bytes); // in its own format
}

void BookCover::remove()
{
    auto *r = m_dialog.record();
    if (!r || !r->isEditing() || r->value(QStringLiteral("bookimage")).isNull())
        return;
    // A null that still has the byte-array type. The isNull() tests here and in enlarge() take it
    // as no picture.
    r->setValue(QStringLiteral("bookimage"), QVariant(QMetaType(QMetaType::QByteArray)));
    m_dialog.Image1->clear();
    m_dialog.applyValues({ { QStringLiteral("图片"), QString() } });
}

void BookCover::enlarge()
{
    const auto *r = m_dialog.record();
    if (!r || r->value(QStringLiteral("bookimage")).isNull())
        return;
    // Shows the bytes stored in the row, not the label's pixmap, and opens the window only if it
    // accepted them.
    auto *show = WindowRegistry::instance().get<TfrmShowPic>(QStringLiteral("frmShowPic"));
    if (show && show->setPictureData(r->value(QStringLiteral("bookimage")).toByteArray()))
        show->exec();
}

void BookCover::takePhoto()
{
    TfrmZhaoxiang::showForField(
        TfrmZhaoxiang::Save::Book, m_dialog.DBEdit1, QStringLiteral("请先输入书籍编号！"),
        [this](const QString &jpgFile, const QByteArray &jpeg) {
            // The record is asked for when the photo arrives, not when the camera opens, because
            // the row may have been stored or left by then; in that case the photo is not put into
            // the dialog.
            auto *r = m_dialog.record();
            if (!r || !r->isEditing())
                return;
            r->setValue(QStringLiteral("bookimage"), jpeg);
            m_dialog.applyValues({ { QStringLiteral("图片"), QFileInfo(jpgFile).fileName() } });
            QPixmap picture;
            if (picture.loadFromData(jpeg))
                m_dialog.Image1->setPixmap(picture);
        },
        &m_dialog);
}

void BookCover::closeCamera()
{
    // Uses existing() and not get(), since there is nothing to hide if the camera was never
    // opened. The cast gives null for a null pointer as well as for another type, so one test
    // covers both.
    if (auto *camera
        = qobject_cast<TfrmZhaoxiang *>(WindowRegistry::instance().existing(QStringLiteral("frmZhaoxiang")));
        camera && camera->isVisible())
        camera->hide();
}

} // namespace catalogue
