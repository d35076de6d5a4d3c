#pragma once

#include "core/reportengine/ReportTemplate.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <functional>

// The designer's canvas: one item per band, holding one item per view.
// Scene units are millimetres times kDesignScale.
constexpr double kDesignScale = 4.0;

class DesignBandItem;

class DesignViewItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 1 };
    explicit DesignViewItem(const ReportView &view, DesignBandItem *band);

    int type() const override { return Type; }
    const ReportView &view() const { return m_view; }
    // Sets the view (rect in band millimetres) and moves the item to it.
    void setView(const ReportView &view);
    DesignBandItem *band() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    QRectF localRect() const; // the view's rectangle in item coordinates (normalised)
    bool onHandle(const QPointF &pos) const;
    void notify();

    ReportView m_view;
    bool m_resizing = false;
    bool m_settingView = false;
};

class DesignBandItem : public QGraphicsRectItem
{
public:
    enum { Type = UserType + 2 };
    DesignBandItem(ReportBand::Kind kind, double heightMm, double widthMm);

    int type() const override { return Type; }
    ReportBand::Kind kind() const { return m_kind; }
    double heightMm() const { return rect().height() / kDesignScale; }
    void setSizeMm(double widthMm, double heightMm);
    QList<DesignViewItem *> viewItems() const;
    QRectF boundingRect() const override { return rect().adjusted(-1, -16, 1, 1); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    ReportBand::Kind m_kind;
};

// The scene tells the designer when an item was moved or resized by hand.
class DesignScene : public QGraphicsScene
{
    Q_OBJECT
public:
    using QGraphicsScene::QGraphicsScene;
    void viewEdited(DesignViewItem *item) { emit viewChanged(item); }

signals:
    void viewChanged(DesignViewItem *item);
};

// "文本", "条码", ... for the tool bar and the panel.
QString designKindCaption(ReportView::Kind kind);
// Sample data shown in place of placeholders on the canvas.
QString designSampleBarcode(ReportView::Symbology symbology);
