/*
 * Draws report bands and the views on them as scene items, and lets the mouse move, resize and
 * re-home the views. The view record, in band millimetres, is the master: setView derives the item
 * position from it, while a drag runs the other way and itemChange writes the position back.
 * m_settingView tells the two directions apart. Hand edits reach the scene's viewChanged signal
 * through notify, at each step of a resize but only on release after a move.
 */
#include "core/reportengine/DesignerItems.h"

#include "core/reportengine/PreparedReport.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

constexpr double kHandle = 6; // scene units
constexpr double kSnap = 0.5; // mm

// Rounds to the nearest half millimetre: 12.3 / 0.5 = 24.6 becomes 25, which gives 12.5.
double snap(double mm)
{
    return std::round(mm / kSnap) * kSnap;
}

} // namespace

QString designKindCaption(ReportView::Kind kind)
{
    switch (kind) {
    case ReportView::Kind::Text:
        return QStringLiteral("文本");
    case ReportView::Kind::Picture:
        return QStringLiteral("图片");
    case ReportView::Kind::Barcode:
        return QStringLiteral("条码");
    case ReportView::Kind::Line:
        return QStringLiteral("直线");
    case ReportView::Kind::Frame:
        return QStringLiteral("方框");
    case ReportView::Kind::Chart:
        return QStringLiteral("图表");
    }
    return QString();
}

// The EAN-13 sample ends in its proper check digit: 26 + 3 * 34 = 128, and 2 more make 130.
QString designSampleBarcode(ReportView::Symbology symbology)
{
    return symbology == ReportView::Symbology::Ean13 ? QStringLiteral("6901234567892")
                                                     : QStringLiteral("A0001234");
}

DesignViewItem::DesignViewItem(const ReportView &view, DesignBandItem *band) : QGraphicsItem(band)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges | ItemIsFocusable);
    setAcceptHoverEvents(true);
    setView(view);
}

DesignBandItem *DesignViewItem::band() const
{
    return qgraphicsitem_cast<DesignBandItem *>(parentItem());
}

void DesignViewItem::setView(const ReportView &view)
{
    prepareGeometryChange();
    m_view = view;
    // Keeps itemChange out while setPos runs. Without it a stored position of 12.3 mm would be
    // snapped to 12.5 and the record altered just by showing it.
    m_settingView = true;
    setPos(m_view.rect.normalized().topLeft() * kDesignScale);
    m_settingView = false;
    update();
}

// A line running up or left has a negative height or width; normalising puts the item origin at
// the upper left corner in those cases too.
QRectF DesignViewItem::localRect() const
{
    const QRectF n = m_view.rect.normalized();
    return QRectF(QPointF(0, 0), n.size() * kDesignScale);
}

QRectF DesignViewItem::boundingRect() const
{
    return localRect().adjusted(-kHandle, -kHandle, kHandle, kHandle);
}

void DesignViewItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = localRect();
    PreparedItem item;
    item.kind = m_view.kind;
    item.name = m_view.name;
    item.rect = m_view.rect;
    item.text = m_view.text;
    item.font = m_view.font;
    item.align = m_view.align;
    item.wrap = m_view.wrap;
    item.border = m_view.border;
    item.lineWidth = m_view.lineWidth;
    item.symbology = m_view.symbology;
    item.showText = m_view.showText;
    // The sample goes into the painted copy only, so m_view keeps its empty text or placeholder.
    if (m_view.kind == ReportView::Kind::Barcode
        && (item.text.isEmpty() || item.text.contains(QLatin1Char('['))))
        item.text = designSampleBarcode(m_view.symbology);
    // paintItem adds the view's own band position, so the origin takes it off again: for a view at
    // 10 mm, -40 + 40 = 0.
    const QPointF origin = -m_view.rect.normalized().topLeft() * kDesignScale;

    painter->save();
    // The copied item carries no image, so these kinds get a labelled box instead of going through
    // paintItem.
    if (m_view.kind == ReportView::Kind::Picture || m_view.kind == ReportView::Kind::Chart) {
        painter->fillRect(
            r, m_view.kind == ReportView::Kind::Chart ? QColor(220, 235, 250) : QColor(235, 235, 235));
        painter->setPen(QPen(Qt::gray, 0, Qt::DotLine));
        painter->drawRect(r);
        painter->setPen(Qt::darkGray);
        QString label
            = m_view.kind == ReportView::Kind::Chart ? QStringLiteral("图表") : QStringLiteral("图片");
        label += QLatin1Char(' ') + m_view.name;
        if (!m_view.field.isEmpty())
            label += QStringLiteral("\n[%1]").arg(m_view.field);
        else if (!m_view.file.isEmpty())
            label += QLatin1Char('\n') + m_view.file;
        painter->drawText(r, Qt::AlignCenter | Qt::TextWordWrap, label);
    } else {
        if (m_view.kind == ReportView::Kind::Text && !m_view.border) {
            painter->setPen(QPen(QColor(180, 180, 180), 0, Qt::DotLine));
            painter->drawRect(r);
        }
        ReportPainter::paintItem(*painter, item, origin, kDesignScale);
    }
    if (isSelected()) {
        painter->setPen(QPen(QColor(0, 90, 220), 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        QPointF h = r.bottomRight();
        // A line has its handle on its end point. For the rectangle (10, 20, 30, -5) the origin is
        // (-40, -60) and the end is (40, 15) mm, so the handle lands at (120, 0), the upper right
        // corner.
        if (m_view.kind == ReportView::Kind::Line)
            h = origin
                + (m_view.rect.topLeft() + QPointF(m_view.rect.width(), m_view.rect.height())) * kDesignScale;
        painter->fillRect(QRectF(h - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)),
                          QColor(0, 90, 220));
    }
    painter->restore();
}

// Has to find the same point as paint does, or the visible square and the area that reacts would
// drift apart.
bool DesignViewItem::onHandle(const QPointF &pos) const
{
    QPointF h = localRect().bottomRight();
    if (m_view.kind == ReportView::Kind::Line) {
        const QPointF origin = -m_view.rect.normalized().topLeft() * kDesignScale;
        h = origin
            + (m_view.rect.topLeft() + QPointF(m_view.rect.width(), m_view.rect.height())) * kDesignScale;
    }
    return std::abs(pos.x() - h.x()) <= kHandle && std::abs(pos.y() - h.y()) <= kHandle;
}

QVariant DesignViewItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The returned value replaces the requested position, so a drag moves in half-millimetre
    // steps: 41 units are 10.25 mm, snapped to 10.5 and returned as 42.
    if (change == ItemPositionChange && !m_settingView) {
        const QPointF p = value.toPointF() / kDesignScale;
        return QPointF(snap(p.x()), snap(p.y())) * kDesignScale;
    }
    if (change == ItemPositionHasChanged && !m_settingView) {
        // Shifting the rectangle leaves the signs of its width and height alone, so a line keeps
        // its direction.
        const QPointF delta = value.toPointF() / kDesignScale - m_view.rect.normalized().topLeft();
        m_view.rect.translate(delta);
    }
    return QGraphicsItem::itemChange(change, value);
}

void DesignViewItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only a view that is already selected can be resized. Skipping the base handler keeps a move
    // from starting at the same time.
    if (event->button() == Qt::LeftButton && isSelected() && onHandle(event->pos())) {
        m_resizing = true;
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void DesignViewItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_resizing) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    const QPointF bandPos = parentItem()->mapFromScene(event->scenePos()) / kDesignScale;
    ReportView v = m_view;
    // Measured from the stored corner, which for a line is its start point: that stays put while
    // the end may pass to either side of it. Other kinds are held to at least 1 mm.
    double dx = snap(bandPos.x() - v.rect.x()), dy = snap(bandPos.y() - v.rect.y());
    if (v.kind == ReportView::Kind::Line) {
        // Nearly level or upright lines snap straight.
        if (std::abs(dy) < 1)
            dy = 0;
        if (std::abs(dx) < 1)
            dx = 0;
    } else {
        dx = std::max(1.0, dx);
        dy = std::max(1.0, dy);
    }
    v.rect.setWidth(dx);
    v.rect.setHeight(dy);
    setView(v);
    notify();
}

void DesignViewItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // A resize ends before the band search below, so enlarging a view cannot carry it into another
    // band.
    if (m_resizing) {
        m_resizing = false;
        notify();
        return;
    }
    QGraphicsItem::mouseReleaseEvent(event);
    // Dropped over another band: the view moves into it.
    const QPointF centre = mapToScene(localRect().center());
    // The scene lists the topmost item first. Views fail the cast and are passed over; the first
    // band met decides, and the view's own band ends the search.
    for (QGraphicsItem *it : scene()->items(centre)) {
        auto *target = qgraphicsitem_cast<DesignBandItem *>(it);
        if (target && target != parentItem()) {
            // Read before the change of parent: the item keeps its local position, so its scene
            // position jumps along with the new band.
            const QPointF scenePos = this->scenePos();
            setParentItem(target);
            const QPointF p = target->mapFromScene(scenePos) / kDesignScale;
            ReportView v = m_view;
            const QPointF delta = QPointF(snap(p.x()), snap(p.y())) - v.rect.normalized().topLeft();
            v.rect.translate(delta);
            setView(v);
            break;
        }
        if (target)
            break;
    }
    notify();
}

void DesignViewItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(isSelected() && onHandle(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    QGraphicsItem::hoverMoveEvent(event);
}

// Does nothing while the item is in no scene, or in one of another type, because the cast then
// gives null.
void DesignViewItem::notify()
{
    if (auto *s = qobject_cast<DesignScene *>(scene()))
        s->viewEdited(this);
}

// Takes the height first, while setSizeMm takes the width first; both are doubles, so a swapped
// pair goes unnoticed.
DesignBandItem::DesignBandItem(ReportBand::Kind kind, double heightMm, double widthMm) : m_kind(kind)
{
    setRect(0, 0, widthMm * kDesignScale, heightMm * kDesignScale);
    setFlag(ItemIsSelectable);
    setZValue(-1);
}

void DesignBandItem::setSizeMm(double widthMm, double heightMm)
{
    setRect(0, 0, widthMm * kDesignScale, heightMm * kDesignScale);
}

QList<DesignViewItem *> DesignBandItem::viewItems() const
{
    QList<DesignViewItem *> out;
    for (QGraphicsItem *c : childItems())
        if (auto *v = qgraphicsitem_cast<DesignViewItem *>(c))
            out << v;
    return out;
}

void DesignBandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = rect();
    painter->fillRect(r, isSelected() ? QColor(255, 250, 225) : Qt::white);
    painter->setPen(QPen(isSelected() ? QColor(0, 90, 220) : QColor(150, 150, 150), 0));
    painter->drawRect(r);
    QFont f = painter->font();
    f.setPixelSize(11);
    painter->setFont(f);
    painter->setPen(QColor(120, 120, 120));
    const QString caption
        = QStringLiteral("%1  %2 mm").arg(ReportNames::bandCaption(m_kind)).arg(heightMm(), 0, 'g', 4);
    // The caption lies above the band, in the strip that boundingRect adds at the top; drawn
    // outside that area it would leave traces.
    painter->drawText(QRectF(r.left(), r.top() - 15, r.width(), 14), Qt::AlignLeft | Qt::AlignBottom,
                      caption);
}
