#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Every file the program writes is replaced whole or not at all: a full
// disk or a read-only folder leaves the old file as it was. QSaveFile alone
// is not enough: in Qt 6.4 commit() does not see that its buffered write
// failed and puts the short (often empty) file in place; a flush() that
// succeeds first is what proves the bytes were written.
namespace FileWrite {

// Replaces the file with these bytes. On failure the reason (the system's
// text) is in *error and the file is as it was.
bool replace(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Replaces the file with what `fill` writes to it in pieces (false, with
// its reason in *error, when it cannot). Every write, the last flush and the
// rename are checked; on any failure the new file is dropped and the old
// one stays.
bool write(const QString &path, const std::function<bool(QIODevice *, QString *error)> &fill,
           QString *error = nullptr);

} // namespace FileWrite
