#pragma once

// Rows for the statistics tests: any table, chosen columns, dates bound as
// each engine stores them.

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/LoginState.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

namespace stats {

inline void insert(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    QStringList cols, marks;
    QVariantList binds;
    const Dialect d = Dialect::of(db);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << Dialect::quote(it.key());
        marks << QStringLiteral("?");
        binds << (it.value().typeId() == QMetaType::QDate ? d.dateValue(it.value().toDate()) : it.value());
    }
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(Dialect::quote(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             binds);
}

// The switches as a log-in would have read them.
inline void setSwitches(int oneToOne, const QString &kindCondition = QStringLiteral("[书籍名称]"))
{
    LoginState &s = LoginState::instance();
    s.reset();
    s.OneToOne = oneToOne;
    s.KindCondition = kindCondition;
    s.ParametersRead = true;
}

} // namespace stats
