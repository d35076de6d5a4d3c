#pragma once

#include "core/SchemaDatabase.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of the main database, of the catalogue server ("allmarc") and
// of the second catalogue ("masternew"), as DDL for SQLite and PostgreSQL.
namespace Schema {

struct Options {
    // userlogin's first row (the web catalogue's initial password).
    QString initialWebPassword;
};

// Creates every table with its seed rows in one transaction; throws DbError.
void create(const QSqlDatabase &db, Database which, const Options &options = {});
// Table names in creation order.
QStringList tableNames(Database which);
// The one-column dictionaries (table name = column name).
QStringList dictionaryTables();

} // namespace Schema
