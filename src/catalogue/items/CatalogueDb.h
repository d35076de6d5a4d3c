#pragma once

#include "core/Db.h"
#include "core/Messages.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>

namespace catalogue {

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
