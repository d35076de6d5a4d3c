/*
 * Sets up the print font and finds how narrow a two-line title can be and how a text wraps at a
 * given width.
 */
#include "core/grid/GridPrintText.h"

#include <QTextLayout>

namespace GridPrintText {

QFont printFont(double points, bool bold)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A slot for each UTF-16 unit; -1 marks a width not yet measured.
Advances::Advances(const QFont &font, QPaintDevice *device) : m_fm(font, device), m_table(0x10000, -1) { }

qreal twoLineWidth(const QString &title, const QFontMetricsF &fm)
{
    qreal best = fm.horizontalAdvance(title);
    for (int i = 1; i < title.size(); ++i) {
        const bool may = isCjk(title.at(i - 1)) || isCjk(title.at(i)) || title.at(i - 1).isSpace();
        // A split is as wide as its wider half: halves of 30 and 50 need 50.
        if (may)
            best = std::min(best, std::max(fm.horizontalAdvance(title.left(i)), fm.horizontalAdvance(title.mid(i))));
    }
    return std::max(best, widestToken(title, fm));
}

QStringList wrapped(const QString &text, const QFont &font, qreal width, QPaintDevice *device)
{
    if (text.isEmpty())
        return { QString() };
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how many characters the line takes, so it comes before textLength().
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace GridPrintText
