#include "catalogue/books/BookList.h"

#include "catalogue/numbering/TitleGrouping.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/NumberFormat.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace catalogue {

namespace {

QString q(const QString &name)
{
    return Dialect::quote(name);
}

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
        QStringLiteral("SELECT a.attname, a.attcollation <> 0, s.n_distinct, c.reltuples "
                       "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                       "LEFT JOIN pg_stats s ON s.schemaname = current_schema() AND s.tablename = c.relname "
                       "AND s.attname = a.attname "
                       "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped"),
        { q(bookTable()) });
    while (info.next()) {
        const QString name = info.value(0).toString();
        Key k;
        k.sql = q(name) + (info.value(1).toBool() ? QStringLiteral(" COLLATE \"C\"") : QString());
        const double n = info.value(2).toDouble();
        k.distinct = n < 0 ? -n * qMax(0.0, info.value(3).toDouble()) : n;
        known.insert(name, k);
    }
    QList<Key> keys;
    for (const QString &c : columns)
        keys.append(known.value(c, Key { q(c), 0 }));
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return a.distinct > b.distinct; });
    QStringList out;
    for (const Key &k : std::as_const(keys))
        out.append(k.sql);
    return out.join(QStringLiteral(", "));
}

} // namespace

const QString &bookTable()
{
    static const QString t = QStringLiteral("书籍资料");
    return t;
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
                out.append(q(r));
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
    const QString from = QStringLiteral(" FROM ") + q(bookTable());
    if (!fullMode) {
        t.rows = scalarOf(
                     db,
                     { QStringLiteral("SELECT count(%1)").arg(q(QStringLiteral("ID"))) + from + filter.where,
                       filter.binds })
                     .toLongLong();
        return t;
    }
    // The figures of the rows, and the number of title groups.
    const QString status = q(QStringLiteral("在馆状态"));
    const QString copies = q(QStringLiteral("藏书总量"));
    const QString left = q(QStringLiteral("馆内剩余"));
    QVariantList binds { QStringLiteral("在馆"), QStringLiteral("借出") };
    binds += filter.binds;
    const QString figures
        = QStringLiteral("count(%1) AS n, sum(%2) AS c, sum(%3 * %2) AS p, count(CASE WHEN %4 = ? THEN 1 END) AS a, "
                         "count(CASE WHEN %4 = ? THEN 1 END) AS b, sum(%2 - %5) AS l, sum(%5) AS r")
              .arg(q(QStringLiteral("ID")), copies, q(QStringLiteral("书籍价格")), status, left);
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
    QString sql = QStringLiteral("SELECT ") + figures + from + filter.where;
    if (onePass)
        sql = QStringLiteral("SELECT coalesce(sum(n), 0), sum(c), sum(p), coalesce(sum(a), 0), coalesce(sum(b), 0), "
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
                           { QStringLiteral("SELECT count(*) FROM (SELECT 1 AS one") + from + filter.where
                                 + QStringLiteral(" GROUP BY ") + groupBy + QStringLiteral(") kinds"),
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
BoundSql loansOf(const QString &loanTable, const QStringList &loanColumns, qint64 bookId)
{
    QStringList select = { QStringLiteral("r.") + q(QStringLiteral("读者编号")),
                           QStringLiteral("r.") + q(QStringLiteral("读者姓名")),
                           QStringLiteral("r.") + q(QStringLiteral("读者类型")),
                           QStringLiteral("r.") + q(QStringLiteral("单位部门")) };
    for (const QString &c : loanColumns)
        select.append(QStringLiteral("l.") + q(c));
    return { QStringLiteral(
                 "SELECT %1 FROM %2 b JOIN %3 l ON b.%4 = l.%5 JOIN %6 r ON r.%7 = l.%8 WHERE b.%4 = ? "
                 "ORDER BY r.%7")
                 .arg(select.join(QStringLiteral(", ")), q(bookTable()), q(loanTable),
                      q(QStringLiteral("ID")), q(QStringLiteral("书籍索引")), q(QStringLiteral("读者资料")),
                      q(QStringLiteral("读者编号")), q(QStringLiteral("读者索引"))),
             { bookId } };
}
} // namespace

BoundSql openLoansOf(qint64 bookId)
{
    return loansOf(QStringLiteral("书籍借阅清单"),
                   { QStringLiteral("借阅日期"), QStringLiteral("应还日期"), QStringLiteral("已经续借"),
                     QStringLiteral("操作员") },
                   bookId);
}

BoundSql returnedLoansOf(qint64 bookId)
{
    return loansOf(QStringLiteral("书籍归还清单"),
                   { QStringLiteral("借阅日期"), QStringLiteral("归还日期"), QStringLiteral("借出天数"),
                     QStringLiteral("租金金额"), QStringLiteral("罚款金额"), QStringLiteral("操作员") },
                   bookId);
}

QString priceTotalText(const QVariant &price)
{
    return formatNumber(Money::fromVariant(price), QStringLiteral("￥ #,##0.00"));
}

} // namespace catalogue
