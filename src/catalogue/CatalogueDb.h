#pragma once

#include "core/Tdm.h"

#include <QSqlDatabase>

namespace catalogue {

// The connection a catalogue window works on: the one it was given (tests,
// tools), else the data module's main connection.
inline QSqlDatabase catalogueDb(const QSqlDatabase &given)
{
    if (given.isValid())
        return given;
    return Tdm::exists() ? Tdm::instance().ADOConnection1() : QSqlDatabase();
}

} // namespace catalogue
