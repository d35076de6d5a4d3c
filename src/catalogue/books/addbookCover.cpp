// The book dialog's cover commands: the web fetch by ISBN with the image
// search behind it, a picture file, removing and enlarging, the camera, and
// the second-catalogue look-up.
#include "catalogue/books/addbookDlg.h"
#include "catalogue/pictures/daochu1Dlg.h"
#include "catalogue/pictures/fra_dbimg.h"
#include "catalogue/pictures/showpicDlg.h"
#include "catalogue/pictures/zhaoxiangDlg.h"
#include "core/FormHelpers.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/TfrmDaoChu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace catalogue;

// Gets a cover picture for the book being edited and puts it in the preview, the 图片 field and the
// record's bookimage bytes. A web fetch starts from LastIsbn in Button1Click. The signals of
// fra_dbimg1 then lead to Button2Click on success, or to the image search in Button5Click and
// Button7Click when nothing is found, which ends in Button2Click too. The file, remove and camera
// commands work on the record directly. Bytes are written only while the record is being edited,
// and buildCoverButtons must run before a fetch, because it makes fra_dbimg1 and the hidden
// address list.
TfrmAddBook::~TfrmAddBook() = default;

void TfrmAddBook::buildCoverButtons(QWidget *cover)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    SpeedButton2 = FormHelpers::toolButton(cover, "SpeedButton2", QStringLiteral("选择图片"));
    SpeedButton7 = FormHelpers::toolButton(cover, "SpeedButton7", QStringLiteral("取消图片"));
    SpeedButton14 = FormHelpers::toolButton(cover, "SpeedButton14", QStringLiteral("放大图片"));
    SpeedButton19 = FormHelpers::toolButton(cover, "SpeedButton19", QStringLiteral("视频拍照"));
    for (QToolButton *b : { SpeedButton2, SpeedButton7, SpeedButton14, SpeedButton19 })
        buttons->addWidget(b);
    // The buttons join the box's own layout, so cover must already have a QVBoxLayout. With
    // another kind or none the cast gives null and the buttons stay outside the layout.
    if (auto *l = qobject_cast<QVBoxLayout *>(cover->layout()))
        l->addLayout(buttons);
    Image1->setToolTip(QStringLiteral("放大封面图片"));
    Image1->installEventFilter(this);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton2Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton7Click);
    connect(SpeedButton14, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton14Click);
    connect(SpeedButton19, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton19Click);

    fra_dbimg1 = new Tfra_dbimg(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({ QStringLiteral("地址") });
    ListView1->hide();
    // The window has no parent and is held by m_coverWait, so resetting that pointer is what takes
    // it down. repaint draws the text at once instead of leaving it to the event loop.
    connect(fra_dbimg1, &Tfra_dbimg::OnDownProcess, this, [this] {
        auto *wait = new TfrmDaochu1;
        wait->Label1->setText(QStringLiteral("系统正在搜索封面图片,请稍后......"));
        wait->show();
        wait->repaint();
        m_coverWait.reset(wait);
    });
    connect(fra_dbimg1, &Tfra_dbimg::OnDownComplete, this, [this] { m_coverWait.reset(); });
    connect(fra_dbimg1, &Tfra_dbimg::OnDownSuccess, this, &TfrmAddBook::Button2Click);
    // The wait window goes first, because the image search may put up a warning box of its own.
    connect(fra_dbimg1, &Tfra_dbimg::OnNotFound, this, [this] {
        m_coverWait.reset();
        Button5Click();
    });
    connect(fra_dbimg1, &Tfra_dbimg::OnDownFailed, this, &TfrmAddBook::coverDownloadFailed);
}

// Takes the wait window down before the message box opens, so the two are not on screen together.
// The image search calls this as well, when no wait window may be left; the reset then does
// nothing.
void TfrmAddBook::coverDownloadFailed(const QString &, const QString &reason)
{
    m_coverWait.reset();
    Messages::instance().warning(QStringLiteral("封面图片下载失败：%1").arg(reason));
}

// Reads the settings again at each fetch, so a change takes effect without reopening the dialog. A
// missing key leaves the current value alone, while a key that is present but blank empties it; an
// empty imagesearch makes Button5Click return at once.
void TfrmAddBook::Button1Click()
{
    if (Tdm::exists() && Tdm::instance().settingsOpen()) {
        // The outside services are settings of the installation.
        IniFile &ini = Tdm::instance().settings();
        const QString section = QStringLiteral("cover");
        if (ini.hasKey(section, QStringLiteral("service")))
            fra_dbimg1->ServiceAddress = ini.readString(section, QStringLiteral("service")).trimmed();
        if (ini.hasKey(section, QStringLiteral("notice")))
            fra_dbimg1->NotCollectedNotice = ini.readString(section, QStringLiteral("notice")).trimmed();
        if (ini.hasKey(section, QStringLiteral("imagesearch")))
            ImageSearchAddress = ini.readString(section, QStringLiteral("imagesearch")).trimmed();
    }
    const QString isbn = Tfra_dbimg::fileIsbn(LastIsbn);
    if (isbn.isEmpty())
        return;
    // The folders and the ISBN have to be set before StartCoverDownload. Button2Click later looks
    // in bookpic/, the small-image folder, and not in bookpic/x/.
    fra_dbimg1->Path_big_img = Home::path(QStringLiteral("bookpic/x/"));
    fra_dbimg1->Path_small_img = Home::path(QStringLiteral("bookpic/"));
    fra_dbimg1->Isbns = QStringList { isbn };
    fra_dbimg1->StartCoverDownload();
}

// A typed number replaces LastIsbn, while a blank box keeps it, so the cover of the last ISBN can
// be fetched without typing it again.
void TfrmAddBook::SpeedButton15Click()
{
    if (!Edit2->text().trimmed().isEmpty())
        LastIsbn = Edit2->text().trimmed();
    if (!LastIsbn.isEmpty())
        Button1Click();
}

void TfrmAddBook::Button2Click()
{
    const QString name = Tfra_dbimg::fileIsbn(LastIsbn);
    if (name.isEmpty())
        return;
    QFile file(Home::path(QStringLiteral("bookpic/") + name + QStringLiteral(".jpg")));
    if (!file.exists())
        return;
    QByteArray bytes;
    QPixmap picture;
    // bytes keeps the file exactly as read, for the record, and picture is the decoded form for
    // the screen. A file that cannot be opened or decoded clears the preview but leaves the name
    // field and the record as they were.
    if (!file.open(QIODevice::ReadOnly) || !picture.loadFromData(bytes = file.readAll())) {
        Image1->clear();
        return;
    }
    Image1->setPixmap(picture);
    setValue(QStringLiteral("图片"), name + QStringLiteral(".jpg"));
    if (ItemRecord *r = record(); r && r->isEditing())
        r->setValue(QStringLiteral("bookimage"), bytes);
}

void TfrmAddBook::Button5Click()
{
    const QString name = Tfra_dbimg::fileIsbn(LastIsbn);
    if (ImageSearchAddress.isEmpty() || name.isEmpty())
        return;
    const QUrl searchPage(ImageSearchAddress);
    QString form;
    if (const QString failure = Tfra_dbimg::fetchPage(searchPage, fra_dbimg1->Limits, &form);
        !failure.isEmpty()) {
        coverDownloadFailed(LastIsbn, failure);
        return;
    }
    // The page's first form, submitted with "word" set to the ISBN.
    static const QRegularExpression formTag(QStringLiteral("<form\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression action(QStringLiteral("action\\s*=\\s*[\"']?([^\"'\\s>]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch tag = formTag.match(form);
    // Starts as the search page itself, which is what gets queried when the page has no form or
    // the form's action is empty. A relative action is resolved against that page: "/find" keeps
    // the host and replaces the path.
    QUrl target = searchPage;
    if (tag.hasMatch()) {
        const QRegularExpressionMatch a = action.match(tag.captured(0));
        if (a.hasMatch() && !a.captured(1).isEmpty())
            target = searchPage.resolved(QUrl(a.captured(1)));
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("word"), name);
    // Replaces any query the action carried, so word is the only parameter sent.
    target.setQuery(query);
    QString result;
    if (const QString failure = Tfra_dbimg::fetchPage(target, fra_dbimg1->Limits, &result);
        !failure.isEmpty()) {
        coverDownloadFailed(LastIsbn, failure);
        return;
    }
    Button7Click(result, target);
}

void TfrmAddBook::Button7Click(const QString &pageText, const QUrl &page)
{
    ListView1->clear();
    static const QRegularExpression img(
        QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = img.globalMatch(pageText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // One of the three groups holds the address, depending on the quoting: src="a.jpg" fills
        // group 1, src='a.jpg' group 2 and src=a.jpg group 3.
        const QString src = !m.captured(1).isEmpty() ? m.captured(1)
            : !m.captured(2).isEmpty()               ? m.captured(2)
                                                     : m.captured(3);
        auto *item = new QTreeWidgetItem(ListView1);
        item->setText(0, src);
    }
    // The second image is used, and only from a page with at least three: two addresses end the
    // search silently, three lead to the item at index 1.
    if (ListView1->topLevelItemCount() <= 2)
        return;
    const QString name = Tfra_dbimg::fileIsbn(LastIsbn);
    const QUrl second = page.resolved(QUrl(ListView1->topLevelItem(1)->text(0)));
    // Saved under the name Button2Click reads, which then shows and stores it like a fetched
    // cover. Button5Click has already returned if the name is empty.
    const QString failure = Tfra_dbimg::downloadImage(
        second, Home::path(QStringLiteral("bookpic/") + name + QStringLiteral(".jpg")), fra_dbimg1->Limits);
    if (!failure.isEmpty()) {
        coverDownloadFailed(LastIsbn, failure);
        return;
    }
    Button2Click();
}

void TfrmAddBook::SpeedButton2Click()
{
    const QString file = Messages::instance().openFileName(
        QStringLiteral("选择图片"), Home::path(QStringLiteral("bookpic")),
        QStringLiteral("Pictures (*.jpg *.jpeg *.bmp *.png *.gif);;All (*)"));
    if (file.isEmpty())
        return;
    ItemRecord *r = record();
    QFile f(file);
    QByteArray bytes;
    QPixmap picture;
    // Nothing is shown or stored until the record can be edited and the file decodes, so a failure
    // here leaves the preview, name and bytes unchanged. r is tested first because the later tests
    // depend on it.
    if (!r || !r->isEditing() || !f.open(QIODevice::ReadOnly) || !picture.loadFromData(bytes = f.readAll())) {
        Messages::instance().warning(QStringLiteral("照片格式不对！"));
        return;
    }
    Image1->setPixmap(picture);
    setValue(QStringLiteral("图片"), Home::safeBaseName(QFileInfo(file).fileName()));
    r->setValue(QStringLiteral("bookimage"), bytes); // in its own format
}

void TfrmAddBook::SpeedButton7Click()
{
    ItemRecord *r = record();
    if (!r || !r->isEditing() || r->value(QStringLiteral("bookimage")).isNull())
        return;
    // A null value of byte-array type, not an empty array, so that the isNull tests here and in
    // SpeedButton14Click see the picture as gone. The file on disk is not touched.
    r->setValue(QStringLiteral("bookimage"), QVariant(QMetaType(QMetaType::QByteArray)));
    Image1->clear();
    setValue(QStringLiteral("图片"), QString());
}

// Shows the bytes stored in the record, not the scaled or displayed preview, and needs no edit
// state because it changes nothing.
void TfrmAddBook::SpeedButton14Click()
{
    const ItemRecord *r = record();
    if (!r || r->value(QStringLiteral("bookimage")).isNull())
        return;
    auto *show = WindowRegistry::instance().get<TfrmShowPic>(QStringLiteral("frmShowPic"));
    if (show && show->setPictureData(r->value(QStringLiteral("bookimage")).toByteArray()))
        show->exec();
}

void TfrmAddBook::SpeedButton19Click()
{
    TfrmZhaoxiang::showForField(
        TfrmZhaoxiang::Save::Book, DBEdit1, QStringLiteral("请先输入书籍编号！"),
        [this](const QString &jpgFile, const QByteArray &jpeg) {
            // The record is looked up again when the photo arrives, since it may have left edit
            // state after the camera was opened; the photo is then dropped.
            ItemRecord *r = record();
            if (!r || !r->isEditing())
                return;
            r->setValue(QStringLiteral("bookimage"), jpeg);
            setValue(QStringLiteral("图片"), QFileInfo(jpgFile).fileName());
            QPixmap picture;
            if (picture.loadFromData(jpeg))
                Image1->setPixmap(picture);
        },
        this);
}

void TfrmAddBook::done(int result)
{
    closeCamera(); // the camera window goes with the dialog
    QDialog::done(result);
}

// Hides a camera window that is already registered and visible; qobject_cast passes a null
// through, so no window means nothing to do.
void TfrmAddBook::closeCamera()
{
    if (auto *camera
        = qobject_cast<TfrmZhaoxiang *>(WindowRegistry::instance().existing(QStringLiteral("frmZhaoxiang")));
        camera && camera->isVisible())
        camera->hide();
}

void TfrmAddBook::Button4Click()
{
    if (auto *w = WindowRegistry::instance().get<QDialog>(QStringLiteral("frmFindMorvBook")))
        w->exec();
}
