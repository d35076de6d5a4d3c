/*
 * Reads the desk switches from LoginState on each call and caches nothing.
 */
#include "circulation/DeskSession.h"

#include "core/LoginState.h"

namespace circulation::Session {

int oneToOne()
{
    return LoginState::instance().OneToOne;
}

int returnMode()
{
    return LoginState::instance().ReturnMode;
}

} // namespace circulation::Session
