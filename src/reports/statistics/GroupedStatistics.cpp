/*
 * Builds the SQL that totals a main table by one of its columns. A single definition per kind
 * holds the allowed grouping columns, the result names and the statement, and the public functions
 * each read from it or pick names that occur in it. groupedQuery only produces text; running it is
 * left to the caller.
 */
#include "reports/statistics/GroupedStatistics.h"

#include "core/Dialect.h"

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

struct GroupDef
{
    QStringList columns; // the grouping columns
    QStringList results; // the result columns, as the statement names them
    // The statement, %1 the grouping column. Money sums are rounded to the
    // four places amounts keep, which rids SQLite's float sums of artefacts.
    QString sql;
};

// The names in results must match the aliases in sql, and each alias except 统计名 is listed there,
// so a new figure has to be added in both places.
GroupDef groupDef(GroupedKind kind)
{
    switch (kind) {
    case GroupedKind::Books:
        // Value is price times copies per title, then summed: 2 copies at 10.5 and 3 at 4 give 33.
        // Lent copies are the stock less what remains.
        return { { u"书籍名称"_s, u"作者信息"_s, u"分类名称"_s, u"出版社名"_s, u"存放位置"_s, u"书籍开本"_s,
                   u"所属语种"_s, u"印刷版面"_s },
                 { u"总价格"_s, u"总数量"_s, u"馆内数量"_s, u"借出数量"_s, u"借出次数"_s },
                 uR"(SELECT %1 AS "统计名", round(coalesce(sum("书籍价格" * "藏书总量"), 0), 4) AS "总价格",
                            coalesce(sum("藏书总量"), 0) AS "总数量", coalesce(sum("馆内剩余"), 0) AS "馆内数量",
                            coalesce(sum("藏书总量" - "馆内剩余"), 0) AS "借出数量",
                            coalesce(sum("借出次数"), 0) AS "借出次数"
                     FROM "书籍资料" GROUP BY %1)"_s };
    case GroupedKind::Periodicals:
        return { { u"期刊名称"_s, u"主编信息"_s, u"分类名称"_s, u"出版社名"_s, u"存放位置"_s, u"期刊刊期"_s,
                   u"期刊开本"_s, u"所属语种"_s },
                 { u"总价格"_s, u"总数量"_s, u"馆内数量"_s, u"借出数量"_s, u"借出次数"_s },
                 uR"(SELECT %1 AS "统计名", round(coalesce(sum("期刊价格" * "馆藏总量"), 0), 4) AS "总价格",
                            coalesce(sum("馆藏总量"), 0) AS "总数量", coalesce(sum("馆内剩余"), 0) AS "馆内数量",
                            coalesce(sum("馆藏总量" - "馆内剩余"), 0) AS "借出数量",
                            coalesce(sum("借出次数"), 0) AS "借出次数"
                     FROM "期刊资料" GROUP BY %1)"_s };
    case GroupedKind::Readers:
        return { { u"读者性别"_s, u"读者类型"_s, u"单位部门"_s },
                 { u"合计数量"_s, u"押金金额"_s, u"借阅次数"_s },
                 uR"(SELECT %1 AS "统计名", count(*) AS "合计数量",
                            round(coalesce(sum("押金金额"), 0), 4) AS "押金金额",
                            coalesce(sum("借阅次数"), 0) AS "借阅次数"
                     FROM "读者资料" GROUP BY %1)"_s };
    case GroupedKind::AudioVisual:
        return { { u"名称"_s, u"分类名称"_s, u"商品类型"_s, u"主演"_s, u"导演"_s, u"区域类型"_s,
                   u"出版社名"_s, u"所属语种"_s },
                 { u"总价格"_s, u"总数量"_s },
                 uR"(SELECT %1 AS "统计名", round(coalesce(sum("价格" * "总数量"), 0), 4) AS "总价格",
                            coalesce(sum("总数量"), 0) AS "总数量"
                     FROM "音像制品" GROUP BY %1)"_s };
    }
    // Reached only with a value outside the enum; the empty column list then makes groupedQuery
    // return nothing.
    return {};
}

} // namespace

QStringList groupColumns(GroupedKind kind)
{
    return groupDef(kind).columns;
}

QStringList groupResultColumns(GroupedKind kind)
{
    return groupDef(kind).results;
}

QString groupRedColumn(GroupedKind kind)
{
    // Readers have no price, so their head count takes this place. Both colour columns must be
    // among the kind's results.
    return kind == GroupedKind::Readers ? u"合计数量"_s : u"总价格"_s;
}

QString groupGreenColumn(GroupedKind kind)
{
    return kind == GroupedKind::Readers ? u"押金金额"_s : u"总数量"_s;
}

std::optional<QString> groupedQuery(GroupedKind kind, const QString &column)
{
    const GroupDef d = groupDef(kind);
    // A column name cannot be a bound value and goes into the statement's text, so only listed
    // names pass. Asking for 书籍名称 with Readers gives nothing.
    if (!d.columns.contains(column))
        return std::nullopt;
    // arg() replaces both occurrences of %1, which keeps the selected and the grouped column the
    // same.
    return d.sql.arg(Dialect::quote(column));
}

} // namespace reports
