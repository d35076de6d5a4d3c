#pragma once

#include "core/reportengine/ReportData.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Rows and outside tools for the report tests.
namespace ReportFixtures {

// Books numbered A0001Z... with title, class, call number (all columns the
// book templates use).
ReportData books(int count);
ReportData periodicals(int count);
ReportData readers(int count, bool withPhotos);
ReportData audioVisual(int count);
ReportData selfCodes(int count);
// A small JPEG photo, as the reader table stores it.
QByteArray jpegPhoto(const QColor &colour);

// pdftoppm: one PNG per page of the PDF in outDir, named prefix-N.png, in order.
QStringList pdfToPng(const QString &pdf, const QString &outDir, const QString &prefix, int dpi = 200);
// zbarimg over the images: every symbol's data, in any order.
QStringList decode(const QStringList &images);
// Number of pixels that are not white.
int inkPixels(const QImage &image);
bool toolsAvailable();

} // namespace ReportFixtures
