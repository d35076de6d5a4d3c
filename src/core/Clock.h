#pragma once

#include <QDate>
#include <QDateTime>

// Today and now for every rule; tests fix them.
namespace Clock {

QDate today();
QDateTime now();
void setNow(const QDateTime &fixed);
void reset();

} // namespace Clock
