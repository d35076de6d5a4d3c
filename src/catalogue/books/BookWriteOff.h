#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// Writes of the book list that touch many rows: deletes with their
// write-off copies, marks, and the two batch repairs. Each runs in one
// transaction, so a failure leaves the catalogue as it was.
namespace catalogue {

// The reason the book list's deletes write.
QString deletedFromListReason(); // "书库中删除"

// Every column of "书籍资料" but ID and 选中, in table order. Throws DbError
// when the write-off table lacks one of them (the delete must not run then).
QStringList writeOffColumns(const QSqlDatabase &db);

using Progress = std::function<void(int done)>;

// Ends the books' open loans (returns on the day, without rent or fine, the
// copies given back by 一对一), copies each book, every column by name (the
// picture included) with 注销日期, 注销原因 "书库中删除" and 操作员, into
// "书籍注销" and deletes it, all in one transaction; progress(i) after the
// i-th copy. A book that is gone already, or any failing statement, rolls
// everything back (DbError).
void deleteBooksWithWriteOff(const QSqlDatabase &db, const QList<qint64> &ids, const QString &operatorName,
                             const QDate &day, bool oneToOne, const Progress &progress = {});

// The marked books (选中 true), by 书籍编号.
QList<qint64> markedBookIds(const QSqlDatabase &db);
int markedBookCount(const QSqlDatabase &db);
// "【选中全部记录】" and "【把选中记录变为不选中】".
void markAllBooks(const QSqlDatabase &db);
void unmarkAllBooks(const QSqlDatabase &db);

// Batch repairs over the whole catalogue, in 书籍编号 (pinyin) or ID (ISBN)
// order; total(n) once the rows are read, progress(i) per row. Returns the
// rows changed; only rows whose value changes are written.
int fillTitleInitials(const QSqlDatabase &db, const std::function<void(int)> &total = {},
                      const Progress &progress = {});
int normalizeAllIsbns(const QSqlDatabase &db, const std::function<void(int)> &total = {},
                      const Progress &progress = {});

} // namespace catalogue
