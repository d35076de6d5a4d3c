#pragma once

#include "core/LoginState.h"

class QString;

// What the log-in form asks of the main window once an operator is in, so
// that the form needs nothing else of it.
class SessionWindow
{
public:
    virtual ~SessionWindow() = default;
    // Applies the operator's rights and the branding, titles the window with
    // the library's name and shows it (or refreshes it when it is up).
    virtual void enterSession(const OperatorRights &rights, const QString &libraryName) = 0;
};
