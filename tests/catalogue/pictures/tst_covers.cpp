/*
 * Fetches book covers from a loopback HTTP server and checks what is stored, shown and reported.
 * Covers opens the add-book dialog and points its cover service and its image search at
 * HttpFixture; a test serves prepared answers and calls fetch(), which enters an ISBN and presses
 * the button. The service page either links a cover, fetched in two sizes, or shows the default
 * picture, which sends the ISBN on to the image search. The small picture goes to bookpic and into
 * the edited row, the large one to bookpic/x. A refused transfer has to leave both the files and
 * the row alone.
 */
#include <QtTest>

#include "BookWindows.h"
#include "FullDisk.h"
#include "HttpFixture.h"
#include "catalogue/pictures/fra_dbimg.h"
#include "core/Clock.h"
#include "core/Home.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace catalogue;

namespace {

// A service page: ten lines of head, then the cover block.
QByteArray page(const QByteArray &coverLine)
{
    QByteArray text = "<html>\n<head>\n<title>book</title>\n";
    for (int i = 0; i < 8; ++i)
        text += "<meta name=\"m" + QByteArray::number(i) + "\">\n";
    // The second mainpic block has no link; the expected results come from the first one.
    text += "</head>\n<body>\n<div id=info>x</div>\n" + coverLine
        + "\n<div id=\"mainpic\">later</div>\n</body></html>\n";
    return text;
}

// Leading spaces, capitals, single quotes round the address and a class attribute before it: the
// link has to be found without relying on one fixed spelling.
const QByteArray kCoverLine
    = "  <DIV ID=\"mainpic\" class=\"\"><a class=\"nbg\" HREF='/img/lpic/s1.jpg' title=\"x\">";

struct Covers : books::Windows
{
    HttpFixture http;
    QByteArray small = books::pngPicture();
    QByteArray big;

    Covers() : Windows(false)
    {
        // A picture of its own for the large size, so the bytes show which of the two was stored
        // where.
        QImage wide(40, 20, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QBuffer buffer(&big);
        buffer.open(QIODevice::WriteOnly);
        wide.save(&buffer, "PNG");
        list->EditRow.beginInsert(newBookPresets(Clock::today()));
        dialog->setWindowTitle(u"添加新书籍资料"_qs);
        dialog->show();
        // The addresses below need the port of a running server, and a plain return from the
        // constructor would let the test go on without one, so the run is ended instead.
        if (!http.start())
            qFatal("no loopback server");
        dialog->fra_dbimg1->ServiceAddress = http.base() + u"/svc"_qs;
        dialog->ImageSearchAddress = http.base() + u"/images"_qs;
        dialog->fra_dbimg1->Limits.timeoutMs = 2000;
    }
    // Runs before the base class is destroyed, so the dialog is still there to be hidden.
    ~Covers() { dialog->hide(); }

    void servePage(const QString &isbn, const QByteArray &body)
    {
        // The five values are status, content type, body, redirect target and delay. The closing
        // slash belongs to the path: 111 is served at /svc/isbn/111/.
        http.serve(u"/svc/isbn/%1/"_qs.arg(isbn), { 200, "text/html; charset=utf-8", body, {}, 0 });
    }
    QString smallFile(const QString &isbn) const { return home.path(u"bookpic/%1.jpg"_qs.arg(isbn)); }
    QString bigFile(const QString &isbn) const { return home.path(u"bookpic/x/%1.jpg"_qs.arg(isbn)); }
    // A file that is missing or cannot be opened gives an empty array, so a comparison with a
    // picture simply fails.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QVariant coverBlob() const { return list->EditRow.value(u"bookimage"_qs); }
    // Callers check files and messages as soon as this returns, so SpeedButton15Click has to
    // finish the whole transfer and not just start it.
    void fetch(const QString &isbn)
    {
        dialog->Edit2->setText(isbn);
        dialog->SpeedButton15Click();
    }
};

} // namespace

class TestCovers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void coverLinkRule_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("quoted, any case") << page(kCoverLine) << u"/img/lpic/s1.jpg"_qs;
        // Here the id and the class have no quotes, and the full address has to come back
        // unchanged.
        QTest::newRow("as the browser gives it")
            << page("<DIV id=mainpic><A class=nbg href=\"http://img/lpic/s2.jpg\">")
            << u"http://img/lpic/s2.jpg"_qs;
        // The empty result is what tells a page without a cover from one with a link.
        QTest::newRow("default picture")
            << page("<div id=\"mainpic\"><img src=\"book-default-medium.gif\">") << QString();
        QTest::newRow("no link decides") << page("<div id=mainpic><img src=a.jpg>") << QString();
        // Each of the ten lines holds a usable link, so only the shortness of the page can make
        // the answer empty.
        QByteArray shortText = "<div id=mainpic><a href=\"/a.jpg\">\n";
        QTest::newRow("ten lines or fewer") << shortText.repeated(10) << QString();
    }
    void coverLinkRule()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, link);
        QCOMPARE(Tfra_dbimg::coverLink(QString::fromUtf8(text)), link);
    }

    void fileNamesKeepOnlySafeCharacters()
    {
        // Dots, slashes, the backslash, the space and the colon drop out and the rest closes up:
        // 7-5053, 1234, 5 and x give 7-505312345x.
        QCOMPARE(Tfra_dbimg::fileIsbn(u"../7-5053/1234\\5 x:"_qs), u"7-505312345x"_qs);
        // Nothing is left for a name; nothingToFetch checks that such an ISBN sends no request.
        QCOMPARE(Tfra_dbimg::fileIsbn(u"书/."_qs), QString());
    }

    // The page names a cover: both sizes are stored and the small one
    // becomes the book's picture.
    void coverOfTheServiceIsStored()
    {
        Covers c;
        MessagesRecorder::Scope rec;
        c.servePage(u"9787505312340"_qs, page(kCoverLine));
        c.http.serve(u"/img/lpic/s1.jpg"_qs, { 200, "image/png", c.small, {}, 0 });
        // The page names just the lpic address, so the mpic one has to be derived from it. The
        // lpic answer becomes the small file and the mpic answer the one in bookpic/x.
        c.http.serve(u"/img/mpic/s1.jpg"_qs, { 200, "image/png", c.big, {}, 0 });
        c.fetch(u"9787505312340"_qs);
        QCOMPARE(Covers::read(c.smallFile(u"9787505312340"_qs)), c.small);
        QCOMPARE(Covers::read(c.bigFile(u"9787505312340"_qs)), c.big);
        QCOMPARE(c.coverBlob().toByteArray(), c.small);
        QCOMPARE(c.dialog->DBEdit18->text(), u"9787505312340.jpg"_qs);
        QVERIFY(!c.dialog->Image1->pixmap().isNull());
        QVERIFY(rec->entries.isEmpty());
    }

    // The default picture sends the ISBN to the image search, whose second
    // image becomes the cover; two images or fewer fetch nothing.
    void defaultPictureLeadsToTheImageSearch()
    {
        Covers c;
        MessagesRecorder::Scope rec;
        c.servePage(u"111"_qs, page("<div id=\"mainpic\"><img src=\"/pics/book-default-medium.gif\">"));
        // The query address is put together from the form: action /search, input word and ISBN 111
        // give /search?word=111.
        c.http.serve(u"/images"_qs,
                     { 200, "text/html", "<form name=f action=\"/search\"><input name=word></form>", {}, 0 });
        c.http.serve(u"/search"_qs,
                     { 200,
                       "text/html",
                       "<img src=\"/logo.png\"><IMG class=x SRC='/pics/2.png'><img src=/pics/3.png>",
                       {},
                       0 });
        // Only the second image gets an answer, with the bytes of big, so the stored cover proves
        // which one was chosen.
        c.http.serve(u"/pics/2.png"_qs, { 200, "image/png", c.big, {}, 0 });
        c.fetch(u"111"_qs);
        QVERIFY(c.http.requests.contains(u"/search?word=111"_qs));
        QCOMPARE(c.dialog->ListView1->topLevelItemCount(), 3);
        QCOMPARE(c.dialog->ListView1->topLevelItem(1)->text(0), u"/pics/2.png"_qs);
        QCOMPARE(Covers::read(c.smallFile(u"111"_qs)), c.big);
        QCOMPARE(c.coverBlob().toByteArray(), c.big);

        c.servePage(u"222"_qs, page("<div id=mainpic><img src=book-default-medium.gif>"));
        // Both images are listed but none is fetched. /pics/2.png still has its answer from above,
        // so the missing file comes from the count and not from a failed transfer.
        c.http.serve(u"/search"_qs,
                     { 200, "text/html", "<img src=\"/a.png\"><img src=\"/pics/2.png\">", {}, 0 });
        c.fetch(u"222"_qs);
        QCOMPARE(c.dialog->ListView1->topLevelItemCount(), 2);
        QVERIFY(!QFile::exists(c.smallFile(u"222"_qs)));
        QVERIFY(rec->entries.isEmpty());
    }

    // Whatever is too large, no picture, too slow or sent off the web
    // schemes stores nothing and says so.
    void refusedTransfers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("pageFails"); // a page like this is refused too
        // 300,000 bytes against the limit of 200,000 set in the test.
        QTest::newRow("too large") << 200 << QByteArray(300000, 'x') << QByteArray() << 0 << u"文件太大"_qs
                                   << true;
        // The server still calls this image/png, so the bytes themselves have to be judged. As a
        // page the same body is acceptable, hence false at the end.
        QTest::newRow("not a picture")
            << 200 << QByteArray("<html>no</html>") << QByteArray() << 0 << u"不是图片"_qs << false;
        // A good picture that comes after 3,000 ms, against a limit of 800, so the delay alone is
        // the reason for the refusal.
        QTest::newRow("slow") << 200 << books::pngPicture() << QByteArray() << 3000 << u"下载超时"_qs << true;
        QTest::newRow("other scheme")
            << 302 << QByteArray() << QByteArray("ftp://127.0.0.1/s1.jpg") << 0 << u"不允许"_qs << true;
    }
    void refusedTransfers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, location);
        QFETCH(int, delay);
        QFETCH(QString, reason);
        QFETCH(bool, pageFails);
        Covers c;
        MessagesRecorder::Scope rec;
        c.dialog->fra_dbimg1->Limits.maxBytes = 200000;
        c.dialog->fra_dbimg1->Limits.timeoutMs = 800;
        c.servePage(u"333"_qs, page(kCoverLine));
        // Both sizes get the same bad answer, so neither file may appear.
        c.http.serve(u"/img/lpic/s1.jpg"_qs, { status, "image/png", body, location, delay });
        c.http.serve(u"/img/mpic/s1.jpg"_qs, { status, "image/png", body, location, delay });
        c.fetch(u"333"_qs);
        QVERIFY(!QFile::exists(c.smallFile(u"333"_qs)));
        QVERIFY(!QFile::exists(c.bigFile(u"333"_qs)));
        QVERIFY(c.coverBlob().isNull());
        QVERIFY2(rec->lastText().startsWith(u"封面图片下载失败："_qs) && rec->lastText().contains(reason),
                 qPrintable(rec->lastText()));

        // The page itself refused the same way: no image search follows.
        if (!pageFails)
            return;
        // Without this the message about the cover would still be the last one and would satisfy
        // the check on the page.
        rec->clear();
        c.http.serve(u"/svc/isbn/444/"_qs, { status, "text/html", body, location, delay });
        c.fetch(u"444"_qs);
        QVERIFY(rec->lastText().startsWith(u"封面图片下载失败："_qs));
        QVERIFY(!c.http.requests.contains(u"/images"_qs));
    }

    // A full disk: the cover is not stored, the message says why, and the
    // picture already there stays whole.
    void fullDiskKeepsTheOldCover()
    {
        Covers c;
        MessagesRecorder::Scope rec;
        const QString isbn = u"9787505312340"_qs;
        const QByteArray pagebytes = page(kCoverLine);
        // A picture larger than the page, so that the page still comes.
        QImage noise(64, 64, QImage::Format_RGB32);
        // A plain fill would compress to very little. Here the colour changes from pixel to pixel,
        // which keeps the PNG large; the size check below confirms it.
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y) % 256, (x + 7 * y) % 256));
        QByteArray picture;
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        QVERIFY(picture.size() > 2 * pagebytes.size());
        // The folder has to exist before the old picture can be put there.
        QDir().mkpath(QFileInfo(c.smallFile(isbn)).path());
        {
            QFile old(c.smallFile(isbn));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(c.small);
        }
        c.servePage(isbn, pagebytes);
        c.http.serve(u"/img/lpic/s1.jpg"_qs, { 200, "image/png", picture, {}, 0 });
        c.http.serve(u"/img/mpic/s1.jpg"_qs, { 200, "image/png", picture, {}, 0 });
        {
            // Room for the page and 100 bytes more. The picture is over twice the size of the
            // page, and the page is longer than 100 bytes, so the page fits and the picture does
            // not.
            FullDisk disk(pagebytes.size() + 100);
            c.fetch(isbn);
        }
        QCOMPARE(Covers::read(c.smallFile(isbn)), c.small);
        QVERIFY(!QFile::exists(c.bigFile(isbn)));
        QVERIFY2(rec->lastText().startsWith(u"封面图片下载失败："_qs)
                     && rec->lastText().contains(u"文件无法写入"_qs),
                 qPrintable(rec->lastText()));
    }

    void nothingToFetch()
    {
        Covers c;
        MessagesRecorder::Scope rec;
        // With no ISBN in the list the download has to end without this signal, so that no
        // listener is told of a cover nobody asked for.
        QSignalSpy complete(c.dialog->fra_dbimg1, &Tfra_dbimg::OnDownComplete);
        c.dialog->fra_dbimg1->Isbns.clear();
        c.dialog->fra_dbimg1->StartCoverDownload();
        QCOMPARE(complete.count(), 0);
        // An ISBN with nothing left for a file name asks nothing.
        c.dialog->LastIsbn = u"//"_qs;
        c.dialog->Button1Click();
        QVERIFY(c.http.requests.isEmpty());
        QVERIFY(rec->entries.isEmpty());
    }
};

QTEST_MAIN(TestCovers)
#include "tst_covers.moc"
