/*
 * Turns the table descriptions of the schema model into CREATE statements for SQLite or PostgreSQL
 * and runs them on an empty database. columnSql() joins the name, type, constraints and checks of
 * one column, createTableSql() gathers the columns, and createIndexSql() adds the indexes; the
 * Dialect passed along decides what differs between the engines. create() ties them together: it
 * refuses a database with tables in it, secures the pinyin collation, then makes tables, indexes
 * and seed rows in one transaction.
 */
#include "core/Schema.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/PinyinCollation.h"
#include "core/SchemaModel.h"

namespace Schema {

void seed(const QSqlDatabase &db, Database which, const Options &options); // SchemaSeed.cpp

namespace {

QString typeSql(const Dialect &d, const Column &c)
{
    switch (c.type) {
    case Type::AutoKey:
        return d.autoNumberPrimaryKey();
    case Type::Text:
        return d.textType(c.width);
    case Type::Memo:
        return d.memoType();
    case Type::Integer:
        return d.integerType();
    case Type::Number:
        return d.numberType();
    case Type::Date:
        return d.dateType();
    case Type::DateTime:
        return d.dateTimeType();
    case Type::Boolean:
        return d.booleanType();
    case Type::Picture:
        return d.pictureType();
    }
    return d.textType(0);
}

QString defaultSql(const Dialect &d, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return d.boolLiteral(v.toBool());
    case QMetaType::Int:
        return QString::number(v.toInt());
    default: {
        // A quote inside the text is doubled, so O'Neil becomes 'O''Neil'. Numbers other than int
        // also come out quoted.
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

// SQLite stores whatever it is given; these checks make it refuse what
// PostgreSQL's types refuse, so a fault shows on the embedded engine too.
// Dates must be the ISO text of Dialect::dateValue / dateTimeValue.
QString sqliteCheck(const Column &c)
{
    const QString q = Dialect::quote(c.name);
    switch (c.type) {
    case Type::Text:
        if (c.width > 0)
            return QStringLiteral("length(%1) <= %2").arg(q).arg(c.width);
        return {};
    // SQLite keeps text it cannot convert, even in an integer column; typeof() catches that and
    // lets NULL pass.
    case Type::Integer:
        return QStringLiteral("typeof(%1) IN ('integer', 'null')").arg(q);
    case Type::Number:
        return QStringLiteral("typeof(%1) IN ('integer', 'real', 'null')").arg(q);
    case Type::Boolean:
        return QStringLiteral("%1 IN (0, 1)").arg(q);
    // Text that julianday() cannot read gives NULL, which coalesce() turns into 0 and so into a
    // refusal.
    case Type::Date:
        // Through julianday(), so that 2023-02-29 does not pass as a date.
        return QStringLiteral("%1 IS NULL OR coalesce(date(julianday(%1)) = %1, 0)").arg(q);
    // The text must match what datetime() writes: 2024-05-01T08:00:00 comes back with a blank for
    // the T and is refused.
    case Type::DateTime:
        return QStringLiteral("%1 IS NULL OR coalesce(datetime(julianday(%1)) = %1, 0)").arg(q);
    case Type::AutoKey:
    case Type::Memo:
    case Type::Picture:
        return {};
    }
    return {};
}

} // namespace

QString columnSql(const Dialect &d, const Column &c)
{
    QStringList parts = {Dialect::quote(c.name), typeSql(d, c)};
    // SQLite lets a primary key that is not an INTEGER one hold NULL, so NOT NULL is spelled out.
    if (c.primaryKey)
        parts << QStringLiteral("NOT NULL PRIMARY KEY");
    else if (c.nonEmpty)
        parts << QStringLiteral("NOT NULL");
    if (c.defaultValue.isValid())
        parts << QStringLiteral("DEFAULT") << defaultSql(d, c.defaultValue);
    QStringList checks;
    // NOT NULL alone lets '' in, and this check alone lets NULL in, so such a column gets both.
    if (c.nonEmpty)
        checks << QStringLiteral("%1 <> ''").arg(Dialect::quote(c.name));
    if (d.isSqlite()) {
        const QString check = sqliteCheck(c);
        if (!check.isEmpty())
            checks << check;
    }
    for (const QString &check : std::as_const(checks))
        parts << QStringLiteral("CHECK (%1)").arg(check);
    return parts.join(QLatin1Char(' '));
}

QString createTableSql(const Dialect &d, const Table &t)
{
    QStringList defs;
    for (const Column &c : t.columns)
        defs << columnSql(d, c);
    if (!t.uniqueTogether.isEmpty()) {
        QStringList cols;
        for (const QString &c : t.uniqueTogether)
            cols << Dialect::quote(c);
        defs << QStringLiteral("UNIQUE (%1)").arg(cols.join(QLatin1String(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(Dialect::quote(t.name), defs.join(QLatin1String(",\n  ")));
}

// Table T with columns a and b gives ix_T_a_b, or ix_T_a_b_lc_py when lower-case and pinyin. A
// unique index gets no _lc, so a plain and a lower-case unique index on the same columns would
// share a name.
QString indexName(const Table &t, const Index &i)
{
    QString name = (i.unique ? QStringLiteral("ux_") : QStringLiteral("ix_")) + t.name;
    for (const QString &c : i.columns)
        name += QLatin1Char('_') + c;
    if (i.lowerCase && !i.unique)
        name += QStringLiteral("_lc");
    if (i.pinyin)
        name += QStringLiteral("_py");
    return name;
}

QStringList createIndexSql(const Dialect &d, const Table &t)
{
    QStringList out;
    for (const Index &i : t.indexes) {
        QStringList cols;
        for (const QString &c : i.columns) {
            QString col
                = i.lowerCase ? QStringLiteral("lower(%1)").arg(Dialect::quote(c)) : Dialect::quote(c);
            if (i.pinyin)
                col += QStringLiteral(" COLLATE ") + PinyinCollation::quotedName();
            // PostgreSQL puts NULL last in ascending order and SQLite first, so only PostgreSQL
            // has to be told.
            if ((i.emptyFirst || i.pinyin) && d.isPostgres())
                col += QStringLiteral(" NULLS FIRST");
            cols << col;
        }
        QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), Dialect::quote(indexName(t, i)),
                               Dialect::quote(t.name), cols.join(QLatin1String(", ")));
        // Rows whose first column is empty or NULL stay out of the index, so a unique one lets
        // many of them exist. The index must have a column.
        if (i.nonEmptyOnly)
            sql += QStringLiteral(" WHERE %1 <> ''").arg(Dialect::quote(i.columns.constFirst()));
        out << sql;
    }
    return out;
}

namespace {

int userTableCount(const QSqlDatabase &db)
{
    // Views count too. The ! makes the underscore literal, so SQLite's own sqlite_sequence is
    // passed over. On PostgreSQL only the current schema is looked at.
    const QString sql = Dialect::of(db).isSqlite()
                            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                                             "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'")
                            : QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                             "WHERE table_schema = current_schema()");
    return Db::scalar(db, sql).toInt();
}

} // namespace

void create(const QSqlDatabase &db, Database which, const Options &options)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库没有打开，不能创建数据表。"));
    // Never mix our tables into a database that holds something else.
    if (userTableCount(db) > 0)
        throw DbError(QStringLiteral("数据库 %1 中已有数据表，不能在其中创建新的数据库结构。").arg(db.databaseName()));
    const Dialect d = Dialect::of(db);
    // The pinyin indexes need their collation first; a server without ICU
    // sorts text without them.
    const bool pinyin = PinyinCollation::ensure(db);
    Db::Transaction tx(db);
    for (const Table &t : tables(which)) {
        Db::exec(db, createTableSql(d, t));
        Table indexed = t;
        // Works on a copy, so the model keeps its pinyin indexes; without the collation their
        // CREATE INDEX would fail and end the whole creation.
        indexed.indexes.removeIf([pinyin](const Index &i) { return i.pinyin && !pinyin; });
        for (const QString &sql : createIndexSql(d, indexed))
            Db::exec(db, sql);
    }
    // Seeding follows the tables its rows need and precedes the commit, so that structure and rows
    // appear together.
    seed(db, which, options);
    tx.commit();
}

// The names come in the order create() makes the tables.
QStringList tableNames(Database which)
{
    QStringList names;
    for (const Table &t : tables(which))
        names << t.name;
    return names;
}

} // namespace Schema
