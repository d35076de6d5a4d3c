#pragma once

#include <QString>

#include <atomic>

#include <sqlite3.h>

namespace Db {

// The SQLite C functions this program calls beside the Qt driver, from the
// library the driver runs on. The program does not link the library: it is
// loaded by its soname on first use, so the driver's copy (loaded with the
// driver, on the database's thread at the start) is the one used, and
// starting the program does not wait to load and link it.
#define TSG_SQLITE_FUNCTIONS(F)                                                                                        \
    F(config) F(sourceid) F(open_v2) F(close) F(exec) F(errmsg) F(extended_errcode) F(db_handle) F(db_filename)       \
    F(prepare_v2) F(step) F(reset) F(finalize) F(bind_parameter_count) F(clear_bindings) F(bind_null) F(bind_int)     \
    F(bind_int64) F(bind_double) F(bind_text) F(bind_text16) F(bind_blob) F(column_type) F(column_int64)              \
    F(column_double) F(column_text) F(column_blob) F(column_bytes) F(progress_handler) F(create_collation_v2)

struct SqliteFunctions
{
#define TSG_SQLITE_MEMBER(name) decltype(&::sqlite3_##name) name = nullptr;
    TSG_SQLITE_FUNCTIONS(TSG_SQLITE_MEMBER)
#undef TSG_SQLITE_MEMBER
};

// The functions, the library loaded on the first call; nullptr, with the
// reason in *error, when it cannot be. The same for the whole run.
const SqliteFunctions *sqliteFunctions(QString *error = nullptr);

namespace detail {
// Set once sqliteFunctions() has loaded them: a read costs no call, since
// the passes over whole tables make several calls for each row.
extern std::atomic<const SqliteFunctions *> loadedSqlite;
} // namespace detail

// The functions, where a handle from sqliteHandle() shows they are there.
inline const SqliteFunctions &sqlite()
{
    return *detail::loadedSqlite.load(std::memory_order_acquire);
}

} // namespace Db
