#pragma once

// Rows for the statistics tests: any table, chosen columns, dates bound as
// each engine stores them.

#include "FixtureRows.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/LoginState.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

namespace stats {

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
