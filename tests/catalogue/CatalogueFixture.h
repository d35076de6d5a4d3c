#pragma once

// Rows for the catalogue tests: numbering settings, books, classes and
// publishers, written with bound values into the schema's tables.

#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace fixture {

inline QString q(const QString &name)
{
    return Dialect::quote(name);
}

// Inserts one row; columns and values pair up.
inline void insertRow(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                      const QVariantList &values)
{
    QStringList quoted;
    QStringList marks;
    for (const QString &c : columns) {
        quoted.append(q(c));
        marks.append(QStringLiteral("?"));
    }
    Db::exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(q(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values);
}

// The one settings row, with the given numbering columns set.
inline void setSystemInfo(const QSqlDatabase &db, const QStringList &columns, const QVariantList &values)
{
    if (Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(q(QStringLiteral("系统信息")))).toInt() == 0)
        insertRow(db, QStringLiteral("系统信息"), {QStringLiteral("图书馆名称")}, {QStringLiteral("测试图书馆")});
    QStringList sets;
    for (const QString &c : columns)
        sets.append(q(c) + QStringLiteral(" = ?"));
    Db::exec(db, QStringLiteral("UPDATE %1 SET %2").arg(q(QStringLiteral("系统信息")), sets.join(QLatin1Char(','))),
             values);
}

inline void addBook(const QSqlDatabase &db, const QString &number, const QString &title,
                    const QString &classCode = {}, const QString &isbn = {}, const QString &author = {},
                    const QString &publisher = {})
{
    insertRow(db, QStringLiteral("书籍资料"),
              {QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("中图分类"),
               QStringLiteral("标准ISBN"), QStringLiteral("作者信息"), QStringLiteral("出版社名")},
              {number, title, classCode, isbn, author, publisher});
}

// A class row with a chosen ID (so tests can build bad parents and cycles).
inline void addClass(const QSqlDatabase &db, const QString &table, qint64 id, qint64 parent, const QString &code,
                     const QString &name)
{
    insertRow(db, table, {QStringLiteral("ID"), QStringLiteral("父号"), QStringLiteral("分类号"), QStringLiteral("分类名称")},
              {id, parent, code, name});
}

// After rows with chosen IDs, PostgreSQL's identity must move past them.
inline void syncIds(const QSqlDatabase &db, const QString &table)
{
    if (!Dialect::of(db).isPostgres())
        return;
    Db::exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'ID'), (SELECT max(%1) FROM %2))")
                     .arg(q(QStringLiteral("ID")), q(table)),
             {q(table)});
}

// The tables these tests touch, for as long as the full schema is not in
// place; a table the schema made is left alone.
inline void ensureTables(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    const QString key = d.autoNumberPrimaryKey();
    const QString text = d.textType(0);
    const QString integer = d.integerType();
    // DDL unprepared: PostgreSQL cannot PREPARE it.
    auto ddl = [&](const QString &sql) {
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw DbError(query.lastError().text());
    };
    auto create = [&](const QString &table, const QStringList &columns) {
        if (Db::tableExists(db, table))
            return;
        ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(table), columns.join(QStringLiteral(", "))));
    };
    auto col = [](const QString &name, const QString &type) { return q(name) + QLatin1Char(' ') + type; };
    QStringList info{col(QStringLiteral("图书馆名称"), text), col(QStringLiteral("预约天数"), integer)};
    for (const QString &p : {QString(), QStringLiteral("期刊"), QStringLiteral("读者")}) {
        const QString w = p.isEmpty() ? QStringLiteral("编号宽度") : p + QStringLiteral("编号宽度");
        const QString v = p.isEmpty() ? QStringLiteral("编号值") : p + QStringLiteral("编号值");
        info << col(w, integer) << col(p + QStringLiteral("前置字符"), text) << col(p + QStringLiteral("后置字符"), text)
             << col(v, integer);
    }
    create(QStringLiteral("系统信息"), info);
    create(QStringLiteral("参数设置"), {col(QStringLiteral("种类条件"), text), col(QStringLiteral("一对一"), integer)});
    QStringList books{col(QStringLiteral("ID"), key)};
    for (const char *c : {"书籍编号", "书籍名称", "标准ISBN", "作者信息", "中图分类", "当前本数", "分类名称", "出版社名",
                          "出版地点", "出版日期", "书籍页码", "存放位置", "书籍开本", "所属语种", "配送物品", "书籍版次",
                          "所属丛书", "印刷版面", "备注信息", "在馆状态", "内容简介", "密级", "索书号", "种次号", "拼音",
                          "馆藏地"})
        books << col(QString::fromUtf8(c), text);
    for (const char *c : {"书籍价格", "藏书总量", "馆内剩余", "借出次数"})
        books << col(QString::fromUtf8(c), d.numberType());
    books << col(QStringLiteral("入库时间"), d.dateType());
    create(QStringLiteral("书籍资料"), books);
    QStringList periodicals{col(QStringLiteral("ID"), key)};
    for (const char *c : {"期刊编号", "期刊名称", "拼音", "标准ISSN", "主编信息", "中图分类", "分类名称", "出版社名",
                          "出版地点", "期刊刊次", "总刊次数", "期刊刊期", "所属语种", "期刊开本", "配送物品", "期刊页数",
                          "存放位置", "备注信息", "在馆状态"})
        periodicals << col(QString::fromUtf8(c), text);
    for (const char *c : {"期刊价格", "馆藏总量", "馆内剩余", "借出次数"})
        periodicals << col(QString::fromUtf8(c), d.numberType());
    periodicals << col(QStringLiteral("入库时间"), d.dateType());
    create(QStringLiteral("期刊资料"), periodicals);
    create(QStringLiteral("读者资料"),
           {col(QStringLiteral("ID"), key), col(QStringLiteral("读者编号"), text), col(QStringLiteral("读者姓名"), text)});
    for (const QString &t : {QStringLiteral("图书类型"), QStringLiteral("音像制品类型")})
        create(t, {col(QStringLiteral("ID"), key), col(QStringLiteral("父号"), integer),
                   col(QStringLiteral("分类号"), text), col(QStringLiteral("分类名称"), text)});
    create(QStringLiteral("出版社"), {col(QStringLiteral("ISBN"), text), col(QStringLiteral("出版社名称"), text),
                                     col(QStringLiteral("出版地"), text)});
    const QList<std::pair<QString, QString>> numbers{{QStringLiteral("书籍资料"), QStringLiteral("书籍编号")},
                                                     {QStringLiteral("期刊资料"), QStringLiteral("期刊编号")},
                                                     {QStringLiteral("读者资料"), QStringLiteral("读者编号")}};
    for (const auto &[table, column] : numbers)
        ddl(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (lower(%3)) WHERE %3 <> ''")
                .arg(q(QStringLiteral("uq_") + column), q(table), q(column)));
}

inline int count(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(q(table))).toInt();
}

} // namespace fixture
