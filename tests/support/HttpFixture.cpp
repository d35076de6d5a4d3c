/*
 * Accepts connections on a local port and answers one request on each, then closes it. Bytes
 * gather on the socket until the blank line that ends the headers; the path then picks a route set
 * by serve(), or a 404. All of it hangs on signals, so nothing is answered unless the thread's
 * event loop runs.
 */
#include "HttpFixture.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

HttpFixture::HttpFixture()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool HttpFixture::start()
{
    // Port 0 lets the system pick a free one, so base() is of use only after this succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString HttpFixture::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void HttpFixture::serve(const QString &path, const Response &response)
{
    m_routes.insert(path, response);
}

void HttpFixture::answer(QTcpSocket *socket)
{
    // A request can arrive in pieces; the property carries what came before to the next readyRead.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    // Set before the reply goes out, so that bytes arriving during a delay bring no second one.
    socket->setProperty("answered", true);
    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
    const QString target = QString::fromLatin1(first.value(1));
    // The query is dropped for the lookup but kept in the record: "/a?x=1" is logged whole and
    // served as "/a".
    const QString path = QUrl(target).path();
    requests.append(target);
    const auto it = m_routes.constFind(path);
    Response r;
    if (it == m_routes.cend()) {
        r.status = 404;
        r.body = "not here";
    } else {
        r = *it;
    }
    QByteArray reply
        = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status < 400 ? " OK" : " Error") + "\r\n";
    reply += "Content-Type: " + r.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    if (!r.location.isEmpty())
        reply += "Location: " + r.location + "\r\n";
    reply += "Connection: close\r\n\r\n" + r.body;
    // The client may hang up during the delay, and the socket is then deleted before the timer
    // fires.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, reply] {
        if (!guard)
            return;
        guard->write(reply);
        guard->disconnectFromHost();
    };
    if (r.delayMs > 0)
        QTimer::singleShot(r.delayMs, this, send);
    else
        send();
}
