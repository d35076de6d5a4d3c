#pragma once

#include "catalogue/items/PagedList.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The pre-catalogue "书籍预编": book records prepared before accession,
// edited in place by the pre-catalogue window.
namespace catalogue::PreCatalogue {

QString table(); // "书籍预编"

// The statements of the window: every row by ISBN, the rows of a filter by
// ID; the quick search on 标准ISBN (byTitle false) or 书籍名称, contained
// (fuzzy) or equal. Values are bound.
ListQueries list();
BoundSql quick(const QString &text, bool byTitle, bool fuzzy);

// Writes one edited row (the columns typed into it) and returns its ID: a
// new row is inserted, an existing one updated. Throws DbError. Rows are
// deleted through RowStore (deleteRow, deleteMarked).
qint64 save(const QSqlDatabase &db, qint64 id, const QVariantMap &changes);
// "【选中全部记录】" (true) and "【把选中记录变为不选中】" (false).
void markAll(const QSqlDatabase &db, bool marked);

// "【批量修改ISBN为标准13位】": every row whose 标准ISBN holds a "-" is
// rewritten with NormalizeIsbn (a hyphenated ISBN-10 becomes its ISBN-13, a
// hyphenated ISBN-13 loses its hyphens, other lengths stay as they are), in
// ID order; total(n) once read, progress(i) per row. Returns the rows
// changed. A row that cannot be written stops it with a DbError naming the
// row; the rows before it stay converted.
int normalizeIsbns(const QSqlDatabase &db, const std::function<void(int)> &total = {},
                   const std::function<void(int)> &progress = {});

} // namespace catalogue::PreCatalogue
