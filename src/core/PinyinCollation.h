#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// The program's pinyin order of text in SQL, the order of the grid's own
// collator (zh_CN, digits as numbers), under one name on both engines:
// registered with every SQLite connection, an ICU collation on PostgreSQL.
// Indexes in this order let a title click read its first rows from an index.
namespace PinyinCollation {

// "tsg_pinyin", quoted for SQL.
QString quotedName();

// From now on every SQLite connection of this process opens with it, as
// the indexes in its order need for every write: the program, the
// installation tool and the upgrade call it before their first connection.
void registerWithEverySqliteConnection();
// Registers it with a connection opened before; true when it is there.
bool registerWith(sqlite3 *handle);

// Makes it available on db, outside a transaction: on SQLite registered
// with a connection that lacks it, on PostgreSQL made in the database where
// the server has ICU (another workstation may make it at the same moment).
// True when it is there afterwards.
bool ensure(const QSqlDatabase &db);
bool existsOnPostgres(const QSqlDatabase &db, const QString &quotedName);

} // namespace PinyinCollation
