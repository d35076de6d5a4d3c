#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <vector>

class QPaintDevice;

// Measuring the printout's texts: its font, text widths, where a line may
// break, and the lines of a wrapped value.
namespace GridPrintText {

// The font sizes the printout tries, largest first (points).
constexpr double kLargestFont = 9.0;
constexpr double kSmallestFont = 7.0;

QFont printFont(double points, bool bold = false);

// Text widths as the sum of the characters' advances, each taken once from
// the font: a hundred times faster than shaping every value, and never less
// than the shaped width (kerning only brings letters closer). A character
// outside the basic plane is measured with its text.
class Advances
{
public:
    Advances(const QFont &font, QPaintDevice *device);

    // Inline: called for every character of every value.
    qreal horizontalAdvance(QChar c) const
    {
        float &a = m_table[c.unicode()];
        if (a < 0)
            a = float(m_fm.horizontalAdvance(c));
        return a;
    }
    qreal horizontalAdvance(const QString &text) const
    {
        qreal w = 0;
        for (QChar c : text) {
            if (c.isSurrogate())
                return m_fm.horizontalAdvance(text);
            w += horizontalAdvance(c);
        }
        return w;
    }
    const QFontMetricsF &metrics() const { return m_fm; }

private:
    QFontMetricsF m_fm;
    mutable std::vector<float> m_table;
};

// Inline, as the measures: called for every character of every value.
inline bool isCjk(QChar c)
{
    const ushort u = c.unicode();
    return c.script() == QChar::Script_Han || (u >= 0x3000 && u <= 0x30FF) || (u >= 0xFF00 && u <= 0xFFEF)
        || c.isSurrogate();
}

// A text that wraps: it holds Chinese or blanks to break at.
inline bool breakable(const QString &text)
{
    for (QChar c : text) {
        if (c.isSpace() || isCjk(c))
            return true;
    }
    return false;
}

// The widest stretch a line break must not split: a run of letters, digits and
// signs (a number, a date, an ISBN); a Chinese character stands alone.
template <class Measure> qreal widestToken(const QString &text, const Measure &fm)
{
    qreal widest = 0;
    int start = -1;
    auto close = [&](int end) {
        if (start >= 0)
            widest = std::max(widest, fm.horizontalAdvance(text.mid(start, end - start)));
        start = -1;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            close(i);
        } else if (isCjk(c)) {
            close(i);
            widest = std::max(widest, fm.horizontalAdvance(c));
        } else if (start < 0) {
            start = i;
        }
    }
    close(int(text.size()));
    return widest;
}

// The width a title needs on two lines, split where a line may break.
qreal twoLineWidth(const QString &title, const QFontMetricsF &fm);

// The lines of a text in a column of that inner width: broken between words
// (or Chinese characters) and, only for a word wider than the column, inside it.
QStringList wrapped(const QString &text, const QFont &font, qreal width, QPaintDevice *device);

} // namespace GridPrintText
