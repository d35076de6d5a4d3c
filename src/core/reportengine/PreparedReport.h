#pragma once

#include "core/reportengine/ReportTemplate.h"

#include <QImage>
#include <QList>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QIODevice;
class QPainter;

// One laid-out view on a page: the template view with its text resolved,
// at its place on the page (mm).
struct PreparedItem
{
    ReportView::Kind kind = ReportView::Kind::Text;
    QString name;
    QRectF rect;
    QString text; // text, or the data of a barcode
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool border = false;
    double lineWidth = 0.2;
    ReportView::Symbology symbology = ReportView::Symbology::Code128;
    bool showText = true;
    bool keepAspect = true;
    QImage image; // picture views
    QPicture picture; // chart views and vector pictures from the hooks
};

struct PreparedPage
{
    QList<PreparedItem> items;
};

// A report laid out into pages; what the preview shows, prints and saves.
class PreparedReport
{
public:
    QSizeF pageSize = QSizeF(210, 297); // mm
    QList<PreparedPage> pages;
    int rowCount = 0;

    int pageCount() const { return int(pages.size()); }
    // Nothing on any page: printing it would waste paper.
    bool isBlank() const;
    QStringList pageTexts(int page) const;

    // Our own file format for prepared reports; load() refuses anything else
    // and leaves the report untouched.
    static const char *fileSuffix() { return "tsr"; }
    bool save(QIODevice *device) const;
    bool load(QIODevice *device, QString *error);
};

// Paints prepared pages with any painter (screen, image, printer, PDF).
namespace ReportPainter {

// Paints the page into target, a rectangle in painter units whose aspect is
// the page's; the page background is not painted.
void paintPage(QPainter &painter, const PreparedReport &report, int page, const QRectF &target);
// unitsPerMm: painter units per millimetre.
void paintItem(QPainter &painter, const PreparedItem &item, const QPointF &origin, double unitsPerMm);
// Font for text measured in painter units on this painter's device.
QFont scaledFont(const QPainter &painter, const ReportFont &font, double unitsPerMm);

} // namespace ReportPainter
