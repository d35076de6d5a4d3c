#pragma once

#include "catalogue/items/PagedList.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

// The second catalogue ("masternew"): read-only searches of masterdb and
// masterdbqk, and what a chosen record puts into the book or periodical
// being edited.
namespace sources {

// Rows of the table whose column equals the value, or contains it when fuzzy
// (Latin letters without regard to case), every column; the column is
// checked against the table first. Throws DbError.
QList<QVariantMap> searchSecondCatalogue(const QSqlDatabase &db, const QString &table, const QString &column,
                                         const QString &value, bool fuzzy,
                                         catalogue::ListFilter *filterUsed = nullptr);
QList<QVariantMap> rerunSecondCatalogue(const QSqlDatabase &db, const QString &table,
                                        const catalogue::ListFilter &filter);

// The book columns of a masterdb row; ssh is getSsh of its ClassCode.
QVariantMap bookFromMaster(const QVariantMap &row, const QString &ssh);
// The periodical columns of a masterdbqk row.
QVariantMap periodicalFromMaster(const QVariantMap &row);

} // namespace sources
