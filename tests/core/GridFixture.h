/*
 * Creates and fills the tables through Dialect, so that the same fixture serves SQLite and
 * PostgreSQL. createTables has to run first on an empty database; addBook then binds one chosen
 * row, while addGenerated makes many in a single statement.
 */
#pragma once

// Fixture tables for the grid and condition tests: a small book table, a
// reader table sharing one column name with it, and the saved conditions.

#include "TestDb.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace GridFixture {

inline void createTables(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    // A repeated marker such as %2 is filled everywhere by one argument, so columns sharing it
    // share a type.
    Db::exec(db,
             QStringLiteral(
                 "CREATE TABLE \"书籍资料\" (\"ID\" %1, \"书籍编号\" %2, \"书籍名称\" %2, \"出版社名\" %2, "
                 "\"书籍价格\" %3, \"藏书总量\" %4, \"馆内剩余\" %4, \"在馆状态\" %2, \"入库时间\" %5, "
                 "\"选中\" %6, \"bookimage\" %7)")
                 .arg(d.autoNumberPrimaryKey(), d.textType(100), d.numberType(), d.integerType(),
                      d.dateType(), d.booleanType(), d.pictureType()));
    // 书籍名称 is the name this table shares with the book table.
    Db::exec(db,
             QStringLiteral(
                 "CREATE TABLE \"读者资料\" (\"ID\" %1, \"读者编号\" %2, \"读者姓名\" %2, \"书籍名称\" %2, "
                 "\"已审核\" %3)")
                 .arg(d.autoNumberPrimaryKey(), d.textType(100), d.booleanType()));
    Db::exec(db,
             QStringLiteral(
                 "CREATE TABLE \"查询条件\" (\"ID\" %1, \"表名称\" %2, \"条件名称\" %2, \"条件内容\" %3)")
                 .arg(d.autoNumberPrimaryKey(), d.textType(200), d.memoType()));
}

struct Book
{
    QString no;
    QString title;
    QString publisher;
    double price;
    int total;
    int remain;
    QString status;
    QDate added;
};

inline void addBook(const QSqlDatabase &db, const Book &b)
{
    const Dialect d = Dialect::of(db);
    // The date goes through dateValue to get the form the engine's date column expects.
    Db::exec(
        db,
        QStringLiteral(
            "INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"出版社名\", \"书籍价格\", \"藏书总量\", "
            "\"馆内剩余\", \"在馆状态\", \"入库时间\", \"选中\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { b.no, b.title, b.publisher, b.price, b.total, b.remain, b.status, d.dateValue(b.added), false });
}

// n generated books: number B00001..., title "数据结构第i册", price i % 50 + 0.5.
inline void addGenerated(const QSqlDatabase &db, int n)
{
    const Dialect d = Dialect::of(db);
    // Five digits keep text order equal to number order up to 99999; beyond that lpad cuts the
    // number while printf widens it.
    const QString number = d.isSqlite() ? QStringLiteral("printf('B%05d', i)")
                                        : QStringLiteral("'B' || lpad(i::text, 5, '0')");
    // n must be at least 1, as the first row precedes the test on i. Prices repeat every 50 books:
    // book 49 costs 49.5, book 50 costs 0.5. 入库时间 stays null. The last two markers are filled in
    // one pass, so the %05 inside `number` is not taken for a marker.
    Db::exec(
        db,
        QStringLiteral(
            "INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"出版社名\", \"书籍价格\", \"藏书总量\", "
            "\"馆内剩余\", \"在馆状态\", \"选中\") "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT %2, '数据结构第' || i || '册', '清华大学出版社', (i % 50) + 0.5, 2, 1, '在馆', %3 FROM n")
            .arg(n)
            .arg(number, d.boolLiteral(false)));
}

} // namespace GridFixture
