#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A yaz-ztest Z39.50 server on a free loopback port for one test program.
// It answers every search with its own dummy USMARC records; a leading number
// in the term sets the hit count ("25 x" finds 25).
class ZtestServer
{
public:
    ZtestServer();
    ~ZtestServer();

    // Starts the server and waits until it accepts connections.
    bool start();
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString port() const { return QString::number(m_port); }
    // What the server has logged so far (sessions, authentication, searches).
    QString log() const;
    // A port on 127.0.0.1 where nothing listens (just released).
    static quint16 unusedPort();

private:
    bool startOnFreePort();

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
