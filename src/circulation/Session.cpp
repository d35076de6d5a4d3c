/*
 * Passes the operator name and card validity on from LoginState at each call.
 */
#include "circulation/Session.h"

#include "core/LoginState.h"

namespace circulation::Session {

QString operatorName()
{
    return LoginState::instance().OperatorName;
}

int cardValidYears()
{
    return LoginState::instance().CardValidYears;
}

} // namespace circulation::Session
