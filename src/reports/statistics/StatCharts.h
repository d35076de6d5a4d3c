#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

class QWidget;

// The statistics windows' charts, on Qt Charts: pies with value marks and
// bar charts with the value on each bar, no axes to pan or zoom. Qt Charts
// is the module "charts" (platform/Module.h), loaded with the first chart;
// a chart view is handled as a QWidget here.
namespace reports {

using ChartPoints = QList<QPair<QString, double>>;

// A chart view named as the window's chart component ("Chart1").
// Without the module, a plain widget of that name that says why.
QWidget *makeChartView(QWidget *parent, const char *name, const QString &title = QString());

// Replaces the chart's series by one pie series named `seriesName`.
void setPie(QWidget *view, const QString &seriesName, const ChartPoints &slices);
// One bar per point, each in its own colour, the value written on it.
void setColouredBars(QWidget *view, const QString &seriesName, const ChartPoints &bars);
// Two bar series over the same labels, in the given colours.
void setPairedBars(QWidget *view, const QStringList &labels, const QString &firstName,
                   const QList<double> &first, const QColor &firstColour, const QString &secondName,
                   const QList<double> &second, const QColor &secondColour);
// Removes every series (and axis).
void clearChart(QWidget *view);

// What the chart shows, for tests: per series name, its labels and values;
// for a pie also where each slice's value mark is written (a null rectangle
// where it is left out) and the legend's entries.
struct ChartSeriesContent
{
    QString name;
    QStringList labels;
    QList<double> values;
    QList<QRectF> marks = {};
    QStringList legend = {};
};
QList<ChartSeriesContent> chartContent(QWidget *view);

} // namespace reports
