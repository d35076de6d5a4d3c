/*
 * Fills the table of SQLite functions and publishes its address for sqlite().
 */
#include "core/SqliteLibrary.h"

#include "platform/Module.h"

namespace Db {

namespace {

bool fill(SqliteFunctions &f, QString *error)
{
#define TSG_SQLITE_RESOLVE(name) &&platform::libraryFunction(TSG_SQLITE_SONAME, "sqlite3_" #name, f.name, error)
    // Expands to true && libraryFunction(...) && ..., so the first name that fails ends the chain.
    return true TSG_SQLITE_FUNCTIONS(TSG_SQLITE_RESOLVE);
#undef TSG_SQLITE_RESOLVE
}

} // namespace

std::atomic<const SqliteFunctions *> detail::loadedSqlite { nullptr };

const SqliteFunctions *sqliteFunctions(QString *error)
{
    const SqliteFunctions *f = platform::functionTable<SqliteFunctions, fill>(error);
    // Pairs with the acquire load in sqlite().
    if (f)
        detail::loadedSqlite.store(f, std::memory_order_release);
    return f;
}

} // namespace Db
