#pragma once

#include <QSqlDatabase>
#include <QString>

// Saved conditions in [查询条件], one name per table list. Throw DbError.
namespace SavedConditions {

bool exists(const QSqlDatabase &db, const QString &tableNames, const QString &name);
// False, writing nothing, when the name is taken for that table list.
bool save(const QSqlDatabase &db, const QString &tableNames, const QString &name, const QString &text);
void remove(const QSqlDatabase &db, const QString &tableNames, const QString &name);
// The query of the saved-conditions window, and its one bound value.
QString listSql();

} // namespace SavedConditions
