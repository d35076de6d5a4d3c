#pragma once

#include "core/SchemaDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dialect;

// The tables as data: the DDL of both engines, the upgrade and the
// documentation all come from this one description.
namespace Schema {

enum class Type { AutoKey, Text, Memo, Integer, Number, Date, DateTime, Boolean, Picture };

struct Column {
    QString name;
    Type type = Type::Text;
    int width = 0;          // text only; 0: no limit
    QVariant defaultValue;  // int, bool or text; invalid: none
    bool primaryKey = false;
    bool nonEmpty = false;  // NOT NULL and not ''
};

struct Index {
    QStringList columns;
    bool unique = false;
    bool lowerCase = false;  // on lower(col): case-insensitive lookups
    bool nonEmptyOnly = false; // partial: rows whose first column is not ''
    // In a title click's order, empty values first: PostgreSQL puts them
    // last unless told, SQLite always first.
    bool emptyFirst = false;
    // Text in the program's pinyin order (PinyinCollation), a title click's
    // order of text; empty values first.
    bool pinyin = false;
};

struct Table {
    QString name;
    QList<Column> columns;
    QList<Index> indexes;
    QStringList uniqueTogether; // a table-level UNIQUE constraint
};

const QList<Table> &tables(Database which);
const Table *findTable(Database which, const QString &name);

// The column's type with its constraints, as in CREATE TABLE.
QString columnSql(const Dialect &dialect, const Column &column);
QString createTableSql(const Dialect &dialect, const Table &table);
QStringList createIndexSql(const Dialect &dialect, const Table &table);
QString indexName(const Table &table, const Index &index);

} // namespace Schema
