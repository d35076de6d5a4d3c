/*
 * Passes the catalogue windows' questions on to the shared core LoginState and keeps no copy of
 * the answers.
 */
#include "catalogue/LoginState.h"

#include "core/LoginState.h"

namespace catalogue {

QString currentOperatorName()
{
    return LoginState::instance().OperatorName;
}

int currentOneToOne(const QSqlDatabase &db)
{
    return LoginState::instance().oneToOne(db);
}

QString currentKindCondition(const QSqlDatabase &db)
{
    return LoginState::instance().kindCondition(db);
}

} // namespace catalogue
