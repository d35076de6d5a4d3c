#include "core/grid/GridPrintGlyphs.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>

#include <cmath>

namespace GridPrintText {

GlyphSet::GlyphSet(const QFont &font, qreal pixelSize, bool keep) : m_font(font), m_keep(keep)
{
    m_raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    if (m_raw.isValid())
        m_raw.setPixelSize(pixelSize);
}

const GlyphSet::Shaped &GlyphSet::shape(const QString &text)
{
    if (m_keep) {
        auto it = m_shaped.constFind(text);
        if (it != m_shaped.constEnd())
            return *it;
    }
    Shaped &s = m_keep ? m_shaped[text] : m_last;
    s = Shaped();
    if (m_raw.isValid())
        s.glyphs = m_raw.glyphIndexesForString(text);
    s.whole = !s.glyphs.isEmpty();
    for (quint32 g : std::as_const(s.glyphs))
        s.whole = s.whole && g != 0;
    if (s.whole) {
        const QVector<QPointF> advances = m_raw.advancesForGlyphIndexes(s.glyphs);
        s.advances.reserve(advances.size());
        for (const QPointF &a : advances) {
            s.advances.append(a.x());
            s.width += a.x();
        }
    }
    return s;
}

PageText::PageText(QPainter &p, GlyphSet &glyphs, qreal fontScale) : m_p(p), m_set(glyphs), m_font(glyphs.font())
{
    // Fonts given in points are resolved at the painter's device.
    m_font.setPointSizeF(m_font.pointSizeF() * fontScale);
}

void PageText::draw(const QRectF &at, int align, const QString &text)
{
    if (text.isEmpty())
        return;
    const GlyphSet::Shaped &shaped = m_set.shape(text);
    if (!shaped.whole) {
        const QFont before = m_p.font();
        m_p.setFont(m_font);
        m_p.drawText(at, align, text);
        m_p.setFont(before);
        return;
    }
    qreal x = at.left();
    if (align & Qt::AlignRight)
        x = at.right() - shaped.width;
    else if (align & Qt::AlignHCenter)
        x = at.left() + (at.width() - shaped.width) / 2;
    const QRawFont &raw = m_set.raw();
    // Whole device units (a fiftieth of a millimetre at the printer's
    // resolution): the PDF writer spells every glyph's position with
    // all its decimals, and short numbers make the page a third smaller.
    const qreal y = std::round(at.top() + (at.height() - (raw.ascent() + raw.descent())) / 2 + raw.ascent());
    for (int i = 0; i < shaped.glyphs.size(); ++i) {
        m_glyphs.append(shaped.glyphs.at(i));
        m_positions.append(QPointF(std::round(x), y));
        x += shaped.advances.at(i);
    }
}

void PageText::flush()
{
    if (m_glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setGlyphIndexes(m_glyphs);
    const QTransform t = m_p.worldTransform();
    if (t.type() == QTransform::TxScale && t.m11() < 1) {
        // A scaled-down page (the preview): a made-up bold drawn through
        // the scale keeps the stroke of its full size and fills the
        // glyphs in, so the glyphs are drawn at their shown size instead,
        // at the same places.
        QRawFont shown = m_set.raw();
        shown.setPixelSize(shown.pixelSize() * t.m11());
        for (QPointF &at : m_positions)
            at = t.map(at);
        run.setRawFont(shown);
        run.setPositions(m_positions);
        m_p.save();
        m_p.resetTransform();
        m_p.drawGlyphRun(QPointF(0, 0), run);
        m_p.restore();
    } else {
        run.setRawFont(m_set.raw());
        run.setPositions(m_positions);
        m_p.drawGlyphRun(QPointF(0, 0), run);
    }
    m_glyphs.clear();
    m_positions.clear();
}

} // namespace GridPrintText
