#include "reports/statistics/ClassStatistics.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/KindCondition.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

// Every class's figures in one statement: each book is taken under the
// first n characters of its 中图分类 for every length n of the top-level
// codes and grouped by title (%5, the title grouping) and that prefix; the
// titles of each prefix are then counted and their figures summed, and each
// class takes its code's. %1 to %3 are a book's copies in, out and value, %4
// the period's condition. Two classes of one code show the same figures.
const QString kFigures = uR"(
    WITH "代码长度" AS (SELECT DISTINCT length("分类号") AS n FROM "图书类型" WHERE "父号" = 0),
    "种类" AS (
        SELECT substr(b."中图分类", 1, l.n) AS code, sum(%1) AS i, sum(%2) AS o, sum(%3) AS v
        FROM "书籍资料" b JOIN "代码长度" l ON length(b."中图分类") >= l.n%4
        GROUP BY %5, substr(b."中图分类", 1, l.n)),
    "各类" AS (SELECT code, count(*) AS titles, sum(i) AS i, sum(o) AS o, sum(v) AS v FROM "种类" GROUP BY code)
    SELECT c."分类号", c."分类名称", k.titles, k.i, k.o, k.v
    FROM "图书类型" c LEFT JOIN "各类" k ON k.code = c."分类号"
    WHERE c."父号" = 0
    ORDER BY c."ID")"_s;

} // namespace

QList<ClassRow> classStatistics(const QSqlDatabase &db, int oneToOne, const QString &kindCondition,
                                const std::optional<RankingPeriod> &period)
{
    const std::optional<QStringList> kindColumns = KindCondition::columns(db, kindCondition);
    if (!kindColumns)
        throw DbError(u"种类条件“%1”不是书籍资料的字段列表"_s.arg(kindCondition));
    QStringList titleColumns;
    for (const QString &c : *kindColumns)
        titleColumns << u"b."_s + Dialect::quote(c);

    // 一对一: each row a copy, in or out by its state; otherwise a title
    // with its counts.
    QVariantList binds;
    QString figures;
    if (oneToOne == 1) {
        binds = { u"在馆"_s, u"借出"_s };
        figures = kFigures.arg(u"CASE WHEN b.\"在馆状态\" = ? THEN 1 ELSE 0 END"_s,
                               u"CASE WHEN b.\"在馆状态\" = ? THEN 1 ELSE 0 END"_s, u"b.\"书籍价格\""_s);
    } else {
        figures = kFigures.arg(u"b.\"馆内剩余\""_s, u"b.\"藏书总量\" - b.\"馆内剩余\""_s,
                               u"b.\"书籍价格\" * b.\"藏书总量\""_s);
    }
    QString inPeriod;
    QVariantList periodBinds;
    if (period) {
        inPeriod = uR"( WHERE b."入库时间" >= ? AND b."入库时间" < ?)"_s;
        periodBinds = dayBinds(db, period->from, period->to);
    }
    figures = figures.arg(inPeriod, titleColumns.join(u", "_s));

    Db::Transaction tx(db);
    // One workstation's run at a time. On PostgreSQL a DELETE that waited
    // for another run's would not see the rows that run wrote, and both sets
    // would stay; SQLite's DELETE waits for the write lock and then sees them.
    if (!Dialect::of(db).isSqlite())
        Db::exec(db, uR"(LOCK TABLE "书籍分类统计" IN EXCLUSIVE MODE)"_s);
    Db::exec(db, uR"(DELETE FROM "书籍分类统计")"_s);
    // The share's base: every book (of the period).
    const qint64 all = Db::scalar(db, uR"(SELECT count(*) FROM "书籍资料" b)"_s + inPeriod, periodBinds).toLongLong();
    QList<ClassRow> rows;
    QSqlQuery r = Db::exec(db, figures, binds + periodBinds);
    while (r.next()) {
        ClassRow row;
        row.bookType = r.value(0).toString() + u'-' + r.value(1).toString();
        row.kinds = r.value(2).toLongLong();
        row.inLibrary = r.value(3).toLongLong();
        row.lent = r.value(4).toLongLong();
        row.value = Money::fromVariant(r.value(5));
        if (all > 0)
            row.share = double(std::llround(double(row.total()) * 10000.0 / double(all))) / 100.0;
        rows.append(row);
    }
    r.finish();
    for (const ClassRow &row : std::as_const(rows))
        Db::exec(db,
                 uR"(INSERT INTO "书籍分类统计" ("书籍类型", "种类", "总数量", "总价格", "借出数量", "在馆数量", "比例")
                     VALUES (?, ?, ?, ?, ?, ?, ?))"_s,
                 { row.bookType, row.kinds, row.total(), row.value.toDb(), row.lent, row.inLibrary,
                   QString::number(row.share, 'f', 2) });
    tx.commit();
    return rows;
}

} // namespace reports
