#pragma once

#include "core/Db.h"
#include "core/Messages.h"
#include "core/Tdm.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>

namespace catalogue {

// The connection a catalogue window works on: the one it was given (tests,
// tools), else the data module's main connection.
inline QSqlDatabase catalogueDb(const QSqlDatabase &given)
{
    if (given.isValid())
        return given;
    return Tdm::exists() ? Tdm::instance().ADOConnection1() : QSqlDatabase();
}

// The fields a label design offers: the grid's, else the table's; nothing,
// with the database's text shown, when the table's cannot be read.
inline std::optional<QStringList> designFields(const QStringList &gridFields, const QSqlDatabase &db,
                                               const QString &table)
{
    if (!gridFields.isEmpty())
        return gridFields;
    try {
        return Db::columns(db, table);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return std::nullopt;
    }
}

} // namespace catalogue
