#pragma once

#include <QString>

// The log-in state the reader windows read from the log-in form.
namespace circulation::Session {

// The operator who logged in; empty before a log-in.
QString operatorName();

} // namespace circulation::Session
