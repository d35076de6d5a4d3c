#include "core/FileWrite.h"

#include <QSaveFile>

namespace FileWrite {

namespace {

// What a writer writes, passed on to the file; a write the file takes only
// in part (a full disk often takes the first bytes without an error) is
// remembered, so that no writer has to look at what each write returned.
class CheckedWrites : public QIODevice
{
public:
    explicit CheckedWrites(QSaveFile &file) : m_file(file) { open(QIODevice::WriteOnly); }
    bool failed() const { return m_failed; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 n = m_file.write(data, length);
        if (n != length)
            m_failed = true;
        return n;
    }

private:
    QSaveFile &m_file;
    bool m_failed = false;
};

} // namespace

bool replace(const QString &path, const QByteArray &bytes, QString *error)
{
    return write(
        path, [&bytes](QIODevice *file, QString *) { return file->write(bytes) == bytes.size(); }, error);
}

bool write(const QString &path, const std::function<bool(QIODevice *, QString *error)> &fill, QString *error)
{
    QSaveFile file(path);
    QString reason;
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        CheckedWrites checked(file);
        written = fill(&checked, &reason) && !checked.failed();
    }
    // The flush proves the buffered bytes reached the disk: in Qt 6.4
    // commit() alone does not notice that they did not.
    written = written && file.flush() && file.commit();
    if (!written) {
        if (error)
            *error = reason.isEmpty() ? file.errorString() : reason;
        // The temporary file goes with the QSaveFile.
        file.cancelWriting();
    }
    return written;
}

} // namespace FileWrite
