// The statistics charts over Qt Charts, a module of its own (platform/Module.h).
#include "reports/StatCharts.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

using namespace reports;

namespace {

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads 0.3, and 3.0 reads 3.
QString valueText(double v)
{
    return QString::number(v, 'g', 15);
}

QBarCategoryAxis *categoryAxis(QChart *chart, const QStringList &labels)
{
    auto *axis = new QBarCategoryAxis(chart);
    // Equal labels would fold into one category: keep every bar.
    QStringList unique;
    for (const QString &l : labels) {
        QString u = l;
        // Each repeat gets one more trailing space: three labels "A" become "A", "A " and "A  ".
        // tsg_chartContent trims the spaces off again.
        while (unique.contains(u))
            u += QLatin1Char(' ');
        unique << u;
    }
    axis->append(unique);
    return axis;
}

// The series must already belong to the chart, and the axes are added to the chart before being
// attached, because Qt refuses to attach an axis to a series when either is outside the chart.
void addAxes(QChart *chart, QAbstractBarSeries *series, const QStringList &labels, double top)
{
    QBarCategoryAxis *x = categoryAxis(chart, labels);
    auto *y = new QValueAxis(chart);
    // The extra 15 percent leaves headroom above the tallest bar: a top of 100 asks for 0 to 115,
    // before the rounding to nice numbers. A top of 0 would give an empty range, so 0 to 1 is
    // used.
    y->setRange(0, top > 0 ? top * 1.15 : 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%g"));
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
    chart->removeAllSeries();
    // axes() returns a list of its own, so removing while looping is fine. removeAxis gives
    // ownership back to the caller, hence the delete; removeAllSeries deletes the series itself.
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
    // The view takes ownership of the chart, so deleting the view, directly or through its parent,
    // frees both.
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

// The old content goes first, so an empty list leaves an empty pie. A widget that is not a chart
// view is ignored.
TSG_CHARTS_EXPORT void tsg_setPie(QWidget *w, const QString &seriesName, const ChartPoints &slices)
{
    QChartView *view = clearedView(w);
    if (!view)
        return;
    auto *series = new QPieSeries;
    series->setObjectName(seriesName);
    for (const auto &[label, value] : slices) {
        QPieSlice *s = series->append(label + QStringLiteral(" ") + valueText(value), value);
        // The visible label includes the value, as in "Maps 12" for 12 maps, so the bare name is
        // kept as a property for tsg_chartContent to read back.
        s->setProperty("name", label);
        s->setLabelVisible(true);
    }
    view->chart()->addSeries(series);
}

TSG_CHARTS_EXPORT void tsg_setColouredBars(QWidget *w, const QString &seriesName, const ChartPoints &bars)
{
    QChartView *view = clearedView(w);
    // The view is cleared before this test, so an empty list leaves a blank chart without axes.
    if (!view || bars.isEmpty())
        return;
    // One set per bar, holding its value at its own place only: every bar
    // gets a colour of its own.
    auto *series = new QStackedBarSeries;
    series->setObjectName(seriesName);
    QStringList labels;
    double top = 0;
    for (int i = 0; i < bars.size(); ++i) {
        auto *set = new QBarSet(bars[i].first);
        // Values 5 and 7 give the sets (5, 0) and (0, 7). Stacked, the columns still stand 5 and 7
        // high, so the largest single value serves as the top of the axis.
        for (int j = 0; j < bars.size(); ++j)
            *set << (i == j ? bars[i].second : 0.0);
        series->append(set);
        labels << bars[i].first;
        top = std::max(top, bars[i].second);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    view->chart()->addSeries(series);
    addAxes(view->chart(), series, labels, top);
}

// Values are matched to labels by position: first[i] and second[i] stand side by side over
// labels[i], so both lists must follow the order of the labels.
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
    // Starting from 0 means that empty or wholly negative lists yield a top of 0, which addAxes
    // turns into the range 0 to 1.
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
    addAxes(view->chart(), series, labels, top);
}

// Reads back what the setters drew: one entry for a pie or a set of coloured bars, but two for
// paired bars, one per set. A cleared chart, or a widget that is not a chart view, gives an empty
// list.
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
            out << c;
        } else if (auto *stacked = qobject_cast<QStackedBarSeries *>(s)) {
            ChartSeriesContent c { stacked->objectName(), {}, {} };
            const QList<QBarSet *> sets = stacked->barSets();
            for (int i = 0; i < sets.size(); ++i) {
                c.labels << sets[i]->label();
                // Set i holds its real value at index i and zeros elsewhere, so reading the
                // diagonal restores the original list.
                c.values << sets[i]->at(i);
            }
            out << c;
        } else if (auto *bars = qobject_cast<QBarSeries *>(s)) {
            QStringList labels;
            for (QAbstractAxis *axis : bars->attachedAxes()) {
                // The category axis is the only place where the labels of paired bars are kept;
                // the value axis fails this cast and is passed over.
                if (auto *cat = qobject_cast<QBarCategoryAxis *>(axis))
                    labels = cat->categories();
            }
            for (QBarSet *set : bars->barSets()) {
                ChartSeriesContent c { set->label(), {}, {} };
                for (int i = 0; i < set->count(); ++i) {
                    // value(i) gives an empty label when a set has more values than there are
                    // categories.
                    c.labels << labels.value(i).trimmed();
                    c.values << set->at(i);
                }
                out << c;
            }
        }
    }
    return out;
}

