/*
 * Stores finished report pages in a binary stream, reads them back and paints them. save and load
 * mirror each other: a header with mark, version, page size, row count and page count, then for
 * each page an item count and its items. The stream carries no field names, so the writing and
 * reading functions must keep the same order. For output, paintPage works out the scale from page
 * millimetres to target units and hands each item to paintItem, which draws it by kind.
 */
#include "core/reportengine/PreparedReport.h"

#include "core/reportengine/Barcode.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// The explicit length makes the mark 20 raw bytes: 19 characters and the closing 0x1a.
const QByteArray kMagic("TSG-PREPARED-REPORT\x1a", 20);
constexpr quint32 kVersion = 1;
// Bounds for counts read from a file, tested before they steer a loop or a reserve.
constexpr quint32 kMaxPages = 200000;
constexpr quint32 kMaxItems = 100000;

QDataStream &operator<<(QDataStream &s, const ReportFont &f)
{
    return s << f.family << f.size << f.bold << f.italic << f.underline;
}

QDataStream &operator>>(QDataStream &s, ReportFont &f)
{
    return s >> f.family >> f.size >> f.bold >> f.italic >> f.underline;
}

void writeItem(QDataStream &s, const PreparedItem &i)
{
    // Enums go out as qint32, so their width in the file is fixed. The flag at the end tells
    // readItem whether a picture follows.
    s << qint32(i.kind) << i.name << i.rect << i.text << i.font << qint32(i.align.toInt()) << i.wrap
      << i.border << i.lineWidth << qint32(i.symbology) << i.showText << i.keepAspect << i.image
      << !i.picture.isNull();
    if (!i.picture.isNull())
        s << i.picture;
}

bool readItem(QDataStream &s, PreparedItem &i)
{
    qint32 kind = 0, align = 0, symbology = 0;
    bool hasPicture = false;
    s >> kind >> i.name >> i.rect >> i.text >> i.font >> align >> i.wrap >> i.border >> i.lineWidth
        >> symbology >> i.showText >> i.keepAspect >> i.image >> hasPicture;
    if (hasPicture)
        s >> i.picture;
    // Refuses numbers outside the range before the casts. Chart and Ean13 serve as the highest
    // values, so an enumerator placed after them needs these bounds raised.
    if (kind < 0 || kind > int(ReportView::Kind::Chart) || symbology < 0
        || symbology > int(ReportView::Symbology::Ean13))
        return false;
    i.kind = ReportView::Kind(kind);
    i.symbology = ReportView::Symbology(symbology);
    i.align = Qt::Alignment::fromInt(align);
    // A read error sticks in the stream's status, so one test covers all the reads above.
    return s.status() == QDataStream::Ok;
}

} // namespace

bool PreparedReport::isBlank() const
{
    // A report without pages counts as blank too, since all_of is true for an empty range.
    return std::all_of(pages.cbegin(), pages.cend(), [](const PreparedPage &p) { return p.items.isEmpty(); });
}

QStringList PreparedReport::pageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const PreparedItem &i : pages.at(page).items)
        if ((i.kind == ReportView::Kind::Text || i.kind == ReportView::Kind::Barcode) && !i.text.isEmpty())
            out << i.text;
    return out;
}

bool PreparedReport::save(QIODevice *device) const
{
    QDataStream s(device);
    // load sets the same stream version; the encoding of Qt types can differ between versions.
    s.setVersion(QDataStream::Qt_6_4);
    s.writeRawData(kMagic.constData(), int(kMagic.size()));
    s << kVersion << pageSize << qint32(rowCount) << quint32(pages.size());
    for (const PreparedPage &p : pages) {
        s << quint32(p.items.size());
        for (const PreparedItem &i : p.items)
            writeItem(s, i);
    }
    return s.status() == QDataStream::Ok;
}

// Fills a local report and moves it over at the very end, so a failed load leaves this object as
// it was. The error pointer is written without a test and must not be null.
bool PreparedReport::load(QIODevice *device, QString *error)
{
    QDataStream s(device);
    s.setVersion(QDataStream::Qt_6_4);
    QByteArray magic(kMagic.size(), '\0');
    if (s.readRawData(magic.data(), int(magic.size())) != magic.size() || magic != kMagic) {
        *error = QStringLiteral("不是本系统保存的报表");
        return false;
    }
    quint32 version = 0, count = 0;
    qint32 rows = 0;
    PreparedReport r;
    s >> version;
    // Checked before the rest is read, because the layout that follows belongs to this version.
    if (version != kVersion) {
        *error = QStringLiteral("报表文件的版本“%1”不受支持").arg(version);
        return false;
    }
    s >> r.pageSize >> rows >> count;
    if (s.status() != QDataStream::Ok || count > kMaxPages || r.pageSize.width() <= 0
        || r.pageSize.height() <= 0 || r.pageSize.width() > 2000 || r.pageSize.height() > 2000) {
        *error = QStringLiteral("报表文件已损坏");
        return false;
    }
    r.rowCount = rows;
    for (quint32 p = 0; p < count; ++p) {
        quint32 items = 0;
        s >> items;
        if (s.status() != QDataStream::Ok || items > kMaxItems) {
            *error = QStringLiteral("报表文件已损坏");
            return false;
        }
        PreparedPage page;
        page.items.reserve(items);
        for (quint32 i = 0; i < items; ++i) {
            PreparedItem item;
            if (!readItem(s, item)) {
                *error = QStringLiteral("报表文件已损坏");
                return false;
            }
            page.items << item;
        }
        r.pages << page;
    }
    *this = std::move(r);
    return true;
}

namespace ReportPainter {

// Converts points to millimetres, then to target units, then to points at the device's resolution.
// A 12 pt font is 4.23 mm; at 4 units per mm that is 16.93 units, and at 96 dpi 12.7 pt. The lower
// limit is there because Qt refuses sizes of zero or less.
QFont scaledFont(const QPainter &painter, const ReportFont &font, double unitsPerMm)
{
    QFont f = font.toFont();
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // The point size that gives the font its size in mm on this device.
    f.setPointSizeF(std::max(0.1, font.size * 25.4 / 72.0 * unitsPerMm * 72.0 / dpi));
    return f;
}

namespace {

void drawScaledPicture(QPainter &p, const QPicture &pic, const QRectF &r, bool keepAspect, bool top = false)
{
    const QRect b = pic.boundingRect();
    // An empty picture would lead to a division by zero below.
    if (b.isEmpty())
        return;
    double sx = r.width() / b.width(), sy = r.height() / b.height();
    // The smaller factor fits both ways: a 200 x 50 picture in a 100 x 50 box gets 0.5, becomes
    // 100 x 25 and is centred with 12.5 above it, or 0 when top is set.
    if (keepAspect)
        sx = sy = std::min(sx, sy);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.translate(r.x() + (r.width() - b.width() * sx) / 2,
                top ? r.y() : r.y() + (r.height() - b.height() * sy) / 2);
    // Playing a picture scales it by the device's resolution over the picture's own.
    const QPaintDevice *d = p.device();
    // Cancels that scaling: a 96 dpi picture on a 600 dpi device would grow 6.25 times, and 96 /
    // 600 = 0.16 undoes it.
    p.scale(sx * pic.logicalDpiX() / d->logicalDpiX(), sy * pic.logicalDpiY() / d->logicalDpiY());
    p.translate(-b.topLeft());
    p.drawPicture(0, 0, pic);
    p.restore();
}

void drawImage(QPainter &p, const QImage &img, const QRectF &r, bool keepAspect)
{
    if (img.isNull())
        return;
    QRectF target = r;
    if (keepAspect) {
        // A 400 x 200 image in a 100 x 100 box becomes 100 x 50, placed 25 below the top.
        const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(),
                        s.height());
    }
    p.drawImage(target, img);
}

} // namespace

void paintItem(QPainter &p, const PreparedItem &i, const QPointF &origin, double unitsPerMm)
{
    const QRectF r(origin + i.rect.topLeft() * unitsPerMm, i.rect.size() * unitsPerMm);
    QPen pen(Qt::black, std::max(0.0, i.lineWidth * unitsPerMm));
    // Flat caps end a line exactly at its end points; Qt's default square cap would add half the
    // pen width at each end.
    pen.setCapStyle(Qt::FlatCap);
    switch (i.kind) {
    case ReportView::Kind::Text: {
        if (i.border) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        if (i.text.isEmpty())
            break;
        const double pad = 0.4 * unitsPerMm;
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        p.save();
        p.setClipRect(r.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        QFont font = scaledFont(p, i.font, unitsPerMm);
        const int flags = int(i.align) | (i.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        QRectF box = inner;
        if (i.wrap) {
            // A text that wraps past its box (a long title on a label) is shrunk
            // until it fits, so it never runs over the rules and frames around it.
            box = inner.adjusted(0, pad, 0, -pad);
            // Each round takes off a tenth until the text fits or the size drops to a third or
            // less. That happens after 11 rounds at the latest, as 0.9 to the 11th power is 0.314,
            // so 12 pt ends near 3.8 pt.
            const double floor = font.pointSizeF() / 3;
            QFontMetricsF fm(font, p.device());
            for (int k = 0; k < 12 && font.pointSizeF() > floor; ++k) {
                const QRectF need = fm.boundingRect(box, flags, i.text);
                if (need.height() <= box.height() && need.width() <= box.width())
                    break;
                font.setPointSizeF(font.pointSizeF() * 0.9);
                // Metrics keep the font they were built with, so they are rebuilt for each new
                // size.
                fm = QFontMetricsF(font, p.device());
            }
            // Text still too large at the smallest size is cut off here at the padded box.
            p.setClipRect(box, Qt::IntersectClip);
        }
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(box, flags, i.text);
        p.restore();
        break;
    }
    case ReportView::Kind::Picture:
        if (!i.picture.isNull())
            drawScaledPicture(p, i.picture, r, i.keepAspect);
        else
            drawImage(p, i.image, r, i.keepAspect);
        if (i.border) {
            // Drawn after the picture, so the image cannot cover the border.
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        break;
    case ReportView::Kind::Barcode:
        Barcode::paint(p, r, i.symbology, i.text, i.showText);
        break;
    case ReportView::Kind::Line:
        p.setPen(pen);
        // Negative sizes are kept, so the rectangle (10, 20, 30, -5) gives a line rising from (10,
        // 20) to (40, 15).
        p.drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
        break;
    case ReportView::Kind::Frame:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
    case ReportView::Kind::Chart:
        // A chart sits at the top of its view, as the heading above it expects.
        if (!i.picture.isNull())
            drawScaledPicture(p, i.picture, r, i.keepAspect, true);
        else
            drawImage(p, i.image, r, i.keepAspect);
        break;
    }
}

void paintPage(QPainter &p, const PreparedReport &report, int page, const QRectF &target)
{
    if (page < 0 || page >= report.pages.size() || report.pageSize.width() <= 0)
        return;
    // The width alone sets the scale: a 210 mm page on a target 840 units wide gives 4 units per
    // mm. Whatever runs past the target's height is clipped.
    const double unitsPerMm = target.width() / report.pageSize.width();
    p.save();
    p.setClipRect(target, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Items are painted in list order, so later ones cover earlier ones.
    for (const PreparedItem &i : report.pages.at(page).items)
        paintItem(p, i, target.topLeft(), unitsPerMm);
    p.restore();
}

} // namespace ReportPainter
