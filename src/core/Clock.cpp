/*
 * Reads the system clock unless one process-wide fixed time overrides it.
 */
#include "core/Clock.h"

namespace {
QDateTime &fixedNow()
{
    static QDateTime value;
    return value;
}
} // namespace

namespace Clock {

QDate today()
{
    return now().date();
}

QDateTime now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

void setNow(const QDateTime &fixed)
{
    fixedNow() = fixed;
}

void reset()
{
    // An invalid QDateTime sends now() back to the system clock.
    fixedNow() = QDateTime();
}

} // namespace Clock
