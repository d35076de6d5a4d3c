#pragma once

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

namespace GridPrintText {

// One font's glyphs for the printout's texts: the font as the paint engine
// takes it, and for the texts that come again on every page (the heading,
// the header lines, the titles) each one's glyphs and advances worked out
// once: a bold font the family lacks is made up glyph by glyph at every
// look-up. The values, mostly different from row to row, are looked up as
// they come.
class GlyphSet
{
public:
    struct Shaped
    {
        QVector<quint32> glyphs;
        QVector<qreal> advances;
        qreal width = 0;
        bool whole = false; // every character has its glyph
    };

    // `keep`: the texts' glyphs are kept for the next look-up.
    GlyphSet(const QFont &font, qreal pixelSize, bool keep);

    const QFont &font() const { return m_font; }
    const QRawFont &raw() const { return m_raw; }
    const Shaped &shape(const QString &text);

private:
    QFont m_font;
    bool m_keep;
    QRawFont m_raw;
    QHash<QString, Shaped> m_shaped;
    Shaped m_last;
};

// The texts of a page drawn as glyph runs, all in one per font: a cell
// each would cost the printer's engine a text object, a page of them most
// of the time a page takes. Text the font lacks a glyph for (or that holds
// a line break) is drawn the ordinary way, with the fonts' fallbacks.
class PageText
{
public:
    // fontScale: the layout's resolution over the painter's device's.
    PageText(QPainter &p, GlyphSet &glyphs, qreal fontScale);
    ~PageText() { flush(); }
    PageText(const PageText &) = delete;
    PageText &operator=(const PageText &) = delete;

    void draw(const QRectF &at, int align, const QString &text);
    void flush();

private:
    QPainter &m_p;
    GlyphSet &m_set;
    QFont m_font;
    QVector<quint32> m_glyphs;
    QVector<QPointF> m_positions;
};

} // namespace GridPrintText
