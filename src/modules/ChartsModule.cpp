// The statistics charts over Qt Charts, a module of its own (platform/Module.h).
#include "reports/statistics/StatCharts.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QHash>
#include <QLegend>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QValueAxis>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace reports;

namespace {

// Hues a golden angle apart: neighbours differ, and no two of a few
// hundred bars look alike.
QColor barColour(int i)
{
    return QColor::fromHsv(int(std::fmod(i * 137.508, 360.0)), 170, 235);
}

// A brush that paints category i of n, across the plot's width, in bar
// colour i. The bars' rectangles lie in the plot's own coordinates, from 0
// to its width; the colour changes between the bars, never within one.
QBrush colouredBands(const QRectF &plot, int n)
{
    QLinearGradient g(QPointF(0, 0), QPointF(std::max<qreal>(plot.width(), 1), 0));
    QGradientStops stops;
    stops.reserve(2 * n);
    const double edge = 0.05 / n;
    for (int i = 0; i < n; ++i) {
        const QColor c = barColour(i);
        stops << QGradientStop(double(i) / n + edge, c) << QGradientStop(double(i + 1) / n - edge, c);
    }
    g.setStops(stops);
    return QBrush(g);
}

QString valueText(double v)
{
    return QString::number(v, 'g', 15);
}

// The value above each bar of a one-set series, all written by this one
// item; a value that would run into the one before it is left out.
class BarValueMarks : public QGraphicsItem
{
public:
    BarValueMarks(QChart *chart, QAbstractBarSeries *series, const QList<double> &values)
        : QGraphicsItem(chart), m_chart(chart), m_series(series), m_values(values)
    {
        setZValue(10);
    }

    enum { Type = UserType + 1 };
    int type() const override { return Type; }

    void relayout()
    {
        prepareGeometryChange();
        m_bounds = m_chart->plotArea().adjusted(0, -QFontMetricsF(m_chart->font()).height(), 0, 0);
    }

    QRectF boundingRect() const override { return m_bounds; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QFontMetricsF fm(m_chart->font());
        painter->setFont(m_chart->font());
        painter->setPen(Qt::black);
        qreal right = -1e9;
        for (int i = 0; i < m_values.size(); ++i) {
            const QString text = valueText(m_values[i]);
            const QPointF at = m_chart->mapToPosition(QPointF(i, m_values[i]), m_series);
            const qreal width = fm.horizontalAdvance(text);
            const qreal left = at.x() - width / 2;
            if (left < right + 2)
                continue;
            painter->drawText(QPointF(left, at.y() - fm.descent() - 1), text);
            right = left + width;
        }
    }

private:
    QChart *m_chart;
    QAbstractBarSeries *m_series;
    QList<double> m_values;
    QRectF m_bounds;
};

// The value marks of a pie, all written by this one item: each slice's
// label and value at the end of a short arm, beside the pie. The larger
// slices are marked first; a mark that would run into one already placed or
// leave the plot is left out, and so is an empty slice's: the legend lists
// every slice with its value.
class PieValueMarks : public QGraphicsItem
{
public:
    PieValueMarks(QChart *chart, QPieSeries *series) : QGraphicsItem(chart), m_chart(chart), m_series(series)
    {
        setZValue(10);
    }

    enum { Type = UserType + 2 };
    int type() const override { return Type; }

    void relayout()
    {
        prepareGeometryChange();
        const QRectF plot = m_chart->plotArea();
        const QFontMetricsF fm(m_chart->font());
        const QPointF centre(plot.left() + plot.width() * m_series->horizontalPosition(),
                             plot.top() + plot.height() * m_series->verticalPosition());
        const qreal radius = std::min(plot.width(), plot.height()) / 2 * m_series->pieSize();
        // Long enough that a mark above or below the pie clears it.
        const qreal arm = std::max(fm.height() / 2 + 2, radius * 0.15);
        const QList<QPieSlice *> slices = m_series->slices();
        QList<int> order(slices.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return slices[a]->value() > slices[b]->value(); });
        m_marks = QList<Mark>(slices.size());
        for (int i : order) {
            const QPieSlice *s = slices[i];
            if (!(s->value() > 0) || !(s->angleSpan() > 0))
                continue;
            const qreal angle = qDegreesToRadians(s->startAngle() + s->angleSpan() / 2);
            const QPointF direction(std::sin(angle), -std::cos(angle));
            Mark m;
            m.edge = centre + radius * direction;
            m.elbow = centre + (radius + arm) * direction;
            const QSizeF size(fm.horizontalAdvance(s->label()), fm.height());
            const qreal left = direction.x() >= 0 ? m.elbow.x() + 3 : m.elbow.x() - 3 - size.width();
            m.text = QRectF(QPointF(left, m.elbow.y() - size.height() / 2), size);
            const QRectF spaced = m.text.adjusted(-2, -1, 2, 1);
            const bool clear = std::none_of(m_marks.begin(), m_marks.end(), [&](const Mark &placed) {
                return !placed.text.isNull() && placed.text.intersects(spaced);
            });
            if (clear && plot.contains(m.text))
                m_marks[i] = m;
        }
        m_bounds = plot;
    }

    // Per slice, where its mark is written; a null rectangle where it is left out.
    QList<QRectF> textRects() const
    {
        QList<QRectF> out;
        for (const Mark &m : m_marks)
            out << m.text;
        return out;
    }

    QRectF boundingRect() const override { return m_bounds; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setFont(m_chart->font());
        painter->setPen(Qt::black);
        const QList<QPieSlice *> slices = m_series->slices();
        for (int i = 0; i < m_marks.size() && i < slices.size(); ++i) {
            const Mark &m = m_marks[i];
            if (m.text.isNull())
                continue;
            painter->drawLine(m.edge, m.elbow);
            painter->drawText(m.text, Qt::AlignLeft | Qt::AlignVCenter, slices[i]->label());
        }
    }

private:
    struct Mark
    {
        QPointF edge, elbow;
        QRectF text;
    };
    QChart *m_chart;
    QPieSeries *m_series;
    QList<Mark> m_marks;
    QRectF m_bounds;
};

PieValueMarks *pieMarks(QChart *chart)
{
    for (QGraphicsItem *item : chart->childItems()) {
        if (item->type() == PieValueMarks::Type)
            return static_cast<PieValueMarks *>(item);
    }
    return nullptr;
}

// Equal labels would fold into one category (a category axis refuses them
// outright): a repeated label gets spaces until it is new, counted per label
// so that many equal labels stay linear.
QStringList uniqueLabels(const QStringList &labels)
{
    QStringList unique;
    unique.reserve(labels.size());
    QSet<QString> seen;
    seen.reserve(labels.size());
    QHash<QString, int> repeats;
    for (const QString &l : labels) {
        QString u = l;
        if (seen.contains(u)) {
            int &spaces = repeats[l];
            do
                u = l + QString(++spaces, QLatin1Char(' '));
            while (seen.contains(u));
        }
        seen.insert(u);
        unique << u;
    }
    return unique;
}

QBarCategoryAxis *categoryAxis(QChart *chart, const QStringList &labels)
{
    auto *axis = new QBarCategoryAxis(chart);
    axis->append(uniqueLabels(labels));
    return axis;
}

QValueAxis *valueAxis(QChart *chart, double top)
{
    auto *y = new QValueAxis(chart);
    y->setRange(0, top > 0 ? top * 1.15 : 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%g"));
    return y;
}

void addAxes(QChart *chart, QAbstractBarSeries *series, QAbstractAxis *x, double top)
{
    QValueAxis *y = valueAxis(chart, top);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

QChartView *viewOf(QWidget *w)
{
    return qobject_cast<QChartView *>(w);
}

// The chart's view emptied of its series and axes; nullptr for a widget
// that is not a chart view.
QChartView *clearedView(QWidget *w)
{
    QChartView *view = viewOf(w);
    if (!view)
        return nullptr;
    QChart *chart = view->chart();
    for (QGraphicsItem *item : chart->childItems()) {
        if (item->type() == BarValueMarks::Type || item->type() == PieValueMarks::Type)
            delete item;
    }
    chart->removeAllSeries();
    chart->legend()->hide();
    for (QAbstractAxis *a : chart->axes()) {
        chart->removeAxis(a);
        delete a;
    }
    return view;
}

} // namespace

#define TSG_CHARTS_EXPORT extern "C" Q_DECL_EXPORT

TSG_CHARTS_EXPORT QWidget *tsg_makeChartView(QWidget *parent, const char *name, const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setRubberBand(QChartView::NoRubberBand);
    view->setMinimumHeight(180);
    return view;
}

TSG_CHARTS_EXPORT void tsg_clearChart(QWidget *w)
{
    clearedView(w);
}

TSG_CHARTS_EXPORT void tsg_setPie(QWidget *w, const QString &seriesName, const ChartPoints &slices)
{
    QChartView *view = clearedView(w);
    if (!view)
        return;
    auto *series = new QPieSeries;
    series->setObjectName(seriesName);
    for (const auto &[label, value] : slices) {
        QPieSlice *s = series->append(label + QStringLiteral(" ") + valueText(value), value);
        s->setProperty("name", label);
    }
    QChart *chart = view->chart();
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->show();
    auto *marks = new PieValueMarks(chart, series);
    QObject::connect(chart, &QChart::plotAreaChanged, series, [marks] { marks->relayout(); });
    // The legend takes its room now, so that the marks are placed in the
    // plot that is drawn.
    chart->layout()->activate();
    marks->relayout();
}

TSG_CHARTS_EXPORT void tsg_setColouredBars(QWidget *w, const QString &seriesName, const ChartPoints &bars)
{
    QChartView *view = clearedView(w);
    if (!view || bars.isEmpty())
        return;
    // One set of N values. Qt Charts lays out a set per bar, and a text item
    // per bar label, in time that grows with the square of N: the colours
    // come from the set's brush instead (a gradient across the plot that
    // holds each bar's own colour over its category), the values from one
    // item that writes them all.
    auto *series = new QBarSeries;
    series->setObjectName(seriesName);
    auto *set = new QBarSet(seriesName);
    QStringList labels;
    labels.reserve(bars.size());
    QList<double> values;
    values.reserve(bars.size());
    double top = 0;
    for (const auto &[label, value] : bars) {
        values << value;
        labels << label;
        top = std::max(top, value);
    }
    set->append(values);
    set->setBorderColor(Qt::transparent);
    series->append(set);
    QChart *chart = view->chart();
    chart->addSeries(series);
    QBarCategoryAxis *axis = categoryAxis(chart, labels);
    addAxes(chart, series, axis, top);
    auto *marks = new BarValueMarks(chart, series, values);
    const int n = int(bars.size());
    auto layOut = [set, marks, axis, n](const QRectF &plot) {
        set->setBrush(colouredBands(plot, n));
        marks->relayout();
        // Narrower than a character, a category's label would be drawn as
        // "…" by a text item of its own: the labels show while they fit.
        axis->setLabelsVisible(plot.width() >= 12.0 * n);
    };
    QObject::connect(chart, &QChart::plotAreaChanged, set, layOut);
    layOut(chart->plotArea());
}

TSG_CHARTS_EXPORT void tsg_setPairedBars(QWidget *w, const QStringList &labels, const QString &firstName,
                                         const QList<double> &first, const QColor &firstColour,
                                         const QString &secondName, const QList<double> &second,
                                         const QColor &secondColour)
{
    QChartView *view = clearedView(w);
    if (!view || labels.isEmpty())
        return;
    auto *series = new QBarSeries;
    auto *a = new QBarSet(firstName);
    auto *b = new QBarSet(secondName);
    a->setColor(firstColour);
    b->setColor(secondColour);
    a->setLabelColor(Qt::black);
    b->setLabelColor(Qt::black);
    double top = 0;
    for (double v : first) {
        *a << v;
        top = std::max(top, v);
    }
    for (double v : second) {
        *b << v;
        top = std::max(top, v);
    }
    series->append(a);
    series->append(b);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    view->chart()->addSeries(series);
    addAxes(view->chart(), series, categoryAxis(view->chart(), labels), top);
}

TSG_CHARTS_EXPORT QList<ChartSeriesContent> tsg_chartContent(QWidget *w)
{
    QList<ChartSeriesContent> out;
    QChartView *view = viewOf(w);
    if (!view)
        return out;
    for (QAbstractSeries *s : view->chart()->series()) {
        if (auto *pie = qobject_cast<QPieSeries *>(s)) {
            ChartSeriesContent c { pie->objectName(), {}, {} };
            for (QPieSlice *slice : pie->slices()) {
                c.labels << slice->property("name").toString();
                c.values << slice->value();
            }
            if (const PieValueMarks *marks = pieMarks(view->chart()))
                c.marks = marks->textRects();
            if (view->chart()->legend()->isVisible()) {
                for (QLegendMarker *m : view->chart()->legend()->markers(pie))
                    c.legend << m->label();
            }
            out << c;
        } else if (auto *bars = qobject_cast<QBarSeries *>(s)) {
            QStringList labels;
            for (QAbstractAxis *axis : bars->attachedAxes()) {
                if (auto *cat = qobject_cast<QBarCategoryAxis *>(axis))
                    labels = cat->categories();
            }
            for (QBarSet *set : bars->barSets()) {
                ChartSeriesContent c { set->label(), {}, {} };
                for (int i = 0; i < set->count(); ++i) {
                    c.labels << labels.value(i).trimmed();
                    c.values << set->at(i);
                }
                out << c;
            }
        }
    }
    return out;
}

