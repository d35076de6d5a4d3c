#pragma once

#include "catalogue/items/PagedList.h"
#include "core/ItemKinds.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// Write-offs of books and periodicals: the catalogue row moves into its
// write-off table with the date, reason, note and operator, and back onto
// the shelf as a new, available row. Every move is one transaction, so an
// item is always in exactly one of the two tables.
namespace catalogue {

// The kind's tables and columns (items, writeOffs, number, title, total) as
// a write-off moves its rows.
struct WriteOffTables : ItemKinds::Kind
{
    static const WriteOffTables &books();
    static const WriteOffTables &periodicals();
};

struct WriteOffNote
{
    QDate date;
    QString reason;
    QString note;
    QString operatorName;
    bool oneToOne = true; // 一对一: how an ended loan gives its copy back
};

namespace WriteOffs {

// The columns a write-off copies: every column of the item table but ID and
// 选中. Throws DbError when the write-off table lacks one.
QStringList copyColumns(const QSqlDatabase &db, const WriteOffTables &t);
// The columns a restore copies back: every column of the write-off table but
// ID, 注销日期, 注销原因, 备注 and 操作员. Throws DbError when the item
// table lacks one.
QStringList restoreColumns(const QSqlDatabase &db, const WriteOffTables &t);

// The items whose number equals the trimmed text (Latin letters without
// regard to case), every column, in ID order.
QList<QVariantMap> findItems(const QSqlDatabase &db, const WriteOffTables &t, const QString &number);
// Whether an item is out: by 在馆状态 with 一对一, else by its counts.
bool isLent(const QVariantMap &item, const WriteOffTables &t, bool oneToOne);

// Ends the item's open loans (as returns on the write-off date, without
// rent or fine), copies the item into the write-off table and deletes it, in
// one transaction. Throws DbError (nothing changed) when it is gone or a
// statement fails.
void writeOff(const QSqlDatabase &db, const WriteOffTables &t, qint64 itemId, const WriteOffNote &note);

// Puts a written-off item back: a new catalogue row (new ID) with the copied
// columns, 入库时间 today and 在馆状态 "在馆", and the write-off row
// deleted, in one transaction. Returns the new row's ID.
qint64 restore(const QSqlDatabase &db, const WriteOffTables &t, qint64 writeOffId, const QDate &today);

struct RestoreFailure
{
    qint64 writeOffId = 0;
    QString number;
    QString error;
};
// Restores each row on its own (one transaction per row), so the ones that
// fail stay written off and are reported; progress(i) after the i-th row.
QList<RestoreFailure> restoreAll(const QSqlDatabase &db, const WriteOffTables &t, const QList<qint64> &ids,
                                 const QDate &today, const std::function<void(int)> &progress = {});

// Deletes a write-off row for good.
void remove(const QSqlDatabase &db, const WriteOffTables &t, qint64 writeOffId);
// Saves the edited write-off fields (注销日期, 注销原因, 备注) of one row;
// other columns are refused.
void updateNote(const QSqlDatabase &db, const WriteOffTables &t, qint64 writeOffId,
                const QVariantMap &changes);
QStringList editableColumns(const WriteOffTables &t);

// The list's statements: every row by number; the quick search (the number
// equal to the text as typed, or when there is none, the title containing
// it); a condition of the caller's own.
BoundSql all(const WriteOffTables &t);
BoundSql quickSearch(const QSqlDatabase &db, const WriteOffTables &t, const QString &text);
BoundSql where(const WriteOffTables &t, const QString &condition, const QVariantList &binds);

} // namespace WriteOffs

} // namespace catalogue
