/*
 * Forwards chart calls to functions found by symbol name in the "charts" module, so this code
 * needs no Qt Charts types. makeChartView comes first and supplies the widget that the other calls
 * take. If a function cannot be found, a warning is logged and the call has no further effect, or
 * returns a placeholder or an empty list.
 */
#include "reports/statistics/StatCharts.h"

#include "platform/Module.h"

#include <QDebug>
#include <QLabel>

namespace reports {

namespace {

// The lookup knows only the symbol's name, so F must repeat the exported function's signature
// exactly; the compiler cannot check it.
template<class F> F *chartFunction(const char *symbol, QString *error = nullptr)
{
    QString why;
    auto *f = platform::moduleFunction<F>(QStringLiteral("charts"), symbol, &why);
    if (!f)
        qWarning().noquote() << why;
    if (error)
        *error = why;
    return f;
}

} // namespace

QWidget *makeChartView(QWidget *parent, const char *name, const QString &title)
{
    QString error;
    using Make = QWidget *(QWidget *, const char *, const QString &);
    if (auto *make = chartFunction<Make>("tsg_makeChartView", &error))
        return make(parent, name, title);
    // Carries the chart's object name, so a search by name finds a widget in either case. The
    // parent owns it.
    auto *placeholder = new QLabel(error, parent);
    placeholder->setObjectName(QString::fromLatin1(name));
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setWordWrap(true);
    placeholder->setMinimumHeight(180);
    return placeholder;
}

void setPie(QWidget *view, const QString &seriesName, const ChartPoints &slices)
{
    using Set = void(QWidget *, const QString &, const ChartPoints &);
    // Without the function the view is left untouched, which covers the placeholder label too.
    if (auto *set = chartFunction<Set>("tsg_setPie"))
        set(view, seriesName, slices);
}

void setColouredBars(QWidget *view, const QString &seriesName, const ChartPoints &bars)
{
    using Set = void(QWidget *, const QString &, const ChartPoints &);
    if (auto *set = chartFunction<Set>("tsg_setColouredBars"))
        set(view, seriesName, bars);
}

void setPairedBars(QWidget *view, const QStringList &labels, const QString &firstName, const QList<double> &first,
                   const QColor &firstColour, const QString &secondName, const QList<double> &second,
                   const QColor &secondColour)
{
    using Set = void(QWidget *, const QStringList &, const QString &, const QList<double> &, const QColor &,
                     const QString &, const QList<double> &, const QColor &);
    if (auto *set = chartFunction<Set>("tsg_setPairedBars"))
        set(view, labels, firstName, first, firstColour, secondName, second, secondColour);
}

void clearChart(QWidget *view)
{
    using Clear = void(QWidget *);
    if (auto *clear = chartFunction<Clear>("tsg_clearChart"))
        clear(view);
}

QList<ChartSeriesContent> chartContent(QWidget *view)
{
    using Content = QList<ChartSeriesContent>(QWidget *);
    auto *content = chartFunction<Content>("tsg_chartContent");
    // An empty list stands for both a missing function and a chart without series.
    return content ? content(view) : QList<ChartSeriesContent>();
}

} // namespace reports
