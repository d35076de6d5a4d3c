#pragma once

#include "core/reportengine/ReportTemplate.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Linear barcodes through zint's vector output, painted with QPainter so
// they stay sharp at any zoom and in PDF files.
namespace Barcode {

struct Shape
{
    struct Text
    {
        QPointF pos; // baseline point, aligned by halign
        double size = 0;
        int halign = 0; // 0 centre, 1 left, 2 right
        QString text;
    };
    bool ok = false;
    QString error; // zint's reason when the data cannot be encoded
    QSizeF size; // in the symbol's own units
    QList<QRectF> bars;
    QList<Text> texts;
};

// Encodes the data with quiet zones, with bars tall enough that the whole
// symbol has the aspect ratio height/width (0: zint's default height).
Shape encode(ReportView::Symbology symbology, const QString &data, bool showText, double aspect = 0);

// Paints the symbol centred in the rectangle (painter units); data that
// cannot be encoded gives a marked box with the data and the reason.
void paint(QPainter &painter, const QRectF &rect, ReportView::Symbology symbology, const QString &data,
           bool showText);

} // namespace Barcode
