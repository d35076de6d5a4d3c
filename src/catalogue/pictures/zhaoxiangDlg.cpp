/*
 * Runs the camera window: it starts and stops one video capture and saves its current frame,
 * either as a free bitmap or as a picture of a reader, book or periodical. showFor selects the
 * visible save button and stores an Item, whose callbacks supply the number and receive the
 * finished JPEG. Saving needs a capture in m_capture, so it does nothing before SpeedButton1Click
 * has succeeded or after SpeedButton2Click.
 */
#include "catalogue/pictures/zhaoxiangDlg.h"

#include "core/FileWrite.h"
#include "core/FormHelpers.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/WindowRegistry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An item number as a file name: separators and characters no file name can
// hold become "_", so "A/1" and "1" stay apart and nothing leaves bookpic/.
QString stillName(const QString &itemNo)
{
    QString out;
    for (const QChar c : itemNo) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out.append(QLatin1Char('_'));
        else
            out.append(c);
    }
    // Blanks go first so that dots behind them are found. A number such as ".." ends up empty,
    // which saveItem has to check.
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out;
}

// Encoded in memory, then written whole: a full disk leaves no half picture.
// false with the message to show.
bool savePicture(const QImage &image, const char *format, int quality, const QString &file, QByteArray *bytes,
                 QString *message)
{
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    // A capture that has no frame to give arrives here as a null image and gets the same message
    // as a failed encoding.
    if (image.isNull() || !image.save(&buffer, format, quality)) {
        *message = QStringLiteral("图像保存失败！");
        return false;
    }
    QString error;
    if (!FileWrite::replace(file, *bytes, &error)) {
        *message = QStringLiteral("图像保存失败：“%1”无法写入（%2）！").arg(file, error);
        return false;
    }
    return true;
}

} // namespace

TfrmZhaoxiang *frmZhaoxiang()
{
    return WindowRegistry::instance().get<TfrmZhaoxiang>(QStringLiteral("frmZhaoxiang"));
}

TfrmZhaoxiang::TfrmZhaoxiang(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZhaoxiang"));
    setWindowTitle(QStringLiteral("照相机"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    setFixedSize(336, 287);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 200, 270);
    Panel1->setStyleSheet(QStringLiteral("background-color: black;"));

    auto button = [this](const char *name, const QString &caption, int y) {
        QToolButton *b = FormHelpers::toolButton(this, name, caption);
        b->setGeometry(216, y, 112, 28);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("启动视频"), 8);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("停止视频"), 44);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("保存读者图像"), 80);
    SpeedButton8 = button("SpeedButton8", QStringLiteral("保存书籍图像"), 116);
    SpeedButton9 = button("SpeedButton9", QStringLiteral("保存期刊图像"), 152);
    SpeedButton7 = button("SpeedButton7", QStringLiteral("保存图像"), 240);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmZhaoxiang::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmZhaoxiang::SpeedButton2Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TfrmZhaoxiang::SpeedButton7Click);
    // One slot serves all three buttons, because what differs between readers, books and
    // periodicals lies in m_item.
    for (QToolButton *b : { SpeedButton3, SpeedButton8, SpeedButton9 })
        connect(b, &QToolButton::clicked, this, &TfrmZhaoxiang::saveItem);
}

TfrmZhaoxiang::~TfrmZhaoxiang() = default;

QString TfrmZhaoxiang::bmpFile(const QString &itemNo)
{
    return Home::path(QStringLiteral("bookpic/") + stillName(itemNo) + QStringLiteral(".bmp"));
}

QString TfrmZhaoxiang::jpgFile(const QString &itemNo)
{
    return Home::path(QStringLiteral("bookpic/") + stillName(itemNo) + QStringLiteral(".jpg"));
}

QString TfrmZhaoxiang::freePictureFile()
{
    return Home::path(QStringLiteral("Torvane人事照相.bmp"));
}

void TfrmZhaoxiang::place()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().topLeft());
    show();
    raise();
}

void TfrmZhaoxiang::showFor(Save save, const QString &itemNo, const Item &item, QWidget *owner)
{
    // The flags are passed along because setParent(owner) alone clears the window flags and would
    // embed the camera in the owner. Reparenting also hides the window; place() shows it again.
    if (parentWidget() != owner)
        setParent(owner, windowFlags());
    SpeedButton3->setVisible(save == Save::Reader);
    SpeedButton8->setVisible(save == Save::Book);
    SpeedButton9->setVisible(save == Save::Periodical);
    SpeedButton7->setVisible(save == Save::Free);
    ItemNo = itemNo;
    m_item = item;
    place();
}

void TfrmZhaoxiang::showFree()
{
    // The empty Item has no number callback, so saveItem returns at once in this mode, and the
    // null owner detaches the window from an earlier dialog. ItemNo is passed back unchanged.
    showFor(Save::Free, ItemNo, {}, nullptr);
}

TfrmZhaoxiang::Item
TfrmZhaoxiang::Item::ofField(QLineEdit *numberField, const QString &missingNumber,
                             std::function<void(const QString &jpgFile, const QByteArray &jpeg)> store)
{
    Item item;
    // Read when called rather than now, so a number edited while the camera is open is the one
    // used. The callbacks hold a bare pointer: the field must exist for as long as this item is in
    // use.
    item.number = [numberField] { return numberField->text(); };
    item.missingNumber = missingNumber;
    item.focusNumber = [numberField] { numberField->setFocus(); };
    item.store = std::move(store);
    return item;
}

TfrmZhaoxiang *
TfrmZhaoxiang::showForField(Save save, QLineEdit *numberField, const QString &missingNumber,
                            std::function<void(const QString &jpgFile, const QByteArray &jpeg)> store,
                            QWidget *owner)
{
    // Checked before the camera is fetched, so a missing number returns null and leaves an open
    // camera window as it was.
    if (numberField->text().isEmpty()) {
        Messages::instance().info(missingNumber);
        numberField->setFocus();
        return nullptr;
    }
    TfrmZhaoxiang *camera = frmZhaoxiang();
    if (camera)
        camera->showFor(save, numberField->text(),
                        Item::ofField(numberField, missingNumber, std::move(store)), owner);
    return camera;
}

void TfrmZhaoxiang::SpeedButton1Click()
{
    // One capture at a time: starting again keeps the running one.
    if (m_capture && m_capture->isActive())
        return;
    // Kept in a local until start succeeds, so a failed start leaves m_capture unchanged and the
    // save buttons never see a capture that did not start.
    std::unique_ptr<platform::VideoCapture> capture = platform::VideoCapture::create();
    QString error;
    if (!capture->start(Panel1, &error)) {
        Messages::instance().warning(error.isEmpty() ? QStringLiteral("没有找到视频设备！") : error);
        return;
    }
    m_capture = std::move(capture);
}

void TfrmZhaoxiang::SpeedButton2Click()
{
    if (!m_capture)
        return;
    m_capture->stop();
    // Dropping the object, not just stopping it, is what turns the save buttons off, since they
    // test m_capture for null.
    m_capture.reset();
}

void TfrmZhaoxiang::SpeedButton7Click()
{
    if (!m_capture)
        return;
    const QString file = freePictureFile();
    QByteArray bmp;
    QString message;
    // Quality -1 asks Qt for the format's default.
    if (!savePicture(m_capture->currentFrame(), "BMP", -1, file, &bmp, &message)) {
        Messages::instance().error(message);
        return;
    }
    Messages::instance().openDocument(file);
}

void TfrmZhaoxiang::saveItem()
{
    if (!m_item.number)
        return;
    // Asked for again at every save, since the number may have changed or been cleared after the
    // window was shown.
    const QString number = m_item.number();
    if (number.isEmpty()) {
        Messages::instance().info(m_item.missingNumber);
        if (m_item.focusNumber)
            m_item.focusNumber();
        return;
    }
    // Updated before the capture test, so ItemNo follows the field even when no picture is taken.
    ItemNo = number;
    if (!m_capture)
        return;
    // A number of dots alone is not empty, yet its file name is; without this test every such item
    // would share "bookpic/.bmp".
    if (stillName(ItemNo).isEmpty()) {
        Messages::instance().error(QStringLiteral("图像保存失败！"));
        return;
    }
    const QString bmp = bmpFile(ItemNo);
    const QString jpg = jpgFile(ItemNo);
    // One call is enough, as both files go into the same folder.
    QDir().mkpath(QFileInfo(bmp).absolutePath());
    // The still goes through the bitmap, as the capture service wrote it.
    QByteArray bitmap;
    QByteArray jpeg;
    QString message;
    // The JPEG is made from the bitmap's bytes, so the first call must succeed before the second
    // runs; || ensures that. If the JPEG fails, the new bitmap stays on disk and store is not
    // called.
    if (!savePicture(m_capture->currentFrame(), "BMP", -1, bmp, &bitmap, &message)
        || !savePicture(QImage::fromData(bitmap, "BMP"), "JPEG", 75, jpg, &jpeg, &message)) {
        Messages::instance().error(message);
        return;
    }
    // Called only after both files are written, with the JPEG's path and the same bytes that the
    // file holds.
    if (m_item.store)
        m_item.store(jpg, jpeg);
}
