#pragma once

#include "core/Tdm.h"

#include <QSqlDatabase>

namespace circulation {

// The connection a circulation window works on: the one it was given
// (tests, tools), else the data module's main connection.
inline QSqlDatabase circulationDb(const QSqlDatabase &given)
{
    if (given.isValid())
        return given;
    return Tdm::exists() ? Tdm::instance().ADOConnection1() : QSqlDatabase();
}

} // namespace circulation
