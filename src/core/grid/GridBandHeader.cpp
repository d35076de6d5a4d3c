/*
 * Splits each column title at its first bar and lays out the header on two levels. A title without
 * a band goes to QHeaderView unchanged; otherwise the upper half shows the band across its
 * neighbouring columns and the lower half the column's own title. Which columns share a band is
 * worked out afresh from the current titles, visual order and hidden flags whenever it is asked
 * for, so nothing needs updating when columns move or are hidden. Painting and measuring both rest
 * on that answer.
 */
#include "core/grid/GridBandHeader.h"

#include <QPainter>
#include <QStyleOption>

GridBandHeader::Levels GridBandHeader::levels(const QString &title)
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return { QString(), title };
    // Only the first bar counts: "A|B|C" gives the band "A" and the own title "B|C".
    return { title.left(bar), title.mid(bar + 1) };
}

GridBandHeader::GridBandHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // A band's title is centred over all of its columns: a change to one of
    // them moves it.
    connect(this, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
}

QString GridBandHeader::title(int logicalIndex) const
{
    if (!model())
        return {};
    return model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
}

// Walks outwards from the column in visual order and stops at the first shown column of another
// band. With shown bands A, A, B, A, the first two form one group and the last A stands alone.
// Prepending and appending keep the members in visual order, so that first() and last() are the
// band's edges, as bandRect needs.
QList<int> GridBandHeader::bandOf(int section) const
{
    const QString band = levels(title(section)).band;
    if (band.isEmpty() || isSectionHidden(section))
        return {};
    QList<int> members { section };
    const int at = visualIndex(section);
    // Hidden columns are passed over: a band joins the columns shown.
    for (int v = at - 1; v >= 0; --v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (levels(title(l)).band != band)
            break;
        members.prepend(l);
    }
    for (int v = at + 1; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (levels(title(l)).band != band)
            break;
        members.append(l);
    }
    return members;
}

int GridBandHeader::bandHeight() const
{
    // An odd height leaves the spare pixel to the lower row: 45 gives 22 for the band and 23 for
    // the own title.
    return height() / 2;
}

QRect GridBandHeader::bandRect(int logicalIndex) const
{
    const QList<int> members = bandOf(logicalIndex);
    if (members.isEmpty())
        return {};
    const int first = sectionViewportPosition(members.first());
    const int last = sectionViewportPosition(members.last()) + sectionSize(members.last());
    return QRect(first, 0, last - first, bandHeight());
}

QRect GridBandHeader::ownRect(int logicalIndex) const
{
    const int top = levels(title(logicalIndex)).band.isEmpty() ? 0 : bandHeight();
    return QRect(sectionViewportPosition(logicalIndex), top, sectionSize(logicalIndex), height() - top);
}

void GridBandHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const Levels l = levels(title(logicalIndex));
    if (l.band.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    const int split = rect.top() + bandHeight();
    // QRect::bottom() is one less than top plus height, hence the + 1.
    opt.rect = QRect(rect.left(), split, rect.width(), rect.bottom() + 1 - split);
    opt.text = l.own;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);

    // Every column of the band draws the whole band clipped to itself, so
    // together they show one cell with its title centred.
    QStyleOptionHeaderV2 band = opt;
    const QRect whole = bandRect(logicalIndex);
    band.rect = QRect(whole.left(), rect.top(), whole.width(), bandHeight());
    band.text = l.band;
    band.textAlignment = Qt::AlignCenter;
    // The arrow and the pressed, hover and checked states belong to a single column. Left in, the
    // slices of one band would be drawn differently and no longer join into one cell.
    band.sortIndicator = QStyleOptionHeader::None;
    band.state &= ~(QStyle::State_Sunken | QStyle::State_MouseOver | QStyle::State_On);
    band.position = QStyleOptionHeader::Middle;
    band.selectedPosition = QStyleOptionHeader::NotAdjacent;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), bandHeight()), Qt::IntersectClip);
    style()->drawControl(QStyle::CE_Header, &band, painter, this);
    painter->restore();
}

QSize GridBandHeader::sectionSizeFromContents(int logicalIndex) const
{
    const Levels l = levels(title(logicalIndex));
    if (l.band.isEmpty())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    // Room for the arrow is counted whichever column is sorted, so sorting by another column does
    // not change the measured width.
    if (isSortIndicatorShown())
        opt.sortIndicator = QStyleOptionHeader::SortDown;
    opt.text = l.own;
    const QSize own = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    opt.text = l.band;
    opt.sortIndicator = QStyleOptionHeader::None;
    const QSize band = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    // The band's title is shared out among its columns.
    const int members = std::max<int>(1, int(bandOf(logicalIndex).size()));
    // Rounded up so the shares cover the title: 100 pixels over 3 columns give 34 each. The
    // divisor is at least 1 because bandOf is empty for a hidden column.
    return QSize(std::max(own.width(), (band.width() + members - 1) / members), own.height() + band.height());
}
