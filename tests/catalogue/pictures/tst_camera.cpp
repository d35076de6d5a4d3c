/*
 * Takes stills with a fake video source and checks where they end up for a book, a periodical and
 * a reader. Camera installs a factory that makes FakeCapture objects; a test then opens the camera
 * window, starts the capture with SpeedButton1Click and saves with the button meant for the
 * caller. A still becomes files under bookpic and a value in the record being edited.
 * MessagesRecorder collects the messages, so a test can check a refusal as well as silence.
 */
#include <QtTest>

#include "FullDisk.h"
#include "QikanWindows.h"
#include "catalogue/books/addbookDlg.h"
#include "catalogue/books/bookDlg.h"
#include "catalogue/periodicals/QikanList.h"
#include "catalogue/pictures/zhaoxiangDlg.h"
#include "circulation/readers/addreaderDlg.h"
#include "core/Clock.h"
#include "platform/VideoCapture.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using catalogue::newBookPresets;

namespace {

// A camera that shows one fixed picture, or none at all.
class FakeCapture : public platform::VideoCapture
{
public:
    // Static because the capture objects are made by the factory, where a test has no handle on
    // them. A change takes effect at the next start() or currentFrame().
    static inline bool present = true;
    static inline QImage frame;

    // On failure the text goes into *error and the capture stays inactive.
    // noCameraAndTheFreePicture expects this same text as the message shown to the user.
    bool start(QWidget *, QString *error) override
    {
        if (!present) {
            *error = QStringLiteral("没有找到视频设备！");
            return false;
        }
        m_active = true;
        return true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    QImage currentFrame() const override { return frame; }

private:
    bool m_active = false;
};

// The base qikan::Windows is constructed before the camera member, so what it sets up is in place
// when frmZhaoxiang() is called.
struct Camera : qikan::Windows
{
    TfrmZhaoxiang *camera = frmZhaoxiang();

    Camera()
    {
        // The statics outlive a test, so they are set afresh here; otherwise present could still
        // be false from an earlier test.
        FakeCapture::present = true;
        FakeCapture::frame = QImage(64, 48, QImage::Format_RGB32);
        FakeCapture::frame.fill(QColor(10, 200, 30));
        platform::VideoCapture::setFactory([] { return std::make_unique<FakeCapture>(); });
    }
    // The factory is set through a static function and would otherwise stay in force after this
    // object is gone.
    ~Camera() { platform::VideoCapture::setFactory({}); }
    // An empty name gives the bookpic folder itself, which fullDiskKeepsTheOldStill uses to create
    // it.
    QString file(const QString &name) const { return home.path(u"bookpic/"_qs + name); }
};

} // namespace

class TestCamera : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    // The book's still is named after the number shown at the save, reduced
    // to a file name, and goes into the row as JPEG.
    void bookStill()
    {
        Camera c;
        MessagesRecorder::Scope rec;
        Tfrmbook *list = frmbook();
        TfrmAddBook *dialog = frmAddBook();
        list->EditRow.beginInsert(newBookPresets(Clock::today()));
        dialog->setWindowTitle(u"添加新书籍资料"_qs);
        dialog->show();
        dialog->SpeedButton19Click();
        // Without a number there is nothing to name the file after, so the camera window does not
        // open.
        QCOMPARE(rec->texts(), QStringList { u"请先输入书籍编号！"_qs });
        QVERIFY(!c.camera->isVisible());

        dialog->DBEdit1->setText(u"B1"_qs);
        dialog->SpeedButton19Click();
        QVERIFY(c.camera->isVisible());
        // The visible save button depends on who opened the window: SpeedButton8 for a book,
        // SpeedButton9 for a periodical, SpeedButton3 for a reader and SpeedButton7 for a free
        // picture.
        QVERIFY(c.camera->SpeedButton8->isVisible() && !c.camera->SpeedButton3->isVisible());
        c.camera->SpeedButton8->click(); // no capture yet: nothing
        QVERIFY(!QFile::exists(c.file(u"B1.jpg"_qs)));
        c.camera->SpeedButton1Click();
        // Changed while the camera is open, so the save has to read the number again. In the file
        // name the two dots go and each slash becomes an underscore: ../B/001 gives _B_001, which
        // stays inside bookpic.
        dialog->DBEdit1->setText(u"../B/001"_qs);
        c.camera->SpeedButton8->click();
        // ItemNo keeps the number as typed; just the file names are reduced.
        QCOMPARE(c.camera->ItemNo, u"../B/001"_qs);
        QVERIFY(QFile::exists(c.file(u"_B_001.bmp"_qs)));
        QFile jpg(c.file(u"_B_001.jpg"_qs));
        QVERIFY(jpg.open(QIODevice::ReadOnly));
        const QByteArray jpeg = jpg.readAll();
        // FF D8 are the bytes that open a JPEG file. The row is compared with the bytes read back
        // from the file, so both must come from the same encoding.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QCOMPARE(list->EditRow.value(u"bookimage"_qs).toByteArray(), jpeg);
        QCOMPARE(dialog->DBEdit18->text(), u"_B_001.jpg"_qs);
        QVERIFY(!dialog->Image1->pixmap().isNull());
        // The camera window goes with the dialog; the capture stays.
        dialog->BitBtn2Click();
        QVERIFY(!c.camera->isVisible());
        QVERIFY(c.camera->hasCapture());
    }

    // A full disk: the stills there stay whole, the row keeps no picture,
    // and the message names the file.
    void fullDiskKeepsTheOldStill()
    {
        Camera c;
        MessagesRecorder::Scope rec;
        Tfrmbook *list = frmbook();
        TfrmAddBook *dialog = frmAddBook();
        list->EditRow.beginInsert(newBookPresets(Clock::today()));
        dialog->setWindowTitle(u"添加新书籍资料"_qs);
        dialog->show();
        dialog->DBEdit1->setText(u"B2"_qs);
        QDir().mkpath(c.file(QString()));
        // Old content under both names lets the test tell an untouched file from one that was
        // emptied or half written.
        for (const QString &name : { u"B2.bmp"_qs, u"B2.jpg"_qs }) {
            QFile old(c.file(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        dialog->SpeedButton19Click();
        c.camera->SpeedButton1Click();
        {
            // The pixels of a 64 by 48 bitmap take 9,216 bytes even at three bytes each, far over
            // 1,024, so the bitmap already fails and the message names B2.bmp. The block ends the
            // shortage before the files are read back.
            FullDisk disk(1024);
            c.camera->SpeedButton8->click();
        }
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->lastText().contains(c.file(u"B2.bmp"_qs)), qPrintable(rec->lastText()));
        for (const QString &name : { u"B2.bmp"_qs, u"B2.jpg"_qs }) {
            QFile f(c.file(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old"));
        }
        QVERIFY(list->EditRow.value(u"bookimage"_qs).isNull());
        dialog->BitBtn2Click();
    }

    // The periodical's still names its picture; the reader's becomes the photo.
    void periodicalAndReaderStills()
    {
        Camera c;
        MessagesRecorder::Scope rec;
        c.list->EditRow.beginInsert(catalogue::newQikanPresets(Clock::today()));
        c.dialog->setRecord(&c.list->EditRow);
        c.dialog->setDatabase(c.db);
        c.dialog->setWindowTitle(u"添加新期刊资料"_qs);
        c.dialog->show();
        c.dialog->DBEdit1->setText(u"Q1"_qs);
        c.dialog->SpeedButton6Click();
        QVERIFY(c.camera->SpeedButton9->isVisible() && !c.camera->SpeedButton8->isVisible());
        c.camera->SpeedButton1Click();
        c.dialog->DBEdit1->setText(u"Q2"_qs); // changed after the camera was opened
        c.camera->SpeedButton9->click();
        QVERIFY(QFile::exists(c.file(u"Q2.jpg"_qs)));
        // The periodical's row takes the file name and leaves bookimage null, while a book's row
        // takes the JPEG bytes.
        QCOMPARE(c.list->EditRow.value(u"图片"_qs).toString(), u"Q2.jpg"_qs);
        QVERIFY(c.list->EditRow.value(u"bookimage"_qs).isNull());
        c.dialog->BitBtn2Click();

        TfrmAddreader reader(c.db);
        reader.startAdd();
        reader.show();
        reader.DBEdit1->setText(u"R001"_qs);
        reader.SpeedButton19Click();
        QVERIFY(c.camera->SpeedButton3->isVisible());
        // No new SpeedButton1Click is needed: closing the periodical's dialog hid the camera
        // window but left the capture running.
        c.camera->SpeedButton3->click();
        QVERIFY(QFile::exists(c.file(u"R001.bmp"_qs)));
        QFile jpg(c.file(u"R001.jpg"_qs));
        QVERIFY(jpg.open(QIODevice::ReadOnly));
        QCOMPARE(reader.reader().image, jpg.readAll());
        QVERIFY(rec->entries.isEmpty());
    }

    // Opens the window through the registry and not from a dialog, so there is no record to fill
    // and the picture goes to a file of its own. The first start fails for want of a device and
    // the second succeeds, so a failed start must leave the window able to try again.
    void noCameraAndTheFreePicture()
    {
        Camera c;
        MessagesRecorder::Scope rec;
        FakeCapture::present = false;
        QVERIFY(WindowRegistry::instance().run(u"N156"_qs));
        QVERIFY(c.camera->SpeedButton7->isVisible() && !c.camera->SpeedButton8->isVisible());
        c.camera->SpeedButton1Click();
        QCOMPARE(rec->texts(), QStringList { u"没有找到视频设备！"_qs });
        QVERIFY(!c.camera->hasCapture());
        FakeCapture::present = true;
        c.camera->SpeedButton1Click();
        c.camera->SpeedButton7Click();
        // The message of the failed start is still in the list, so the last entry is the one to
        // look at.
        QCOMPARE(rec->entries.last().kind, u"document"_qs);
        QCOMPARE(rec->entries.last().text, TfrmZhaoxiang::freePictureFile());
        QVERIFY(!QImage(TfrmZhaoxiang::freePictureFile()).isNull());
        c.camera->SpeedButton2Click();
        QVERIFY(!c.camera->hasCapture());
        c.camera->hide();
    }
};

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
