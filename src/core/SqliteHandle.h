#pragma once

#include <QSqlDatabase>

struct sqlite3;

namespace Db {

// The SQLite connection under a Qt connection, when this program's SQLite
// library is the one the driver runs on; nothing otherwise.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

} // namespace Db
