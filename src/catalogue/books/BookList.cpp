#include "catalogue/books/BookList.h"

#include "catalogue/numbering/TitleGrouping.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/ItemKinds.h"
#include "core/grid/NumberFormat.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace catalogue {

namespace {

QVariant scalarOf(const QSqlDatabase &db, const BoundSql &s)
{
    return Db::scalar(db, s.sql, s.binds);
}

// The title grouping on PostgreSQL, which has no index to serve it: it
// sorts, so the columns go most distinct first (the planner's statistics),
// which settles most comparisons on the first key, and texts compare
// bytewise. Equal values stay equal either way, so the count is the same.
QString postgresGroupBy(const QSqlDatabase &db, const QStringList &columns)
{
    struct Key
    {
        QString sql;
        double distinct = 0;
    };
    QHash<QString, Key> known;
    QSqlQuery info = Db::exec(
        db,
        QStringLiteral(
            R"(SELECT a.attname, a.attcollation <> 0, s.n_distinct, c.reltuples )"
            R"(FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid )"
            R"(LEFT JOIN pg_stats s ON s.schemaname = current_schema() AND s.tablename = c.relname )"
            R"(AND s.attname = a.attname )"
            R"(WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped)"),
        { QStringLiteral(R"("书籍资料")") });
    while (info.next()) {
        const QString name = info.value(0).toString();
        Key k;
        k.sql
            = Dialect::quote(name) + (info.value(1).toBool() ? QStringLiteral(R"( COLLATE "C")") : QString());
        const double n = info.value(2).toDouble();
        k.distinct = n < 0 ? -n * qMax(0.0, info.value(3).toDouble()) : n;
        known.insert(name, k);
    }
    QList<Key> keys;
    for (const QString &c : columns)
        keys.append(known.value(c, Key { Dialect::quote(c), 0 }));
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key &a, const Key &b) { return a.distinct > b.distinct; });
    QStringList out;
    for (const Key &k : std::as_const(keys))
        out.append(k.sql);
    return out.join(QStringLiteral(", "));
}

} // namespace

const QString &bookTable()
{
    return ItemKinds::books().items;
}

QStringList lightBookColumns()
{
    return QStringLiteral(
               "书籍编号,书籍名称,标准ISBN,作者信息,书籍价格,中图分类,当前本数,分类名称,出版社名,出版地点,"
               "出版日期,书籍页码,藏书总量,馆内剩余,存放位置,书籍开本,所属语种,配送物品,书籍版次,所属丛书,"
               "印刷版面,入库时间,备注信息,在馆状态,书籍流水,借出次数,内容简介,图片,密级,索书号,种次号,拼音,"
               "选中,馆藏地,ID")
        .split(QLatin1Char(','));
}

QString bookSelectList(const QSqlDatabase &db, bool fullMode)
{
    if (fullMode)
        return QStringLiteral("*");
    const QStringList real = Db::columns(db, bookTable());
    QStringList out;
    for (const QString &c : lightBookColumns()) {
        for (const QString &r : real) {
            if (r.compare(c, Qt::CaseInsensitive) == 0) {
                out.append(Dialect::quote(r));
                break;
            }
        }
    }
    return out.join(QLatin1Char(','));
}

BookTotals bookTotals(const QSqlDatabase &db, const ListFilter &filter, bool fullMode, int oneToOne,
                      const QString &kindCondition)
{
    BookTotals t;
    if (!fullMode) {
        t.rows = scalarOf(
                     db,
                     { QStringLiteral(R"(SELECT count("ID") FROM "书籍资料")") + filter.where, filter.binds })
                     .toLongLong();
        return t;
    }
    // The figures of the rows, and the number of title groups.
    QVariantList binds { QStringLiteral("在馆"), QStringLiteral("借出") };
    binds += filter.binds;
    const bool postgres = Dialect::of(db).isPostgres();
    const KindColumns kinds = kindColumns(db, kindCondition);
    if (!kinds.ok())
        t.kindError = kinds.error;
    const QString groupBy = postgres ? postgresGroupBy(db, kinds.columns) : kinds.groupBy;
    // A filter is read once for both: each group's figures, then their sums
    // and the number of groups (no rows, no groups: the counts 0 as over the
    // rows, the sums NULL). The whole table is faster read twice, the sums
    // without a group each.
    const bool onePass = kinds.ok() && !filter.where.isEmpty();
    QString sql = QStringLiteral(
                      R"(SELECT count("ID") AS n, sum("藏书总量") AS c, sum("书籍价格" * "藏书总量") AS p, )"
                      R"(count(CASE WHEN "在馆状态" = ? THEN 1 END) AS a, )"
                      R"(count(CASE WHEN "在馆状态" = ? THEN 1 END) AS b, )"
                      R"(sum("藏书总量" - "馆内剩余") AS l, sum("馆内剩余") AS r FROM "书籍资料")")
        + filter.where;
    if (onePass)
        sql = QStringLiteral(
                  "SELECT coalesce(sum(n), 0), sum(c), sum(p), coalesce(sum(a), 0), coalesce(sum(b), 0), "
                  "sum(l), sum(r), count(*) FROM (")
            + sql + QStringLiteral(" GROUP BY ") + groupBy + QStringLiteral(") kinds");
    QSqlQuery all = Db::exec(db, sql, binds);
    auto whole = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toLongLong()); };
    if (all.next()) {
        t.rows = all.value(0).toLongLong();
        t.copies = whole(all.value(1));
        t.price = all.value(2);
        // 一对一: copies by their state; otherwise by the counts.
        t.remaining = oneToOne == 1 ? whole(all.value(3)) : whole(all.value(6));
        t.lent = oneToOne == 1 ? whole(all.value(4)) : whole(all.value(5));
        if (onePass)
            t.kinds = all.value(7).toLongLong();
    }
    if (kinds.ok() && !onePass)
        t.kinds = scalarOf(db,
                           { QStringLiteral(R"(SELECT count(*) FROM (SELECT 1 AS one FROM "书籍资料")")
                                 + filter.where + QStringLiteral(" GROUP BY ") + groupBy
                                 + QStringLiteral(") kinds"),
                             filter.binds });
    return t;
}

QString quickSearchColumn(int radio)
{
    switch (radio) {
    case 0:
        return QStringLiteral("书籍编号");
    case 1:
        return QStringLiteral("拼音");
    case 2:
        return QStringLiteral("书籍名称");
    default:
        return QStringLiteral("标准ISBN");
    }
}

bool bookIsLent(int oneToOne, const QVariant &status, const QVariant &remaining, const QVariant &total)
{
    if (oneToOne == 1)
        return status.toString() != QStringLiteral("在馆");
    return remaining.toString().trimmed() != total.toString().trimmed();
}

namespace {
// A book's rows in a loan list with their readers; listColumns are the
// list's, quoted, as l."column".
BoundSql loansOf(const QString &listTable, const QString &listColumns, qint64 bookId)
{
    return { QStringLiteral(
                 R"(SELECT r."读者编号", r."读者姓名", r."读者类型", r."单位部门", %1 )"
                 R"(FROM "书籍资料" b JOIN %2 l ON b."ID" = l."书籍索引" )"
                 R"(JOIN "读者资料" r ON r."读者编号" = l."读者索引" WHERE b."ID" = ? ORDER BY r."读者编号")")
                 .arg(listColumns, listTable),
             { bookId } };
}
} // namespace

BoundSql openLoansOf(qint64 bookId)
{
    return loansOf(QStringLiteral(R"("书籍借阅清单")"),
                   QStringLiteral(R"(l."借阅日期", l."应还日期", l."已经续借", l."操作员")"), bookId);
}

BoundSql returnedLoansOf(qint64 bookId)
{
    return loansOf(
        QStringLiteral(R"("书籍归还清单")"),
        QStringLiteral(R"(l."借阅日期", l."归还日期", l."借出天数", l."租金金额", l."罚款金额", l."操作员")"),
        bookId);
}

QString priceTotalText(const QVariant &price)
{
    return formatNumber(Money::fromVariant(price), QStringLiteral("￥ #,##0.00"));
}

} // namespace catalogue
