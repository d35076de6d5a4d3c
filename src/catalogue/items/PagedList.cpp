/*
 * Builds the SELECT statements of the lists as SQL text paired with its bound values. A ListFilter
 * carries the WHERE part, and ListQueries or KeysetPager sets it between the table and the ORDER
 * BY. The binds must stay in the order in which their placeholders appear in the final text, so
 * whatever repeats or appends a condition does the same with its values. Only readPageSize runs a
 * query here.
 */
#include "catalogue/items/PagedList.h"

#include "core/Db.h"
#include "core/Dialect.h"

namespace catalogue {

ListFilter ListFilter::of(const QString &condition, const QVariantList &binds)
{
    // A blank condition gives the empty filter and drops its binds, since " WHERE ()" would not be
    // valid SQL.
    if (condition.trimmed().isEmpty())
        return {};
    return { QStringLiteral(" WHERE (%1)").arg(condition), binds };
}

ListFilter ListFilter::andAlso(const QString &condition, const QVariantList &binds) const
{
    if (isEmpty())
        return of(condition, binds);
    // Filter "a or b" with condition "c" becomes " WHERE (a or b) AND (c)". The condition must
    // have text here, as only of() tests for a blank one.
    ListFilter f = *this;
    f.where += QStringLiteral(" AND (%1)").arg(condition);
    f.binds += binds;
    return f;
}

ListFilter quickSearchFilter(const QString &quotedColumn, const QString &text, bool fuzzy)
{
    const Dialect d; // both forms are the same on either engine
    // The text is escaped before the outer percent signs are added, so these stay wildcards: "ab"
    // is bound as "%ab%".
    if (fuzzy)
        return ListFilter::of(d.likeIgnoreCase(quotedColumn),
                              { QStringLiteral("%") + likeEscape(text) + QStringLiteral("%") });
    return ListFilter::of(d.equalsIgnoreCase(quotedColumn), { text });
}

BoundSql ListQueries::all() const
{
    return {
        QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(Dialect::quote(table), Dialect::quote(allOrder)),
        {}
    };
}

BoundSql ListQueries::filtered(const ListFilter &filter) const
{
    return { QStringLiteral("SELECT * FROM %1%2 ORDER BY %3")
                 .arg(Dialect::quote(table), filter.where, Dialect::quote(order)),
             filter.binds };
}

BoundSql ListQueries::where(const QString &condition, const QVariantList &binds) const
{
    return filtered(ListFilter::of(condition, binds));
}

BoundSql ListQueries::marked(const QSqlDatabase &db) const
{
    return where(QStringLiteral(R"("选中" = )") + Dialect::of(db).boolLiteral(true), {});
}

KeysetPager::KeysetPager(const QString &table, const QString &key) : m_table(table), m_key(key) { }

BoundSql KeysetPager::pageQuery(const ListFilter &filter, int page, int pageSize) const
{
    const QString t = Dialect::quote(m_table);
    const QString k = Dialect::quote(m_key);
    const QString order = QStringLiteral(" ORDER BY %1").arg(k) + Dialect::limitOffset(pageSize);
    if (page <= 1)
        return { QStringLiteral("SELECT %1 FROM %2%3").arg(m_select, t, filter.where) + order, filter.binds };
    // The rows after the largest key of the pages before this one.
    const qint64 before = qint64(page - 1) * pageSize;
    // For page 3 of 100 rows, before is 200: the inner SELECT takes the first 200 keys of the
    // filter and max gives the last of them, so gaps in the keys do not matter. The single arg()
    // call fills its markers in one pass and leaves any "%1" inside the filter text alone.
    const QString last = QStringLiteral("(SELECT max(a.%1) FROM (SELECT %1 FROM %2%3 ORDER BY %1%4) a)")
                             .arg(k, t, filter.where, Dialect::limitOffset(before));
    // The filter's text now occurs twice, outside and in the subquery, so its binds are appended a
    // second time: [x] becomes [x, x].
    const ListFilter f = filter.andAlso(QStringLiteral("%1 > %2").arg(k, last), filter.binds);
    return { QStringLiteral("SELECT %1 FROM %2%3").arg(m_select, t, f.where) + order, f.binds };
}

BoundSql KeysetPager::allRows(const ListFilter &filter, const QString &orderBy) const
{
    // orderBy goes in as written, so the caller quotes its columns.
    return { QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                 .arg(m_select, Dialect::quote(m_table), filter.where, orderBy),
             filter.binds };
}

BoundSql KeysetPager::countQuery(const ListFilter &filter) const
{
    return { QStringLiteral("SELECT count(%1) FROM %2%3")
                 .arg(Dialect::quote(m_key), Dialect::quote(m_table), filter.where),
             filter.binds };
}

int KeysetPager::pageCount(qint64 totalRows, int pageSize)
{
    if (totalRows <= 0)
        return 0;
    // Testing the page size here also keeps zero out of the division below.
    if (pageSize <= 0 || totalRows <= pageSize)
        return 1;
    // 250 rows at 100 give 349 / 100 = 3 pages, and 200 rows give 299 / 100 = 2.
    return int((totalRows + pageSize - 1) / pageSize);
}

int readPageSize(const QSqlDatabase &db)
{
    QVariant v;
    try {
        v = Db::scalar(db, QStringLiteral(R"(SELECT "分页记录" FROM "参数设置" LIMIT 1)"));
    } catch (const DbError &) {
        // A failed read is not passed on, so a list can still be paged.
        return kDefaultPageSize;
    }
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n > 0 ? n : kDefaultPageSize;
}

} // namespace catalogue
