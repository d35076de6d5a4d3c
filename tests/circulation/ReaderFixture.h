/*
 * Inserts readers, items and open loans with just enough columns for a test to start from. The
 * helpers for one kind of item pass their table and column names on to addItem() and lendIn(),
 * which do the inserting. addItem() returns the row ID that the lending helpers expect as itemId,
 * so items are added before their loans.
 */
#pragma once

// Rows the reader tests start from.

#include "FixtureRows.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace fixture {

// A reader with the given number and name; `more` adds or overrides columns.
inline void addReader(const QSqlDatabase &db, const QString &number, const QString &name,
                      QVariantMap more = {})
{
    // An ordinary reader in good standing with no deposit. The type is only a name here: no row
    // for it is added to the reader types.
    QVariantMap v { { QStringLiteral("读者编号"), number },
                    { QStringLiteral("读者姓名"), name },
                    { QStringLiteral("读者类型"), QStringLiteral("普通读者") },
                    { QStringLiteral("读者状态"), QStringLiteral("正常") },
                    { QStringLiteral("无限制"), QStringLiteral("是") },
                    { QStringLiteral("押金金额"), 0 } };
    // Inserting under a key that is already there replaces its value, so the caller's columns win
    // over the defaults. Passing 押金金额 as 100 replaces the 0 above.
    for (auto it = more.begin(); it != more.end(); ++it)
        v.insert(it.key(), it.value());
    insertRow(db, QStringLiteral("读者资料"), v);
}

// An item row; returns its ID.
inline qint64 addItem(const QSqlDatabase &db, const QString &table, const QString &numberColumn,
                      const QString &number, const QString &titleColumn, const QString &title)
{
    // Only the number and the title are given, and the other columns are left to the table's
    // defaults.
    return insertRowId(db, table, { { numberColumn, number }, { titleColumn, title } });
}

inline qint64 addBook(const QSqlDatabase &db, const QString &number, const QString &title)
{
    return addItem(db, QStringLiteral("书籍资料"), QStringLiteral("书籍编号"), number,
                   QStringLiteral("书籍名称"), title);
}

inline qint64 addPeriodical(const QSqlDatabase &db, const QString &number, const QString &title)
{
    return addItem(db, QStringLiteral("期刊资料"), QStringLiteral("期刊编号"), number,
                   QStringLiteral("期刊名称"), title);
}

inline qint64 addAudioVisual(const QSqlDatabase &db, const QString &number, const QString &title)
{
    return addItem(db, QStringLiteral("音像制品"), QStringLiteral("编号"), number, QStringLiteral("名称"),
                   title);
}

// An open loan of an item to a reader, in that loan table.
inline void lendIn(const QSqlDatabase &db, const QString &loans, const QString &itemKey,
                   const QString &readerNo, qint64 itemId, const QDate &on)
{
    // The loan is due 30 days after it starts, so the default day of 1 March 2023 gives 31 March
    // 2023. The item's own state and stock are left as they are.
    insertRow(db, loans,
              { { QStringLiteral("读者索引"), readerNo },
                { itemKey, itemId },
                { QStringLiteral("借阅日期"), on },
                { QStringLiteral("应还日期"), on.addDays(30) },
                { QStringLiteral("操作员"), QStringLiteral("admin") } });
}

inline void lend(const QSqlDatabase &db, bool periodical, const QString &readerNo, qint64 itemId,
                 const QDate &on = QDate(2023, 3, 1))
{
    // The loan table and its item column must match, so the same flag chooses both.
    lendIn(db, periodical ? QStringLiteral("期刊借阅清单") : QStringLiteral("书籍借阅清单"),
           periodical ? QStringLiteral("期刊索引") : QStringLiteral("书籍索引"), readerNo, itemId, on);
}

inline void lendAudioVisual(const QSqlDatabase &db, const QString &readerNo, qint64 itemId,
                            const QDate &on = QDate(2023, 3, 1))
{
    lendIn(db, QStringLiteral("音像借阅清单"), QStringLiteral("音像索引"), readerNo, itemId, on);
}

} // namespace fixture
