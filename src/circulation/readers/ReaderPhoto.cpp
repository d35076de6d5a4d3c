/*
 * Checks a picture file by path and size, decodes it with QImageReader and re-encodes it in memory
 * as the JPEG blob that show later draws in a label.
 */
#include "circulation/readers/ReaderPhoto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace circulation::ReaderPhoto {

std::optional<QByteArray> jpegFromFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile() || info.size() > MaxFileBytes)
        return std::nullopt;
    QImageReader reader(path);
    // Applies the orientation from the file's metadata to the pixels before they are encoded
    // again.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return toJpeg(image);
}

QByteArray toJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG holds no transparency, so the picture is made opaque RGB first.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 75);
    return bytes;
}

bool show(QLabel *label, const QByteArray &jpeg)
{
    label->clear();
    if (jpeg.isEmpty())
        return true;
    QPixmap p;
    if (!p.loadFromData(jpeg, "JPEG"))
        return false;
    label->setPixmap(p);
    return true;
}

} // namespace circulation::ReaderPhoto
