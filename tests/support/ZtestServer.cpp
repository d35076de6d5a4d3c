#include "ZtestServer.h"

#include "Waits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

ZtestServer::ZtestServer() = default;

ZtestServer::~ZtestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

quint16 ZtestServer::unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool ZtestServer::start()
{
    // The port is free when chosen, but another program may take it before
    // the server binds it; the server then ends, and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (startOnFreePort())
            return true;
        if (m_process.state() != QProcess::NotRunning)
            return false; // running, yet not answering
    }
    return false;
}

bool ZtestServer::startOnFreePort()
{
    m_port = unusedPort();
    m_process.setProgram(QStringLiteral("yaz-ztest"));
    m_process.setArguments({QStringLiteral("-l"), m_dir.filePath(QStringLiteral("ztest.log")),
                            QStringLiteral("tcp:127.0.0.1:%1").arg(m_port)});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(Waits::kLimitMs))
        return false;
    // Until it accepts a connection. A refused one comes back at once; the
    // short wait for the server to end stands between two tries.
    QDeadlineTimer deadline(Waits::kLimitMs);
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(Waits::kLimitMs))
            return true;
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(20))
            return false;
    }
    return false;
}

QString ZtestServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("ztest.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
