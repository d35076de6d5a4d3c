#pragma once

// Rows for the catalogue tests: numbering settings, books, classes and
// publishers, written with bound values into the schema's tables.

#include "FixtureRows.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

namespace fixture {

inline QString q(const QString &name)
{
    return Dialect::quote(name);
}

// The one settings row, with the given numbering columns set.
inline void setSystemInfo(const QSqlDatabase &db, const QStringList &columns, const QVariantList &values)
{
    if (Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(q(QStringLiteral("系统信息")))).toInt()
        == 0)
        insertRow(db, QStringLiteral("系统信息"), { QStringLiteral("图书馆名称") },
                  { QStringLiteral("测试图书馆") });
    QStringList sets;
    for (const QString &c : columns)
        sets.append(q(c) + QStringLiteral(" = ?"));
    Db::exec(
        db,
        QStringLiteral("UPDATE %1 SET %2").arg(q(QStringLiteral("系统信息")), sets.join(QLatin1Char(','))),
        values);
}

inline void addBook(const QSqlDatabase &db, const QString &number, const QString &title,
                    const QString &classCode = {}, const QString &isbn = {}, const QString &author = {},
                    const QString &publisher = {})
{
    insertRow(db, QStringLiteral("书籍资料"),
              { QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("中图分类"),
                QStringLiteral("标准ISBN"), QStringLiteral("作者信息"), QStringLiteral("出版社名") },
              { number, title, classCode, isbn, author, publisher });
}

// A class row with a chosen ID (so tests can build bad parents and cycles).
inline void addClass(const QSqlDatabase &db, const QString &table, qint64 id, qint64 parent,
                     const QString &code, const QString &name)
{
    insertRow(db, table,
              { QStringLiteral("ID"), QStringLiteral("父号"), QStringLiteral("分类号"),
                QStringLiteral("分类名称") },
              { id, parent, code, name });
}

// After rows with chosen IDs, PostgreSQL's identity must move past them.
inline void syncIds(const QSqlDatabase &db, const QString &table)
{
    if (!Dialect::of(db).isPostgres())
        return;
    Db::exec(db,
             QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'ID'), (SELECT max(%1) FROM %2))")
                 .arg(q(QStringLiteral("ID")), q(table)),
             { q(table) });
}

// The class tables without the seeded main classes.
inline void clearClasses(const QSqlDatabase &db)
{
    for (const QString &t : { QStringLiteral("图书类型"), QStringLiteral("音像制品类型") })
        Db::exec(db, QStringLiteral("DELETE FROM %1").arg(q(t)));
}

inline int count(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(q(table))).toInt();
}

} // namespace fixture
