#include "reports/statistics/Rankings.h"

using namespace Qt::Literals::StringLiterals;

namespace reports {

std::optional<int> topN(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
    }
    bool ok = false;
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

RankingSql statementsOf(RankingKind kind)
{
    switch (kind) {
    case RankingKind::Books:
        return {
            uR"(SELECT sum(c."借出次数") AS "借出次数", c."书籍名称", c."标准ISBN", c."作者信息", c."中图分类",
                       c."分类名称", c."出版社名"
                FROM "书籍资料" c
                GROUP BY c."书籍名称", c."标准ISBN", c."作者信息", c."中图分类", c."分类名称", c."出版社名"
                ORDER BY 1 DESC NULLS LAST, 2, 3, 4, 5, 6, 7 LIMIT ?)"_s,
            uR"(SELECT count(*) AS "借出次数", c."书籍名称", c."标准ISBN", c."作者信息", c."中图分类",
                       c."分类名称", c."出版社名"
                FROM "书籍归还清单" r JOIN "书籍资料" c ON c."ID" = r."书籍索引"
                WHERE r."归还日期" >= ? AND r."归还日期" < ?
                GROUP BY c."书籍名称", c."标准ISBN", c."作者信息", c."中图分类", c."分类名称", c."出版社名"
                ORDER BY 1 DESC NULLS LAST, 2, 3, 4, 5, 6, 7 LIMIT ?)"_s,
        };
    case RankingKind::Periodicals:
        return {
            uR"(SELECT sum(c."借出次数") AS "借出次数", c."期刊名称", c."标准ISSN", c."主编信息", c."中图分类",
                       c."分类名称", c."出版社名"
                FROM "期刊资料" c
                GROUP BY c."期刊名称", c."标准ISSN", c."主编信息", c."中图分类", c."分类名称", c."出版社名"
                ORDER BY 1 DESC NULLS LAST, 2, 3, 4, 5, 6, 7 LIMIT ?)"_s,
            uR"(SELECT count(*) AS "借出次数", c."期刊名称", c."标准ISSN", c."主编信息", c."中图分类",
                       c."分类名称", c."出版社名"
                FROM "期刊归还清单" r JOIN "期刊资料" c ON c."ID" = r."期刊索引"
                WHERE r."归还日期" >= ? AND r."归还日期" < ?
                GROUP BY c."期刊名称", c."标准ISSN", c."主编信息", c."中图分类", c."分类名称", c."出版社名"
                ORDER BY 1 DESC NULLS LAST, 2, 3, 4, 5, 6, 7 LIMIT ?)"_s,
        };
    // Readers count book returns only, and are grouped by name, type and
    // department, not by number.
    case RankingKind::Readers:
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
        return u"书籍名称"_s;
    case RankingKind::Periodicals:
        return u"期刊名称"_s;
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
    if (!period)
        return { sql.allTime, { n } };
    QVariantList binds = dayBinds(db, period->from, period->to);
    binds << n;
    return { sql.byPeriod, binds };
}

} // namespace reports
