#pragma once

#include "circulation/readers/Reader.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariant>

namespace circulation {

// A date column's value: QDate on PostgreSQL, ISO text on SQLite.
QDate dateOf(const QVariant &value);

// The reader of the current row of a query over Readers::columns() (or
// listColumns(), without the photo).
Reader readerFromQuery(const QSqlQuery &query);

} // namespace circulation
