/*
 * Holds an flock on a file in the home for as long as its descriptor stays open. take() opens and
 * locks, release() closes, and the destructor releases too.
 */
#include "core/HomeLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

HomeLock::~HomeLock()
{
    release();
}

QString HomeLock::fileName(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("tushuguan.lock"));
}

HomeLock::Outcome HomeLock::take(const QString &home, Mode mode, QString *error)
{
    // An flock belongs to one opening of the file, so a lock still held here could block the new
    // one.
    release();
    const QByteArray path = QFile::encodeName(fileName(home));
    // Close-on-exec keeps a started program from inheriting the descriptor and holding the lock
    // on.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error
                = QStringLiteral("%1：%2").arg(fileName(home), QString::fromLocal8Bit(std::strerror(errno)));
        return Outcome::Failed;
    }
    int rc;
    do
        rc = ::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Kept aside because close() may change errno.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return Outcome::InUse;
        if (error)
            *error = QStringLiteral("%1：%2").arg(fileName(home), QString::fromLocal8Bit(std::strerror(why)));
        return Outcome::Failed;
    }
    m_fd = fd;
    return Outcome::Held;
}

void HomeLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // ends the lock
    m_fd = -1;
}
