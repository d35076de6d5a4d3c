#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// A title-click sort run by the database over a grid's whole result, in the
// order the grid compares loaded rows: text by pinyin (the zh_CN collator,
// digits as numbers), numbers and dates by value, empty values first when
// ascending; rows that tie keep the result's own order.
namespace GridSort {

// The pinyin collation of this connection, made available first: on SQLite
// one registered with the connection, on PostgreSQL an ICU collation.
// Nothing when the engine has none, so text cannot be sorted the grid's way.
std::optional<QString> pinyinCollation(const QSqlDatabase &db);

// The ORDER BY term for field `field` (an index into the result's own field
// names, never text typed by anyone) of sql's result as the sub-select
// "tsg_rows": its position, or on PostgreSQL its name quoted by the dialect;
// `text` says the result gives strings there. Text is compared through the
// pinyin collation, numbers and dates as they are. Nothing when the database
// cannot order it as the grid would.
std::optional<QString> orderBy(const QSqlDatabase &db, const QString &sql, const QStringList &fields,
                               int field, bool text, bool descending);

// The whole result of sql (with its own bound values) in the term's order,
// ties in the result's own order; the result's fields come first, then one
// column of its own.
QString sortedSql(const QString &sql, const QString &orderBy);

// The result of sql in the term's order alone, for its first rows (with a
// limit): the database keeps only those while it reads, and ties come in
// the order it meets them.
QString firstRowsSql(const QString &sql, const QString &orderBy);

// Whether the database reads sql (with its bound values) in its order from
// an index, without sorting every row first, as its plan says: then each
// chunk can be read from an offset at the cost of the rows before it.
bool servedByIndex(const QSqlDatabase &db, const QString &sql, const QVariantList &binds);

// The statement without the ORDER BY that ends it, which gives the same
// rows; the statement as it stands when it does not end in one (a LIMIT
// after it picks rows by that order) or when that cannot be told.
QString withoutFinalOrder(const QString &sql);

} // namespace GridSort
