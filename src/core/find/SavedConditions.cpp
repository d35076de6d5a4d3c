/*
 * Stores condition texts under a table list and a name, with all values bound. The table list is
 * compared as one string, so "A,B" and "B,A" hold separate conditions.
 */
#include "core/find/SavedConditions.h"

#include "core/Db.h"

namespace SavedConditions {

bool exists(const QSqlDatabase &db, const QString &tableNames, const QString &name)
{
    return Db::scalar(
               db, QStringLiteral(R"(SELECT count(*) FROM "查询条件" WHERE "表名称" = ? AND "条件名称" = ?)"),
               { tableNames, name })
               .toInt()
        > 0;
}

bool save(const QSqlDatabase &db, const QString &tableNames, const QString &name, const QString &text)
{
    // An existing condition is not overwritten; to replace one, remove() it first and then save
    // again.
    if (exists(db, tableNames, name))
        return false;
    Db::exec(db,
             QStringLiteral(R"(INSERT INTO "查询条件" ("表名称", "条件名称", "条件内容") VALUES (?, ?, ?))"),
             { tableNames, name, text });
    return true;
}

void remove(const QSqlDatabase &db, const QString &tableNames, const QString &name)
{
    Db::exec(db, QStringLiteral(R"(DELETE FROM "查询条件" WHERE "表名称" = ? AND "条件名称" = ?)"),
             { tableNames, name });
}

// The placeholder takes the same table list string that save() was given.
QString listSql()
{
    return QStringLiteral(
        R"(SELECT "条件名称", "条件内容" FROM "查询条件" WHERE "表名称" = ? ORDER BY "条件名称")");
}

} // namespace SavedConditions
