#pragma once

#include "circulation/loans/ItemKind.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// What the loan commits (lending, renewal, return, hand-out, the
// audio-visual desks) share: the item row they read, and the locks they take
// before they judge it.
namespace circulation {

// The columns of an item row (书籍资料, 期刊资料) that the desks show and judge.
struct ItemRow
{
    qint64 id = 0;
    QString number; // 书籍编号
    QString title; // 书籍名称
    QString copyNo; // 当前本数
    QString className; // 分类名称
    QString price; // 书籍价格, as text; empty when NULL
    QString publisher; // 出版社名
    QString secrecy; // 密级
    QString isbn; // 标准ISBN
    QString state; // 在馆状态
    int remaining = 0; // 馆内剩余

    // 书籍名称, a blank and 当前本数; the name alone without a copy number.
    QString displayTitle() const;
};

// The item columns an ItemRow is read from, in itemFrom's order; columns the
// kind lacks read as NULL. The prefix names a table alias ("b.").
QString itemColumns(const ItemKind &items, const QString &prefix = {});
ItemRow itemFrom(const QSqlQuery &query, int first = 0);

// Locks the rows of this table (one of our item tables) with these IDs in
// ID order (PostgreSQL), so that commits over the same items in another
// order wait instead of deadlocking.
void lockRowsInOrder(const QSqlDatabase &db, const QString &table, const QList<qint64> &ids);
inline void lockItemsInOrder(const QSqlDatabase &db, const QList<qint64> &itemIds,
                             const ItemKind &items = ItemKind::books())
{
    lockRowsInOrder(db, items.items, itemIds);
}
// Locks the reader's row inside a lending or renewal commit: a second desk
// lending to the same reader, or a removal of the reader, waits until this
// one has counted and written. Throws
// DeskRefusal("没有找到该读者编号！") when the reader is gone.
void lockReader(const QSqlDatabase &db, const QString &readerNo);
// Adds one to the reader's 借阅次数 (once per lending commit); throws
// DeskRefusal when the reader is gone.
void countReaderLoan(const QSqlDatabase &db, const QString &readerNo);

} // namespace circulation
