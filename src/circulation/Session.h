#pragma once

#include <QString>

// The log-in state the reader windows read from the log-in form.
namespace circulation::Session {

// The operator who logged in; empty before a log-in.
QString operatorName();
// [参数设置].有效期 as read at the last log-in: the years a card is valid.
int cardValidYears();

} // namespace circulation::Session
