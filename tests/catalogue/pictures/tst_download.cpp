/*
 * Runs DownloadUrlToFile against a small HTTP server in the same process and checks what is left
 * on disk. FixtureServer chooses its reply by the path, one good and the others bad in one way
 * each. The failure test puts an old file in place first and requires a false result, the old
 * bytes and no second file. Server and test share a thread, so events have to be handled while the
 * download waits, or the server could not answer.
 */
#include <QtTest>

#include "catalogue/pictures/Download.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace catalogue;

namespace {

// Answers each request on 127.0.0.1 by its path:
//   /pic.jpg   200 with a small body
//   /missing   404
//   /big       200 with a Content-Length over the cap
//   /stream    200, no length, a body over the cap, then close
//   /silent    reads the request and never answers
//   /to-file   a redirect to a file: address
class FixtureServer : public QObject
{
public:
    // The length counts 4 marker bytes, 11 of text and 2 at the end, which makes 17; it has to
    // change along with the text.
    static QByteArray picture() { return QByteArray("\xFF\xD8\xFF\xE0 tiny jpeg \xFF\xD9", 17); }

    FixtureServer()
    {
        // No port is given, so the system picks a free one and url() asks the server for it.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
        });
    }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }

private:
    void answer(QTcpSocket *s)
    {
        // A request may arrive in pieces, so the bytes are gathered for each socket until the
        // blank line that ends the header.
        m_buffer[s] += s->readAll();
        if (!m_buffer[s].contains("\r\n\r\n"))
            return;
        // The second word of the request line: GET /pic.jpg HTTP/1.1 gives /pic.jpg.
        const QByteArray path = m_buffer[s].split(' ').value(1);
        if (path == "/pic.jpg") {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
                     + QByteArray::number(picture().size()) + "\r\nConnection: close\r\n\r\n" + picture());
        } else if (path == "/big") {
            // Declares 5,000,000 bytes but sends 1,000, so it is the declared length that exceeds
            // the limit of 100,000.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\nConnection: close\r\n\r\n");
            s->write(QByteArray(1000, 'x'));
        } else if (path == "/stream") {
            // Without a length the size shows only as the body comes in: 300,000 bytes against
            // 100,000.
            s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            s->write(QByteArray(300000, 'x'));
        } else if (path == "/silent") {
            // Leaves before the disconnect below, so the connection stays open and the client's
            // own time-out has to end the wait.
            return;
        } else if (path == "/to-file") {
            s->write("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\nConnection: "
                     "close\r\n\r\n");
        } else {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        }
        // Qt closes the socket only after the data still waiting has been written, so the replies
        // are not cut short.
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffer;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDownload : public QObject
{
    Q_OBJECT
private slots:
    void downloadsIntoTheFile()
    {
        FixtureServer server;
        QTemporaryDir dir;
        const QString file = dir.filePath(u"cover.jpg"_qs);
        QVERIFY(DownloadUrlToFile(server.url("/pic.jpg"), file));
        QCOMPARE(fileBytes(file), FixtureServer::picture());
    }

    void failuresLeaveTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url"); // used when path is empty
        QTest::newRow("404") << u"/missing"_qs << QString();
        QTest::newRow("declared too large") << u"/big"_qs << QString();
        QTest::newRow("streamed too large") << u"/stream"_qs << QString();
        QTest::newRow("time-out") << u"/silent"_qs << QString();
        QTest::newRow("redirect off the web") << u"/to-file"_qs << QString();
        QTest::newRow("file scheme") << QString() << u"file:///etc/passwd"_qs;
        QTest::newRow("ftp scheme") << QString() << u"ftp://127.0.0.1/x"_qs;
        QTest::newRow("no host") << QString() << u"http:///x"_qs;
        QTest::newRow("not a url") << QString() << u"图片"_qs;
        QTest::newRow("nothing listens") << QString() << u"http://127.0.0.1:1/x"_qs;
    }
    void failuresLeaveTheOldFileWhole()
    {
        QFETCH(QString, path);
        QFETCH(QString, url);
        FixtureServer server;
        QTemporaryDir dir;
        const QString file = dir.filePath(u"cover.jpg"_qs);
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old picture");
        }
        platform::DownloadLimits limits;
        // Kept short because the /silent row waits for the whole of it.
        limits.timeoutMs = 500;
        limits.maxBytes = 100000;
        const QString address = path.isEmpty() ? url : server.url(path.toLatin1().constData());
        QVERIFY(!DownloadUrlToFile(address, file, limits));
        QCOMPARE(fileBytes(file), QByteArray("old picture"));
        // A partly written download under another name would show up here too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { u"cover.jpg"_qs });
    }
};

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
