/*
 * Writes rows straight into the tables, past the rules of the desks, and reads single values back,
 * so a test can set up a state and check it without the code under test. Column and table names
 * given by the caller are quoted through Dialect, and values are bound as parameters.
 */
#pragma once

// Reader types, books and loans the desk tests start from.

#include "ReaderFixture.h"

#include <QDate>

namespace fixture {

// A reader type with book rules; rates as decimal text.
inline void addType(const QSqlDatabase &db, const QString &name, int quota, int days, int renewals,
                    const QString &rent, const QString &fine, const QString &unlimited = u"否"_qs)
{
    // The one days value fills both the lending and the renewal period. A test that must tell them
    // apart has to update one of them afterwards.
    insertRow(db, u"读者类型"_qs,
              { { u"类型名称"_qs, name },
                { u"书籍借出册数"_qs, quota },
                { u"书籍借出天数"_qs, days },
                { u"书籍续借次数"_qs, renewals },
                { u"书籍续借天数"_qs, days },
                { u"书籍每日租金"_qs, rent },
                { u"书籍超期罚款"_qs, fine },
                { u"无限制"_qs, unlimited } });
}

inline void setBook(const QSqlDatabase &db, qint64 id, const QString &column, const QVariant &value)
{
    // A column name cannot be a bound parameter, so it is quoted into the statement. An ID without
    // a row changes nothing and raises no error.
    Db::exec(db,
             QStringLiteral("UPDATE \"书籍资料\" SET %1 = ? WHERE \"ID\" = ?").arg(Dialect::quote(column)),
             { value, id });
}

inline QVariant bookValue(const QSqlDatabase &db, qint64 id, const QString &column)
{
    return Db::scalar(
        db, QStringLiteral("SELECT %1 FROM \"书籍资料\" WHERE \"ID\" = ?").arg(Dialect::quote(column)),
        { id });
}

inline int readerLendings(const QSqlDatabase &db, const QString &number)
{
    // COALESCE makes a count that was never written read as 0.
    return Db::scalar(db, u"SELECT COALESCE(\"借阅次数\", 0) FROM \"读者资料\" WHERE \"读者编号\" = ?"_qs,
                      { number })
        .toInt();
}

inline qint64 rows(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(Dialect::quote(table))).toLongLong();
}

inline void reserve(const QSqlDatabase &db, qint64 bookId, const QString &readerNo)
{
    // The reservation runs from 1 to 30 March 2024, so a test's clock decides whether it is still
    // live. The book's own state is not changed and has to be set separately.
    insertRow(db, u"读者预定"_qs,
              { { u"读者编号"_qs, readerNo },
                { u"书籍索引"_qs, bookId },
                { u"预定日期"_qs, QDate(2024, 3, 1) },
                { u"终止日期"_qs, QDate(2024, 3, 30) } });
}

// An open book loan with chosen dates.
inline void lendBook(const QSqlDatabase &db, const QString &readerNo, qint64 bookId, const QDate &on,
                     const QDate &due)
{
    // 读者索引 takes the reader's number, while 书籍索引 takes the book's row ID.
    insertRow(db, u"书籍借阅清单"_qs,
              { { u"读者索引"_qs, readerNo },
                { u"书籍索引"_qs, bookId },
                { u"借阅日期"_qs, on },
                { u"应还日期"_qs, due },
                { u"操作员"_qs, u"admin"_qs } });
}

} // namespace fixture
