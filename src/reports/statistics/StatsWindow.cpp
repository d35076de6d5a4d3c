/*
 * Gives the statistics windows today's date, month and day padded to two digits, and value edits
 * starting at 0.
 */
#include "reports/statistics/StatsWindow.h"

#include "core/Clock.h"
#include "core/FormHelpers.h"

#include <QLineEdit>

namespace reports {

QString todayText()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

QLineEdit *valueEdit(QWidget *parent, const char *name)
{
    auto *e = FormHelpers::edit(parent, name, true);
    e->setText(QStringLiteral("0"));
    return e;
}

} // namespace reports
