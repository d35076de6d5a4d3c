#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>

// An HTTP server on 127.0.0.1 for one test: each path answers with a chosen
// status, headers and body, optionally after a delay. Served from the
// thread's event loop (the local loops of the downloads run it too).
class HttpFixture : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QByteArray location; // for a redirect
        int delayMs = 0;
    };

    HttpFixture();
    bool start();
    QString base() const; // "http://127.0.0.1:port"
    void serve(const QString &path, const Response &response);
    // The paths asked for, in order.
    QStringList requests;

private:
    void answer(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
};
