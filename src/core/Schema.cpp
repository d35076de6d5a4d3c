#include "core/Schema.h"

#include "core/Db.h"

namespace Schema {

void create(const QSqlDatabase &, Database, const Options &)
{
}

QStringList tableNames(Database)
{
    return {};
}

} // namespace Schema
