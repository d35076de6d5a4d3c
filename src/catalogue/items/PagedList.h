#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Filters and keyset pages of the list windows (books, periodicals and the
// browse windows): a filter is a WHERE text with its bound values; a page is
// the next PageSize rows by ascending key after the last key of the pages
// before it, so a late page costs an index walk, not an OFFSET scan of rows.
namespace catalogue {

struct BoundSql
{
    QString sql;
    QVariantList binds;
};

// The current filter of a list: empty (all rows) or " WHERE " and a
// condition, with the values its placeholders take, in order.
struct ListFilter
{
    QString where;
    QVariantList binds;

    bool isEmpty() const { return where.isEmpty(); }
    // " WHERE (condition)"; the parentheses keep an operator's "or" inside.
    static ListFilter of(const QString &condition, const QVariantList &binds = {});
    // This filter with one more condition joined by AND (or the condition
    // alone when the filter is empty).
    ListFilter andAlso(const QString &condition, const QVariantList &binds = {}) const;
    bool operator==(const ListFilter &other) const = default;
};

// The quick search of a list: the rows whose column contains the text
// (fuzzy) or equals it, Latin letters without regard to case; the column must
// be a real column of the table (checked by the caller) and comes quoted.
ListFilter quickSearchFilter(const QString &quotedColumn, const QString &text, bool fuzzy);

// The statements of a list that shows one table without pages (the
// pre-catalogue, the audio-visual items): every row, and the rows of a
// filter, a condition or the marks, each in the list's order.
struct ListQueries
{
    QString table;
    QString allOrder; // the column every row is ordered by
    QString order; // the column the rows of a filter are ordered by

    BoundSql all() const;
    BoundSql filtered(const ListFilter &filter) const;
    BoundSql where(const QString &condition, const QVariantList &binds) const;
    BoundSql marked(const QSqlDatabase &db) const;
};

// Pages of one table by its key column, with a select list ("*" or quoted
// columns) and a filter.
class KeysetPager
{
public:
    explicit KeysetPager(const QString &table, const QString &key = QStringLiteral("ID"));

    void setSelectList(const QString &selectList) { m_select = selectList; }
    QString selectList() const { return m_select; }
    QString table() const { return m_table; }

    // Page p (from 1) of the filter, pageSize rows in key order.
    BoundSql pageQuery(const ListFilter &filter, int page, int pageSize) const;
    // Every row of the filter in an order of the caller's (marked rows, exports).
    BoundSql allRows(const ListFilter &filter, const QString &orderBy) const;
    // "SELECT count(key) FROM table" + filter.
    BoundSql countQuery(const ListFilter &filter) const;

    // 0 pages for no rows, 1 up to one page, otherwise rounded up.
    static int pageCount(qint64 totalRows, int pageSize);

private:
    QString m_table;
    QString m_key;
    QString m_select = QStringLiteral("*");
};

// The page size of the lists: "参数设置"."分页记录"; a missing, NULL or
// non-positive value gives the installation default 100.
int readPageSize(const QSqlDatabase &db);
constexpr int kDefaultPageSize = 100;

} // namespace catalogue
