/*
 * Turns text into barcode geometry with zint and draws it with QPainter. Encoding runs zint once
 * and, when an aspect ratio is asked for, a second time with a bar height worked out from the
 * first result. Bars and captions are then copied into a Shape, which no longer depends on zint's
 * memory. Painting asks for the ratio of its target rectangle, then scales the shape evenly and
 * centres it.
 */
#include "core/reportengine/Barcode.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <zint.h>

#include <algorithm>
#include <memory>

namespace Barcode {

namespace {

// ZBarcode_Delete also frees the vector hanging off the symbol, so pointers into it are good only
// while the owning Symbol lives.
struct SymbolDeleter
{
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

int zintSymbology(ReportView::Symbology s)
{
    switch (s) {
    case ReportView::Symbology::Code39:
        return BARCODE_CODE39;
    case ReportView::Symbology::Code128:
        return BARCODE_CODE128;
    case ReportView::Symbology::Ean13:
        return BARCODE_EANX;
    }
    // A value outside the enum falls back to Code 128.
    return BARCODE_CODE128;
}

// Null when zint cannot make one (its reason in *error).
Symbol make(ReportView::Symbology symbology, bool showText, float height, QString *error)
{
    Symbol s(ZBarcode_Create());
    if (!s) {
        *error = QStringLiteral("内存不足");
        return s;
    }
    s->symbology = zintSymbology(symbology);
    // The data arrives as UTF-8, which this mode tells zint to expect.
    s->input_mode = UNICODE_MODE;
    s->output_options |= BARCODE_QUIET_ZONES;
    s->show_hrt = showText ? 1 : 0;
    // A height of 0 leaves zint's default in place, which is what the first, measuring pass relies
    // on.
    if (height > 0)
        s->height = height;
    return s;
}

bool run(zint_symbol *s, const QByteArray &utf8, QString *error)
{
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        s, reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings: the symbol was still made and is used.
    if (rc >= ZINT_ERROR || !s->vector) {
        *error = QString::fromUtf8(s->errtxt);
        return false;
    }
    return true;
}

} // namespace

Shape encode(ReportView::Symbology symbology, const QString &data, bool showText, double aspect)
{
    Shape out;
    const QByteArray utf8 = data.toUtf8();
    if (utf8.isEmpty()) {
        out.error = QStringLiteral("无条码数据");
        return out;
    }
    Symbol s = make(symbology, showText, 0, &out.error);
    if (!s || !run(s.get(), utf8, &out.error))
        return out;
    if (aspect > 0) {
        // Vector units per unit of height, from the shortest (non-guard) bar.
        float minBar = 0;
        // Guard bars may reach lower than the rest, so the shortest bar is the one that shows the
        // nominal height; 0 means none seen yet.
        for (auto *r = s->vector->rectangles; r; r = r->next)
            minBar = minBar == 0 ? r->height : std::min(minBar, r->height);
        const float perHeight = s->height > 0 && minBar > 0 ? minBar / s->height : 0;
        if (perHeight > 0) {
            const float wanted = float(s->vector->width * aspect);
            // Only the bars grow with the height, while captions stay the same size, so the
            // missing difference is converted rather than the whole height scaled. For a vector of
            // 200 × 116 with height 50, shortest bar 100 and aspect 0.8, perHeight is 2, wanted is
            // 160 and the new height is 50 + 44 / 2 = 72. The floor of 5 can leave the symbol
            // taller than asked.
            const float height = std::max(5.0f, s->height + (wanted - s->vector->height) / perHeight);
            // The assignment frees the first symbol and its vector, so the vector is fetched again
            // below.
            s = make(symbology, showText, height, &out.error);
            if (!s || !run(s.get(), utf8, &out.error))
                return out;
        }
    }
    const zint_vector *v = s->vector;
    out.ok = true;
    out.size = QSizeF(v->width, v->height);
    for (auto *r = v->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            out.bars << QRectF(r->x, r->y, r->width, r->height);
    for (auto *t = v->strings; t; t = t->next)
        out.texts << Shape::Text { QPointF(t->x, t->y), t->fsize, t->halign,
                                   QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length) };
    return out;
}

void paint(QPainter &painter, const QRectF &rect, ReportView::Symbology symbology, const QString &data,
           bool showText)
{
    // Also keeps the aspect division below from dividing by zero.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const Shape shape = encode(symbology, data, showText, rect.height() / rect.width());
    painter.save();
    if (!shape.ok) {
        painter.setPen(QPen(Qt::red, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        QFont f = painter.font();
        // Sized from the box: 160 × 90 gives min(15, 10) = 10 pixels, which is 5 points at 144
        // dpi. The lower bound keeps the point size positive, as QFont requires.
        const double px = std::min(rect.height() / 6, rect.width() / 16);
        f.setPointSizeF(std::max(0.5, px * 72.0 / painter.device()->logicalDpiY()));
        painter.setFont(f);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("条码错误：%1\n%2").arg(data, shape.error));
        painter.restore();
        return;
    }
    // The smaller factor makes both sides fit. A 200 × 50 shape in a 100 × 20 rectangle gets 0.4,
    // becomes 80 × 20 and leaves 10 free on the left and right.
    const double scale = std::min(rect.width() / shape.size.width(), rect.height() / shape.size.height());
    const QPointF origin(rect.x() + (rect.width() - shape.size.width() * scale) / 2,
                         rect.y() + (rect.height() - shape.size.height() * scale) / 2);
    QPainterPath path;
    for (const QRectF &b : shape.bars)
        path.addRect(QRectF(origin + b.topLeft() * scale, b.size() * scale));
    // fillPath draws no outline, so the bars are not widened by a pen.
    painter.fillPath(path, Qt::black);

    painter.setPen(Qt::black);
    for (const Shape::Text &t : shape.texts) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setStyleHint(QFont::SansSerif);
        // zint's font size is the text's cap height-ish; this pixel size matches its own output.
        f.setPointSizeF(std::max(0.5, t.size * scale * 0.8 * 72.0 / painter.device()->logicalDpiY()));
        painter.setFont(f);
        // Measured for the target device, so that the width agrees with what is drawn at its
        // resolution.
        const QFontMetricsF fm(f, painter.device());
        const double w = fm.horizontalAdvance(t.text);
        const QPointF base = origin + t.pos * scale;
        // Centred unless halign says otherwise. For a base at 100 and a width of 40, x is 80
        // centred, 100 left-aligned and 60 right-aligned.
        double x = base.x() - w / 2;
        if (t.halign == 1)
            x = base.x();
        else if (t.halign == 2)
            x = base.x() - w;
        painter.drawText(QPointF(x, base.y()), t.text);
    }
    painter.restore();
}

} // namespace Barcode
