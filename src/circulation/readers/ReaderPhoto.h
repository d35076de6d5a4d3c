#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QLabel;

// Reader photos are stored as JPEG in 读者资料.Image.
namespace circulation::ReaderPhoto {

// Pictures larger than this are refused when read from a file.
constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

// The picture of a regular file of a format Qt reads, stored as JPEG
// (quality 75); nothing when the file is missing, too large, not a regular
// file or not a picture. Only the decoded picture is kept, never the file's
// own bytes.
std::optional<QByteArray> jpegFromFile(const QString &path);
QByteArray toJpeg(const QImage &image);

// Shows a stored photo in a picture label; an empty blob clears it. False
// when the blob does not decode as JPEG (the label is cleared then).
bool show(QLabel *label, const QByteArray &jpeg);

} // namespace circulation::ReaderPhoto
