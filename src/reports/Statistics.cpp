#include "reports/Statistics.h"

#include "core/BulkInsert.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/KindCondition.h"
#include "core/SqliteRead.h"
#include "core/TitleIndex.h"
#include "reports/BookRankingPass.h"
#include "reports/DayRange.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace reports {

namespace {

QString q(const QString &name)
{
    return Dialect::quote(name);
}

QString countText(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok && !v.isNull() ? QString::number(n) : QStringLiteral("0");
}

} // namespace

QString fixedText(Money amount, int decimals)
{
    return amount.fixed(decimals);
}

// ---- today's figures ------------------------------------------------------

TodayValue todayValue(const QSqlDatabase &db, TodayBox box, const QDate &today)
{
    struct Query
    {
        const char16_t *table;
        const char16_t *dateColumn;
        const char16_t *aggregate; // the figure, named 数量
        bool withFines;
    };
    static const Query queries[] = {
        { u"书籍资料", u"入库时间", u"sum(\"藏书总量\")", false },
        { u"期刊资料", u"入库时间", u"sum(\"馆藏总量\")", false },
        { u"读者资料", u"办证日期", u"count(*)", false },
        { u"书籍借阅清单", u"借阅日期", u"count(*)", false },
        { u"书籍归还清单", u"归还日期", u"count(*)", true },
        { u"期刊借阅清单", u"借阅日期", u"count(*)", false },
        { u"期刊归还清单", u"归还日期", u"count(*)", true },
        { u"丢失罚款", u"罚款日期", u"sum(\"罚款金额\")", false },
    };
    const Query &query = queries[int(box)];
    QString select = QStringLiteral("SELECT ") + QString::fromUtf16(query.aggregate) + QStringLiteral(" AS ")
        + q(QStringLiteral("数量"));
    if (query.withFines)
        select += QStringLiteral(", sum(%1) AS %2")
                      .arg(q(QStringLiteral("罚款金额")), q(QStringLiteral("罚款")));
    QSqlQuery r
        = Db::exec(db,
                   select + QStringLiteral(" FROM ") + q(QString::fromUtf16(query.table))
                       + QStringLiteral(" WHERE ") + dayRange(q(QString::fromUtf16(query.dateColumn))),
                   dayBinds(db, today, today));
    TodayValue v;
    if (!r.next())
        return v;
    if (box == TodayBox::LostFines) {
        if (!r.value(0).isNull())
            v.text = Money::fromVariant(r.value(0)).toString();
    } else {
        v.text = countText(r.value(0));
    }
    if (query.withFines)
        v.fines = Money::fromVariant(r.value(1));
    return v;
}

// ---- rent and fine totals -------------------------------------------------

FineTotals fineTotals(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    FineTotals t;
    const QVariantList binds = dayBinds(db, from, to);
    const QString returns = QStringLiteral("SELECT sum(%1) AS %2, sum(%3) AS %4 FROM %5 WHERE ")
                                .arg(q(QStringLiteral("罚款金额")), q(QStringLiteral("罚款")),
                                     q(QStringLiteral("租金金额")), q(QStringLiteral("租金")));
    const QString returnDate = dayRange(q(QStringLiteral("归还日期")));
    QSqlQuery books = Db::exec(db, returns.arg(q(QStringLiteral("书籍归还清单"))) + returnDate, binds);
    if (books.next()) {
        t.bookFines = Money::fromVariant(books.value(0));
        t.bookRents = Money::fromVariant(books.value(1));
    }
    QSqlQuery periodicals = Db::exec(db, returns.arg(q(QStringLiteral("期刊归还清单"))) + returnDate, binds);
    if (periodicals.next()) {
        t.periodicalFines = Money::fromVariant(periodicals.value(0));
        t.periodicalRents = Money::fromVariant(periodicals.value(1));
    }
    t.lostFines = Money::fromVariant(Db::scalar(
        db,
        QStringLiteral("SELECT sum(%1) AS %2 FROM %3 WHERE ")
                .arg(q(QStringLiteral("罚款金额")), q(QStringLiteral("罚款")), q(QStringLiteral("丢失罚款")))
            + dayRange(q(QStringLiteral("罚款日期"))),
        binds));
    return t;
}

// ---- lending rankings -----------------------------------------------------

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

struct RankingDef
{
    QString catalogue; // the table of the all-time counters
    QString counter; // its counter column
    QString returns; // the return table counted by period
    QString returnKey; // its link column
    QString catalogueKey; // the linked column of the catalogue table
    QStringList columns; // grouped and shown, the label first
    QString count; // the count column's name
    QStringList groupOrder = {}; // the GROUP BY's order where it differs (an index's)
};

RankingDef rankingDef(RankingKind kind)
{
    const QString bookReturns = QStringLiteral("书籍归还清单");
    switch (kind) {
    case RankingKind::Books:
        return { QStringLiteral("书籍资料"),
                 QStringLiteral("借出次数"),
                 bookReturns,
                 QStringLiteral("书籍索引"),
                 QStringLiteral("ID"),
                 { QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
                   QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名") },
                 QStringLiteral("借出次数"),
                 // The title index's order: SQLite then compares the groups
                 // as they come, without reordering.
                 { QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
                   QStringLiteral("出版社名"), QStringLiteral("中图分类"), QStringLiteral("分类名称") } };
    case RankingKind::Periodicals:
        return { QStringLiteral("期刊资料"),
                 QStringLiteral("借出次数"),
                 QStringLiteral("期刊归还清单"),
                 QStringLiteral("期刊索引"),
                 QStringLiteral("ID"),
                 { QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
                   QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名") },
                 QStringLiteral("借出次数") };
    case RankingKind::Readers:
    case RankingKind::ReaderTypes:
    case RankingKind::Departments: {
        QStringList columns;
        if (kind == RankingKind::Readers)
            columns = { QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("单位部门") };
        else if (kind == RankingKind::ReaderTypes)
            columns = { QStringLiteral("读者类型") };
        else
            columns = { QStringLiteral("单位部门") };
        return { QStringLiteral("读者资料"), QStringLiteral("借阅次数"), bookReturns,
                 QStringLiteral("读者索引"), QStringLiteral("读者编号"), columns,
                 QStringLiteral("借阅次数") };
    }
    }
    return {};
}

// The book rankings' title columns on PostgreSQL: grouped by their bytes
// (which groups as the database's deterministic collation does, and sorts
// fast), shown and ordered in the collation.
struct BytewiseTitles
{
    QStringList keys; // "c.书籍名称 COLLATE "C" AS k1", ... in the title index's order
    QString names; // "k1, k2, ..."
    QString shown; // the select list of g, in the ranking's column order
    QString order; // the final ORDER BY list, ties included

    BytewiseTitles(const RankingDef &def, const QString &table)
    {
        const QStringList &columns = TitleIndex::columns();
        QStringList k;
        for (int i = 0; i < columns.size(); ++i) {
            k << QStringLiteral("k%1").arg(i + 1);
            keys << QStringLiteral("%1.%2 COLLATE \"C\" AS %3").arg(table, q(columns[i]), k.last());
        }
        names = k.join(QStringLiteral(", "));
        QStringList select;
        QStringList by = { QStringLiteral("1 DESC NULLS LAST") };
        for (const QString &c : def.columns) {
            select << QStringLiteral("g.%1 COLLATE \"default\" AS %2").arg(k[columns.indexOf(c)], q(c));
            by << QString::number(by.size() + 1);
        }
        shown = select.join(QStringLiteral(", "));
        order = by.join(QStringLiteral(", "));
    }
};

// The all-time book ranking on PostgreSQL, from the title index
// (core/TitleIndex.h) in group order: each group is summed as its rows come,
// where hashing the catalogue's groups (as a rule each title its own) cost
// most of the query. The rows left out of the index are grouped apart. The
// keys compare bytewise, which groups as the database's (deterministic)
// collation does; the final order, ties included, is the collation's. The
// planner reads the index while the table's visibility map is current (as
// autovacuum keeps it), and hashes as before while it is not.
catalogue::BoundSql postgresBookRanking(const RankingDef &def, int n)
{
    const BytewiseTitles t(def, QStringLiteral("c"));
    const QString rows = QStringLiteral("SELECT %1, c.%2 AS v FROM %3 c WHERE ")
                             .arg(t.keys.join(QStringLiteral(", ")), q(def.counter), q(def.catalogue));
    const QString sums = QStringLiteral("SELECT sum(v) AS s, %1 FROM (%2) %3 GROUP BY %1");
    catalogue::BoundSql out;
    out.sql = QStringLiteral("SELECT g.s AS %1, %2 FROM (").arg(q(def.count), t.shown)
        + sums.arg(t.names, rows + TitleIndex::inIndex(QStringLiteral("c.")), QStringLiteral("o"))
        + QStringLiteral(" UNION ALL ")
        + sums.arg(t.names, rows + TitleIndex::leftOut(QStringLiteral("c.")), QStringLiteral("l"))
        + QStringLiteral(") g ORDER BY ") + t.order + QStringLiteral(" LIMIT ?");
    out.binds << n;
    return out;
}

// The book ranking of a period on PostgreSQL. The period's returns are
// counted per item in item order, the counts meet their catalogue rows,
// and the rows are sorted by their bytewise titles, so that each title is
// summed as its rows come: hashing the period's titles (as a rule each its
// own group) and comparing them in the collation cost most of the query.
// The final order, ties included, is the collation's, as in
// postgresBookRanking.
catalogue::BoundSql postgresBookPeriodRanking(const RankingDef &def, int n, const QVariantList &dayBinds)
{
    const BytewiseTitles t(def, QStringLiteral("c"));
    // An item's count as integer: a sum of integers keeps no state of its
    // own per title, as a sum of bigints does.
    const QString counts
        = QStringLiteral("SELECT k, CAST(count(*) AS integer) AS n FROM (SELECT %1 AS k FROM %2 "
                         "WHERE %3 >= ? AND %3 < ? ORDER BY 1) o GROUP BY k")
              .arg(q(def.returnKey), q(def.returns), q(QStringLiteral("归还日期")));
    catalogue::BoundSql out;
    out.sql
        = QStringLiteral("SELECT g.s AS %1, %2 FROM (SELECT sum(n) AS s, %3 FROM (SELECT r.n, %4 FROM %5 c "
                         "JOIN (%6) r ON r.k = c.%7 ORDER BY %3) o GROUP BY %3) g ORDER BY %8 LIMIT ?")
              .arg(q(def.count), t.shown, t.names, t.keys.join(QStringLiteral(", ")), q(def.catalogue),
                   counts, q(def.catalogueKey), t.order);
    out.binds = dayBinds;
    out.binds << n;
    return out;
}

} // namespace

QString rankingCountColumn(RankingKind kind)
{
    return rankingDef(kind).count;
}

QString rankingLabelColumn(RankingKind kind)
{
    return rankingDef(kind).columns.first();
}

catalogue::BoundSql rankingQuery(const QSqlDatabase &db, RankingKind kind, int n,
                                 const std::optional<RankingPeriod> &period)
{
    const RankingDef def = rankingDef(kind);
    const bool sqlite = Dialect::of(db).isSqlite();
    if (kind == RankingKind::Books && !sqlite && !period)
        return postgresBookRanking(def, n);
    if (kind == RankingKind::Books && !sqlite)
        return postgresBookPeriodRanking(def, n, dayBinds(db, period->from, period->to));
    QStringList select;
    for (const QString &c : def.columns)
        select << QStringLiteral("c.") + q(c) + QStringLiteral(" AS ") + q(c);
    auto groupOf = [&](const QString &table) {
        QStringList group;
        for (const QString &c : def.groupOrder.isEmpty() ? def.columns : def.groupOrder)
            group << table + QStringLiteral(".") + q(c);
        return group.join(QStringLiteral(", "));
    };
    // The other columns break ties, so that the chart and the grid, which
    // each run the query, list the same rows.
    QStringList order = { QStringLiteral("1 DESC NULLS LAST") };
    for (int i = 0; i < def.columns.size(); ++i)
        order << QString::number(i + 2);
    const QString orderBy
        = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ?");
    catalogue::BoundSql out;
    if (kind == RankingKind::Books && sqlite) {
        std::optional<std::pair<QDate, QDate>> days;
        if (period)
            days = std::pair(period->from, period->to);
        if (const std::optional<QString> rows = topBookRows(db, def.columns, n, days)) {
            // The top groups' rows alone, grouped and ordered as the whole
            // catalogue's would be.
            out.sql = QStringLiteral(
                          "SELECT %1 AS %2, %3 FROM json_each(?) w CROSS JOIN %4 c ON c.%5 = %6 GROUP BY %7")
                          .arg(period ? QStringLiteral("CAST(sum(json_extract(w.value, '$[1]')) AS BIGINT)")
                                      : QStringLiteral("sum(c.%1)").arg(q(def.counter)),
                               q(def.count), select.join(QStringLiteral(", ")), q(def.catalogue),
                               q(def.catalogueKey),
                               period ? QStringLiteral("json_extract(w.value, '$[0]')")
                                      : QStringLiteral("w.value"),
                               groupOf(QStringLiteral("c")))
                + orderBy;
            out.binds << *rows << n;
            return out;
        }
    }
    // The other rankings, and the book ranking where the pass cannot stand
    // for this query. Most groups cannot reach the top N. On SQLite, where
    // ordering the groups with their tie-breaking columns costs more than
    // the grouping, only those whose sum reaches x are ordered. x is a sum that N groups
    // reach for certain: the N-th largest value among the distinct groups of
    // the 4N rows with the largest values (a group's sum is at least its
    // largest value while none is negative). With fewer groups there, or a
    // negative counter, x is NULL and every group is ordered, as without it.
    // `rows` are those 4N rows, with the catalogue as b.
    auto atLeast = [&](const QString &value, const QString &rows) {
        return QStringLiteral("(SELECT m FROM (SELECT max(%1) AS m FROM %2 GROUP BY %3) "
                              "ORDER BY m DESC LIMIT 1 OFFSET ?)")
            .arg(value, rows, groupOf(QStringLiteral("b")));
    };
    QString sql;
    QString total; // the ranked sum
    if (!period) {
        total = QStringLiteral("sum(c.%1)").arg(q(def.counter));
        if (sqlite)
            sql = QStringLiteral("WITH t(x) AS (SELECT CASE WHEN (SELECT min(%1) FROM %2) >= 0 THEN %3 END) ")
                      .arg(q(def.counter), q(def.catalogue),
                           atLeast(QStringLiteral("b.") + q(def.counter),
                                   QStringLiteral("%1 b WHERE b.rowid IN (SELECT rowid FROM %1 ORDER BY %2 DESC LIMIT ?)")
                                       .arg(q(def.catalogue), q(def.counter))));
        sql += QStringLiteral("SELECT %1 AS %2, %3 FROM %4 c")
                   .arg(total, q(def.count), select.join(QStringLiteral(", ")), q(def.catalogue));
    } else {
        // The period's returns counted per item (or reader) first, from the
        // index on (归还日期, item, reader) alone; only those counts meet the
        // catalogue rows: the same figure as counting the joined rows. SQLite
        // joins in the order written with CROSS JOIN: it reads the catalogue
        // in the order of its title index, so the groups need no sort, and a
        // period never costs more than all time.
        QString counts = QStringLiteral("SELECT %1 AS k, count(*) AS n FROM %2 WHERE %3 GROUP BY %1")
                             .arg(q(def.returnKey), q(def.returns), dayRange(q(QStringLiteral("归还日期"))));
        // PostgreSQL counts an item's returns in item order: sorting the
        // index's item numbers costs it less than hashing them.
        if (!sqlite && (kind == RankingKind::Books || kind == RankingKind::Periodicals))
            counts = QStringLiteral("SELECT k, count(*) AS n FROM (SELECT %1 AS k FROM %2 WHERE %3 ORDER BY 1) o GROUP BY k")
                         .arg(q(def.returnKey), q(def.returns), dayRange(q(QStringLiteral("归还日期"))));
        total = QStringLiteral("sum(r.n)");
        if (sqlite)
            sql = QStringLiteral("WITH r AS (%1), t(x) AS (SELECT %2) SELECT CAST(%3 AS BIGINT) AS %4, %5 FROM %6 c "
                                 "CROSS JOIN r ON r.k = c.%7")
                      .arg(counts,
                           // The 4N counts first, each meeting its catalogue
                           // row by key: SQLite would otherwise read the
                           // whole catalogue to find them.
                           atLeast(QStringLiteral("r.n"),
                                   QStringLiteral("(SELECT k, n FROM r ORDER BY n DESC LIMIT ?) r CROSS JOIN %1 b "
                                                  "ON b.%2 = r.k")
                                       .arg(q(def.catalogue), q(def.catalogueKey))),
                           total, q(def.count), select.join(QStringLiteral(", ")), q(def.catalogue),
                           q(def.catalogueKey));
        else
            sql = QStringLiteral("SELECT CAST(%1 AS BIGINT) AS %2, %3 FROM %4 c JOIN (%5) r ON r.k = c.%6")
                      .arg(total, q(def.count), select.join(QStringLiteral(", ")), q(def.catalogue), counts,
                           q(def.catalogueKey));
        out.binds = dayBinds(db, period->from, period->to);
    }
    QString having;
    if (sqlite) {
        having = QStringLiteral(" HAVING (SELECT x FROM t) IS NULL OR %1 >= (SELECT x FROM t)").arg(total);
        out.binds << qint64(n) * 4 << n - 1;
    }
    sql += QStringLiteral(" GROUP BY ") + groupOf(QStringLiteral("c")) + having + orderBy;
    out.binds << n;
    out.sql = sql;
    return out;
}

// ---- grouped statistics ---------------------------------------------------

namespace {

struct GroupDef
{
    QString table;
    QStringList columns;
    QList<QPair<QString, QString>> results; // name, expression
    QString red, green;
};

QString sumOf(const QString &expression, bool money)
{
    const QString sum = QStringLiteral("coalesce(sum(%1), 0)").arg(expression);
    // Four places keep the database's float sums (SQLite) free of artefacts.
    return money ? QStringLiteral("round(%1, 4)").arg(sum) : sum;
}

GroupDef groupDef(GroupedKind kind)
{
    auto s = [](const char16_t *c) { return QString::fromUtf16(c); };
    switch (kind) {
    case GroupedKind::Books:
    case GroupedKind::Periodicals: {
        const bool books = kind == GroupedKind::Books;
        const QString price = q(books ? s(u"书籍价格") : s(u"期刊价格"));
        const QString total = q(books ? s(u"藏书总量") : s(u"馆藏总量"));
        const QString left = q(s(u"馆内剩余"));
        GroupDef d;
        d.table = books ? s(u"书籍资料") : s(u"期刊资料");
        d.columns = books ? QStringList { s(u"书籍名称"), s(u"作者信息"), s(u"分类名称"), s(u"出版社名"),
                                          s(u"存放位置"), s(u"书籍开本"), s(u"所属语种"), s(u"印刷版面") }
                          : QStringList { s(u"期刊名称"), s(u"主编信息"), s(u"分类名称"), s(u"出版社名"),
                                          s(u"存放位置"), s(u"期刊刊期"), s(u"期刊开本"), s(u"所属语种") };
        d.results = { { s(u"总价格"), sumOf(price + QStringLiteral(" * ") + total, true) },
                      { s(u"总数量"), sumOf(total, false) },
                      { s(u"馆内数量"), sumOf(left, false) },
                      { s(u"借出数量"), sumOf(total + QStringLiteral(" - ") + left, false) },
                      { s(u"借出次数"), sumOf(q(s(u"借出次数")), false) } };
        d.red = s(u"总价格");
        d.green = s(u"总数量");
        return d;
    }
    case GroupedKind::Readers: {
        GroupDef d;
        d.table = s(u"读者资料");
        d.columns = { s(u"读者性别"), s(u"读者类型"), s(u"单位部门") };
        d.results = { { s(u"合计数量"), QStringLiteral("count(*)") },
                      { s(u"押金金额"), sumOf(q(s(u"押金金额")), true) },
                      { s(u"借阅次数"), sumOf(q(s(u"借阅次数")), false) } };
        d.red = s(u"合计数量");
        d.green = s(u"押金金额");
        return d;
    }
    case GroupedKind::AudioVisual: {
        GroupDef d;
        d.table = s(u"音像制品");
        d.columns = { s(u"名称"), s(u"分类名称"), s(u"商品类型"), s(u"主演"),
                      s(u"导演"), s(u"区域类型"), s(u"出版社名"), s(u"所属语种") };
        d.results = { { s(u"总价格"), sumOf(q(s(u"价格")) + QStringLiteral(" * ") + q(s(u"总数量")), true) },
                      { s(u"总数量"), sumOf(q(s(u"总数量")), false) } };
        d.red = s(u"总价格");
        d.green = s(u"总数量");
        return d;
    }
    }
    return {};
}

} // namespace

QStringList groupColumns(GroupedKind kind)
{
    return groupDef(kind).columns;
}

QStringList groupResultColumns(GroupedKind kind)
{
    QStringList names;
    for (const auto &r : groupDef(kind).results)
        names << r.first;
    return names;
}

QString groupRedColumn(GroupedKind kind)
{
    return groupDef(kind).red;
}

QString groupGreenColumn(GroupedKind kind)
{
    return groupDef(kind).green;
}

std::optional<QString> groupedQuery(GroupedKind kind, const QString &column)
{
    const GroupDef d = groupDef(kind);
    if (!d.columns.contains(column))
        return std::nullopt;
    QStringList select = { q(column) + QStringLiteral(" AS ") + q(QStringLiteral("统计名")) };
    for (const auto &r : d.results)
        select << r.second + QStringLiteral(" AS ") + q(r.first);
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + q(d.table) + QStringLiteral(" GROUP BY ") + q(column);
}

// ---- class statistics -----------------------------------------------------

namespace {

// The figures of one class code (two top-level classes may share one).
struct ClassFigures
{
    qint64 kinds = 0, in = 0, out = 0;
    Money value;
    qint64 lastTitle = -1; // the title the pass last counted here
};

// The top-level classes' codes, each once, with their figures.
struct ClassCodes
{
    QList<int> lengths; // in characters, as substr counts them; each once
    std::unordered_map<std::string, int> byCode; // UTF-8 code -> figures
    QList<ClassFigures> figures;

    int add(const QString &code)
    {
        const auto [at, added] = byCode.try_emplace(code.toStdString(), int(figures.size()));
        if (added) {
            figures.append(ClassFigures());
            const int length = int(code.toUcs4().size());
            if (!lengths.contains(length))
                lengths << length;
        }
        return at->second;
    }
    ClassFigures *find(const std::string &code)
    {
        const auto at = byCode.find(code);
        return at == byCode.end() ? nullptr : &figures[at->second];
    }
};

// The bytes of the first n characters of UTF-8 text; -1 when it has fewer.
qsizetype utf8Prefix(QByteArrayView text, int n)
{
    qsizetype at = 0;
    for (int i = 0; i < n; ++i) {
        if (at >= text.size())
            return -1;
        ++at;
        while (at < text.size() && (uchar(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

Money moneyOf(const Db::SqliteRead &r, int column)
{
    using T = Db::SqliteRead::Type;
    switch (r.type(column)) {
    case T::Null:
        return Money();
    case T::Integer:
        return Money::fromVariant(r.integer(column));
    case T::Real:
        return Money::fromVariant(r.real(column));
    default:
        return Money::fromVariant(QString::fromUtf8(r.bytes(column)));
    }
}

// Tells where a title begins in rows read in title order: a row whose
// first n values differ from the row before's, as GROUP BY tells values
// apart (NULLs alike, numbers by value, texts and blobs by their bytes).
class TitleBreaks
{
public:
    explicit TitleBreaks(int n) : m_last(n) { }

    bool isNew(const Db::SqliteRead &r)
    {
        bool changed = m_first;
        m_first = false;
        for (int c = 0; c < int(m_last.size()); ++c) {
            if (!changed && same(m_last[c], r, c))
                continue;
            changed = true;
            keep(m_last[c], r, c);
        }
        return changed;
    }

private:
    using Type = Db::SqliteRead::Type;
    struct Value
    {
        Type type = Type::Null;
        qint64 whole = 0;
        double number = 0;
        std::string bytes;
    };

    static bool isNumber(Type t) { return t == Type::Integer || t == Type::Real; }

    static bool same(const Value &v, const Db::SqliteRead &r, int c)
    {
        const Type t = r.type(c);
        if (isNumber(t) && isNumber(v.type))
            return t == Type::Integer && v.type == Type::Integer ? r.integer(c) == v.whole
                                                                  : r.real(c) == v.number;
        if (t != v.type)
            return false;
        return t == Type::Null || r.bytes(c) == QByteArrayView(v.bytes.data(), qsizetype(v.bytes.size()));
    }

    static void keep(Value &v, const Db::SqliteRead &r, int c)
    {
        v.type = r.type(c);
        if (isNumber(v.type)) {
            v.whole = r.integer(c);
            v.number = r.real(c);
        } else if (v.type != Type::Null) {
            const QByteArrayView b = r.bytes(c);
            v.bytes.assign(b.data(), size_t(b.size()));
        }
    }

    std::vector<Value> m_last;
    bool m_first = true;
};

} // namespace

QList<ClassRow> classStatistics(const QSqlDatabase &db, int oneToOne, const QString &kindCondition,
                                const std::optional<RankingPeriod> &period)
{
    const std::optional<QStringList> kindColumns = KindCondition::columns(db, kindCondition);
    if (!kindColumns)
        throw DbError(QStringLiteral("种类条件“%1”不是书籍资料的字段列表").arg(kindCondition));
    const QString classCode = q(QStringLiteral("中图分类"));
    QString periodCondition;
    QVariantList periodBinds;
    if (period) {
        periodCondition = QStringLiteral(" WHERE ") + dayRange(q(QStringLiteral("入库时间")));
        periodBinds = dayBinds(db, period->from, period->to);
    }

    Db::Transaction tx(db);
    // One workstation's run at a time. On PostgreSQL a DELETE that waited
    // for another run's would not see the rows that run wrote, and both sets
    // would stay; SQLite's DELETE waits for the write lock and then sees them.
    if (!Dialect::of(db).isSqlite())
        Db::exec(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(q(QStringLiteral("书籍分类统计"))));
    Db::exec(db, QStringLiteral("DELETE FROM ") + q(QStringLiteral("书籍分类统计")));
    QSqlQuery classes = Db::exec(db,
                                 QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 0 ORDER BY %5")
                                     .arg(q(QStringLiteral("分类号")), q(QStringLiteral("分类名称")),
                                          q(QStringLiteral("图书类型")), q(QStringLiteral("父号")),
                                          q(QStringLiteral("ID"))));
    struct TopClass
    {
        QString code, name;
        int slot;
    };
    QList<TopClass> tops;
    ClassCodes codes;
    while (classes.next()) {
        const QString code = classes.value(0).toString();
        tops.append({ code, classes.value(1).toString(), codes.add(code) });
    }
    classes.finish();

    // Per book: copies in, copies out, value. A book counts in each class
    // whose code begins its 中图分类, as before.
    const QStringList perBook = oneToOne == 1
        ? QStringList { QStringLiteral("CASE WHEN %1 = ? THEN 1 ELSE 0 END").arg(q(QStringLiteral("在馆状态"))),
                        QStringLiteral("CASE WHEN %1 = ? THEN 1 ELSE 0 END").arg(q(QStringLiteral("在馆状态"))),
                        q(QStringLiteral("书籍价格")) }
        : QStringList { q(QStringLiteral("馆内剩余")),
                        QStringLiteral("%1 - %2").arg(q(QStringLiteral("藏书总量")), q(QStringLiteral("馆内剩余"))),
                        QStringLiteral("%1 * %2").arg(q(QStringLiteral("书籍价格")), q(QStringLiteral("藏书总量"))) };
    const QVariantList figureBinds
        = oneToOne == 1 ? QVariantList { QStringLiteral("在馆"), QStringLiteral("借出") } : QVariantList {};
    const QString groupBy = KindCondition::quotedList(*kindColumns);
    const QString books = q(QStringLiteral("书籍资料")) + periodCondition;
    qint64 all = 0; // the books (in the period)

    // SQLite: one pass over the books in title order, which the title index
    // gives with every column read (the date of a period too) and no sort;
    // each book is added to the class of each code length, and a title
    // counts once in each class it reaches. Grouping by title and prefix
    // instead sorted the whole catalogue twice.
    std::unique_ptr<Db::SqliteRead> pass;
    if (!codes.lengths.isEmpty())
        pass = Db::SqliteRead::open(db,
                                    QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY %1")
                                        .arg(groupBy, classCode, perBook[0], perBook[1], perBook[2], books),
                                    figureBinds + periodBinds);
    if (pass) {
        const int k = int(kindColumns->size());
        TitleBreaks titles(k);
        qint64 title = 0;
        std::string prefix;
        while (pass->next()) {
            ++all;
            if (titles.isNew(*pass))
                ++title;
            if (pass->type(k) == Db::SqliteRead::Type::Null)
                continue;
            const QByteArrayView code = pass->bytes(k);
            const qint64 in = pass->integer(k + 1);
            const qint64 out = pass->integer(k + 2);
            const Money value = moneyOf(*pass, k + 3);
            for (int length : std::as_const(codes.lengths)) {
                const qsizetype end = utf8Prefix(code, length);
                if (end < 0)
                    continue;
                prefix.assign(code.data(), size_t(end));
                ClassFigures *f = codes.find(prefix);
                if (!f)
                    continue;
                f->in += in;
                f->out += out;
                f->value = f->value + value;
                if (f->lastTitle != title) {
                    f->lastTitle = title;
                    ++f->kinds;
                }
            }
        }
        pass.reset();
    } else {
        // One statement per length of the codes, two groupings joined: the
        // books by prefix alone, and the titles by prefix and title, counted
        // per prefix. The title groups hold only their keys, never a sum per
        // title (on PostgreSQL those sums' states made the hash of every
        // title spill to disk).
        for (int i = 0; i < codes.lengths.size(); ++i) {
            const QString prefix = QStringLiteral("substr(%1, 1, %2)").arg(classCode).arg(codes.lengths[i]);
            QSqlQuery r = Db::exec(
                db,
                QStringLiteral("SELECT %1, count(*), sum(%2), sum(%3), sum(%4), NULL FROM %5 GROUP BY %1 "
                               "UNION ALL SELECT p, NULL, NULL, NULL, NULL, count(*) FROM (SELECT %1 AS p "
                               "FROM %5 GROUP BY %1, %6) g GROUP BY p")
                    .arg(prefix, perBook[0], perBook[1], perBook[2], books, groupBy),
                figureBinds + periodBinds + periodBinds);
            while (r.next()) {
                const bool titles = r.value(1).isNull();
                if (!titles && i == 0)
                    all += r.value(1).toLongLong();
                // A shorter code is its own prefix: it belongs to its own length.
                const QString p = r.value(0).toString();
                ClassFigures *f = r.value(0).isNull() || p.toUcs4().size() != codes.lengths[i]
                    ? nullptr
                    : codes.find(p.toStdString());
                if (!f)
                    continue;
                if (titles) {
                    f->kinds = r.value(5).toLongLong();
                } else {
                    f->in = r.value(2).toLongLong();
                    f->out = r.value(3).toLongLong();
                    f->value = Money::fromVariant(r.value(4));
                }
            }
        }
    }

    QList<ClassRow> rows;
    QVariantList values;
    for (const TopClass &top : std::as_const(tops)) {
        const ClassFigures &f = codes.figures[top.slot];
        ClassRow row;
        row.bookType = top.code + QLatin1Char('-') + top.name;
        row.kinds = f.kinds;
        row.inLibrary = f.in;
        row.lent = f.out;
        row.value = f.value;
        if (all > 0)
            row.share = double(std::llround(double(row.total()) * 10000.0 / double(all))) / 100.0;
        values << row.bookType << row.kinds << row.total() << row.value.toDb() << row.lent << row.inLibrary
               << QString::number(row.share, 'f', 2);
        rows.append(row);
    }
    if (!rows.isEmpty()) {
        Db::BulkInsert insert(db, QStringLiteral("书籍分类统计"),
                              { QStringLiteral("书籍类型"), QStringLiteral("种类"), QStringLiteral("总数量"),
                                QStringLiteral("总价格"), QStringLiteral("借出数量"), QStringLiteral("在馆数量"),
                                QStringLiteral("比例") });
        if (!insert.insert(values))
            throw DbError(insert.lastError());
    }
    tx.commit();
    return rows;
}

} // namespace reports
