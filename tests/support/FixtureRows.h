#pragma once

// Rows the tests start from, in any table: columns by name, values bound,
// dates as each engine stores them.

#include "core/Db.h"
#include "core/Dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace fixture {

namespace detail {

inline QSqlQuery insert(const QSqlDatabase &db, const QString &table, const QVariantMap &values,
                        const QString &returning)
{
    QStringList cols;
    QStringList marks;
    QVariantList binds;
    const Dialect d = Dialect::of(db);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << Dialect::quote(it.key());
        marks << QStringLiteral("?");
        binds << (it.value().typeId() == QMetaType::QDate ? d.dateValue(it.value().toDate()) : it.value());
    }
    return Db::exec(
        db,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Dialect::quote(table), cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))
            + returning,
        binds);
}

} // namespace detail

inline void insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    detail::insert(db, table, values, QString());
}

// The same with columns and values in pairs.
inline void insertRow(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                      const QVariantList &values)
{
    QVariantMap row;
    for (int i = 0; i < columns.size(); ++i)
        row.insert(columns.at(i), values.value(i));
    insertRow(db, table, row);
}

// Inserts the row and answers its "ID".
inline qint64 insertRowId(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    QSqlQuery q = detail::insert(db, table, values, QStringLiteral(R"( RETURNING "ID")"));
    q.next();
    return q.value(0).toLongLong();
}

} // namespace fixture
