/*
 * Prepares the lending rankings as SQL text plus bound values, without running them. Each kind has
 * two statements: one sums the counters kept in the main table, the other counts return rows
 * joined to that table. rankingQuery picks between them by whether a period is given and lines up
 * the values with the placeholders. topN turns typed text into the row limit, and the column
 * functions name the count and label columns of the result.
 */
#include "reports/statistics/Rankings.h"

#include "core/Dialect.h"
#include "core/ItemKinds.h"

using namespace Qt::Literals::StringLiterals;

namespace reports {

// Accepts digits with blanks around them: " 10 " gives 10, while "", "0", "-3" and "1.5" give
// nothing.
std::optional<int> topN(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Tested before toInt, which would also take a leading sign such as "+5".
    for (QChar c : t) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
    }
    bool ok = false;
    // toInt clears ok when the number does not fit an int, as with 3000000000.
    const int n = t.toInt(&ok);
    if (!ok || n <= 0)
        return std::nullopt;
    return n;
}

namespace {

// The statements of each ranking, all time from the counters and by period
// from the returns; both bind N last, the period's days before it. The
// count leads and the other columns break ties, so that every run lists
// the same rows.
struct RankingSql
{
    QString allTime;
    QString byPeriod;
};

// An item kind's titles, by the times they were lent: the kind's title, ISBN
// and author, its class and publisher.
RankingSql itemStatements(const ItemKinds::Kind &k)
{
    // The same list is put into SELECT and GROUP BY, so every shown column is grouped. Its six
    // columns take positions 2 to 7, which the ORDER BY names by number; adding one means
    // extending that as well.
    const QString titles = uR"(c.%1, c.%2, c.%3, c."中图分类", c."分类名称", c."出版社名")"_s.arg(
        Dialect::quote(k.title), Dialect::quote(k.isbn), Dialect::quote(k.author));
    // The sum is NULL when all counters of a group are, and NULLS LAST keeps such groups below the
    // real counts. The period statement uses an inner join, so a return whose item row no longer
    // exists is not counted.
    return {
        uR"(SELECT sum(c."借出次数") AS "借出次数", %1
                FROM %2 c
                GROUP BY %1
                ORDER BY 1 DESC NULLS LAST, 2, 3, 4, 5, 6, 7 LIMIT ?)"_s.arg(titles, Dialect::quote(k.items)),
        uR"(SELECT count(*) AS "借出次数", %1
                FROM %2 r JOIN %3 c ON c."ID" = r.%4
                WHERE r."归还日期" >= ? AND r."归还日期" < ?
                GROUP BY %1
                ORDER BY 1 DESC NULLS LAST, 2, 3, 4, 5, 6, 7 LIMIT ?)"_s.arg(
            titles, Dialect::quote(k.returns), Dialect::quote(k.items), Dialect::quote(k.itemKey)),
    };
}

RankingSql statementsOf(RankingKind kind)
{
    switch (kind) {
    case RankingKind::Books:
        return itemStatements(ItemKinds::books());
    case RankingKind::Periodicals:
        return itemStatements(ItemKinds::periodicals());
    // Readers count book returns only, and are grouped by name, type and
    // department, not by number.
    case RankingKind::Readers:
        // Readers who share name, type and department become one row: counts of 3 and 4 show as 7.
        // The period statement finds the reader of a return by number, and returns without a
        // matching reader drop out.
        return {
            uR"(SELECT sum(c."借阅次数") AS "借阅次数", c."读者姓名", c."读者类型", c."单位部门"
                FROM "读者资料" c
                GROUP BY c."读者姓名", c."读者类型", c."单位部门"
                ORDER BY 1 DESC NULLS LAST, 2, 3, 4 LIMIT ?)"_s,
            uR"(SELECT count(*) AS "借阅次数", c."读者姓名", c."读者类型", c."单位部门"
                FROM "书籍归还清单" r JOIN "读者资料" c ON c."读者编号" = r."读者索引"
                WHERE r."归还日期" >= ? AND r."归还日期" < ?
                GROUP BY c."读者姓名", c."读者类型", c."单位部门"
                ORDER BY 1 DESC NULLS LAST, 2, 3, 4 LIMIT ?)"_s,
        };
    case RankingKind::ReaderTypes:
        // Only one column follows the count, so the ties are settled by position 2 alone.
        return {
            uR"(SELECT sum(c."借阅次数") AS "借阅次数", c."读者类型"
                FROM "读者资料" c
                GROUP BY c."读者类型"
                ORDER BY 1 DESC NULLS LAST, 2 LIMIT ?)"_s,
            uR"(SELECT count(*) AS "借阅次数", c."读者类型"
                FROM "书籍归还清单" r JOIN "读者资料" c ON c."读者编号" = r."读者索引"
                WHERE r."归还日期" >= ? AND r."归还日期" < ?
                GROUP BY c."读者类型"
                ORDER BY 1 DESC NULLS LAST, 2 LIMIT ?)"_s,
        };
    case RankingKind::Departments:
        return {
            uR"(SELECT sum(c."借阅次数") AS "借阅次数", c."单位部门"
                FROM "读者资料" c
                GROUP BY c."单位部门"
                ORDER BY 1 DESC NULLS LAST, 2 LIMIT ?)"_s,
            uR"(SELECT count(*) AS "借阅次数", c."单位部门"
                FROM "书籍归还清单" r JOIN "读者资料" c ON c."读者编号" = r."读者索引"
                WHERE r."归还日期" >= ? AND r."归还日期" < ?
                GROUP BY c."单位部门"
                ORDER BY 1 DESC NULLS LAST, 2 LIMIT ?)"_s,
        };
    }
    return {};
}

} // namespace

QString rankingCountColumn(RankingKind kind)
{
    return kind == RankingKind::Books || kind == RankingKind::Periodicals ? u"借出次数"_s : u"借阅次数"_s;
}

QString rankingLabelColumn(RankingKind kind)
{
    switch (kind) {
    case RankingKind::Books:
        return ItemKinds::books().title;
    case RankingKind::Periodicals:
        return ItemKinds::periodicals().title;
    case RankingKind::Readers:
        return u"读者姓名"_s;
    case RankingKind::ReaderTypes:
        return u"读者类型"_s;
    case RankingKind::Departments:
        return u"单位部门"_s;
    }
    return {};
}

catalogue::BoundSql rankingQuery(const QSqlDatabase &db, RankingKind kind, int n,
                                 const std::optional<RankingPeriod> &period)
{
    const RankingSql sql = statementsOf(kind);
    // The all-time statement has a single placeholder, the LIMIT.
    if (!period)
        return { sql.allTime, { n } };
    // Placeholders are filled by position: first day, day after the last, then n. For the top 10
    // of 1 to 31 March that is 1 March, 1 April, 10.
    QVariantList binds = dayBinds(db, period->from, period->to);
    binds << n;
    return { sql.byPeriod, binds };
}

} // namespace reports
