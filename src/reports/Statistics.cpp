#include "reports/Statistics.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/KindCondition.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace reports {

namespace {

QString q(const QString &name)
{
    return Dialect::quote(name);
}

// "col >= ? AND col < ?" over whole days, so a stored time of day (SQLite
// text) still falls on its date.
QString dayRange(const QString &quotedColumn)
{
    return quotedColumn + QStringLiteral(" >= ? AND ") + quotedColumn + QStringLiteral(" < ?");
}

QVariantList dayBinds(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const Dialect d = Dialect::of(db);
    return { d.dateValue(from), d.dateValue(to.addDays(1)) };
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
    QStringList select;
    for (const QString &c : def.columns)
        select << QStringLiteral("c.") + q(c) + QStringLiteral(" AS ") + q(c);
    auto groupOf = [&](const QString &table) {
        QStringList group;
        for (const QString &c : def.groupOrder.isEmpty() ? def.columns : def.groupOrder)
            group << table + QStringLiteral(".") + q(c);
        return group.join(QStringLiteral(", "));
    };
    // Most groups cannot reach the top N. On SQLite, where ordering the
    // groups with their tie-breaking columns costs more than the grouping,
    // only those whose sum reaches x are ordered. x is a sum that N groups
    // reach for certain: the N-th largest value among the distinct groups of
    // the 4N rows with the largest values (a group's sum is at least its
    // largest value while none is negative). With fewer groups there, or a
    // negative counter, x is NULL and every group is ordered, as without it.
    auto atLeast = [&](const QString &value, const QString &rows, const QString &key, const QString &top) {
        return QStringLiteral("(SELECT m FROM (SELECT max(%1) AS m FROM %2 WHERE %3 IN (%4 DESC LIMIT ?) GROUP BY %5) "
                              "ORDER BY m DESC LIMIT 1 OFFSET ?)")
            .arg(value, rows, key, top, groupOf(QStringLiteral("b")));
    };
    catalogue::BoundSql out;
    QString sql;
    QString total; // the ranked sum
    if (!period) {
        total = QStringLiteral("sum(c.%1)").arg(q(def.counter));
        if (sqlite)
            sql = QStringLiteral("WITH t(x) AS (SELECT CASE WHEN (SELECT min(%1) FROM %2) >= 0 THEN %3 END) ")
                      .arg(q(def.counter), q(def.catalogue),
                           atLeast(QStringLiteral("b.") + q(def.counter), q(def.catalogue) + QStringLiteral(" b"),
                                   QStringLiteral("b.rowid"),
                                   QStringLiteral("SELECT rowid FROM %1 ORDER BY %2").arg(q(def.catalogue), q(def.counter))));
        sql += QStringLiteral("SELECT %1 AS %2, %3 FROM %4 c")
                   .arg(total, q(def.count), select.join(QStringLiteral(", ")), q(def.catalogue));
    } else {
        // The period's returns counted per item (or reader) first, from the
        // index on (归还日期, item, reader) alone; only those counts meet the
        // catalogue rows: the same figure as counting the joined rows. SQLite
        // joins in the order written with CROSS JOIN: it reads the catalogue
        // in the order of its title index, so the groups need no sort, and a
        // period never costs more than all time.
        const QString counts = QStringLiteral("SELECT %1 AS k, count(*) AS n FROM %2 WHERE %3 GROUP BY %1")
                                   .arg(q(def.returnKey), q(def.returns), dayRange(q(QStringLiteral("归还日期"))));
        total = QStringLiteral("sum(r.n)");
        if (sqlite)
            sql = QStringLiteral("WITH r AS (%1), t(x) AS (SELECT %2) SELECT CAST(%3 AS BIGINT) AS %4, %5 FROM %6 c "
                                 "CROSS JOIN r ON r.k = c.%7")
                      .arg(counts,
                           atLeast(QStringLiteral("r.n"),
                                   QStringLiteral("r JOIN %1 b ON b.%2 = r.k").arg(q(def.catalogue), q(def.catalogueKey)),
                                   QStringLiteral("r.k"), QStringLiteral("SELECT k FROM r ORDER BY n")),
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
    // The other columns break ties, so that the chart and the grid, which
    // each run the query, list the same rows.
    QStringList order = { QStringLiteral("1 DESC NULLS LAST") };
    for (int i = 0; i < def.columns.size(); ++i)
        order << QString::number(i + 2);
    sql += QStringLiteral(" GROUP BY ") + groupOf(QStringLiteral("c")) + having + QStringLiteral(" ORDER BY ")
        + order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ?");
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
    Db::exec(db, QStringLiteral("DELETE FROM ") + q(QStringLiteral("书籍分类统计")));
    QSqlQuery classes = Db::exec(db,
                                 QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 0 ORDER BY %5")
                                     .arg(q(QStringLiteral("分类号")), q(QStringLiteral("分类名称")),
                                          q(QStringLiteral("图书类型")), q(QStringLiteral("父号")),
                                          q(QStringLiteral("ID"))));
    QList<QPair<QString, QString>> codes;
    QList<int> lengths; // the class codes' lengths, each once, in order
    while (classes.next()) {
        codes.append({ classes.value(0).toString(), classes.value(1).toString() });
        if (!lengths.contains(int(codes.last().first.size())))
            lengths << int(codes.last().first.size());
    }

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
    const bool sqlite = Dialect::of(db).isSqlite();
    struct Figures
    {
        qint64 kinds = 0, in = 0, out = 0;
        Money value;
    };
    QHash<QString, Figures> byPrefix; // prefix + its length, so lengths never mix
    qint64 all = -1; // the books (in the period), from the first pass
    for (int length : lengths) {
        const QString prefix = QStringLiteral("substr(%1, 1, %2)").arg(classCode).arg(length);
        // Each row: the prefix, its books, copies in and out, value, titles.
        QString sql;
        QVariantList binds;
        if (sqlite) {
            // One grouping by title and prefix, whose groups then sum per
            // prefix. The title index holds every column read, the date of
            // a period too, so no book row is read.
            sql = QStringLiteral("SELECT p, sum(n), sum(i), sum(o), sum(v), count(*) FROM (SELECT %1 AS p, "
                                 "count(*) AS n, sum(%2) AS i, sum(%3) AS o, sum(%4) AS v FROM %5 GROUP BY %6, %1) g "
                                 "GROUP BY p")
                      .arg(prefix, perBook[0], perBook[1], perBook[2], books, groupBy);
            binds = figureBinds + periodBinds;
        } else {
            // Two groupings: the books by prefix alone, and the titles by
            // prefix and title, counted per prefix. The title groups hold
            // only their keys, never a sum per title (those sums' states
            // made the hash of every title spill to disk).
            sql = QStringLiteral("SELECT %1, count(*), sum(%2), sum(%3), sum(%4), NULL FROM %5 GROUP BY %1 "
                                 "UNION ALL SELECT p, NULL, NULL, NULL, NULL, count(*) FROM (SELECT %1 AS p "
                                 "FROM %5 GROUP BY %1, %6) g GROUP BY p")
                      .arg(prefix, perBook[0], perBook[1], perBook[2], books, groupBy);
            binds = figureBinds + periodBinds + periodBinds;
        }
        QSqlQuery r = Db::exec(db, sql, binds);
        qint64 counted = 0;
        while (r.next()) {
            const bool titles = r.value(1).isNull();
            if (!titles)
                counted += r.value(1).toLongLong();
            if (r.value(0).isNull())
                continue;
            Figures &f = byPrefix[QString::number(length) + QLatin1Char(':') + r.value(0).toString()];
            if (!titles) {
                f.in = r.value(2).toLongLong();
                f.out = r.value(3).toLongLong();
                f.value = Money::fromVariant(r.value(4));
            }
            if (!r.value(5).isNull())
                f.kinds = r.value(5).toLongLong();
        }
        if (all < 0)
            all = counted;
    }

    QList<ClassRow> rows;
    for (const auto &[code, name] : codes) {
        const Figures f = byPrefix.value(QString::number(code.size()) + QLatin1Char(':') + code);
        ClassRow row;
        row.bookType = code + QLatin1Char('-') + name;
        row.kinds = f.kinds;
        row.inLibrary = f.in;
        row.lent = f.out;
        row.value = f.value;
        if (all > 0)
            row.share = double(std::llround(double(row.total()) * 10000.0 / double(all))) / 100.0;
        Db::exec(db,
                 QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8) VALUES (?, ?, ?, ?, ?, ?, ?)")
                     .arg(q(QStringLiteral("书籍分类统计")), q(QStringLiteral("书籍类型")),
                          q(QStringLiteral("种类")), q(QStringLiteral("总数量")), q(QStringLiteral("总价格")),
                          q(QStringLiteral("借出数量")), q(QStringLiteral("在馆数量")),
                          q(QStringLiteral("比例"))),
                 { row.bookType, row.kinds, row.total(), row.value.toDb(), row.lent, row.inLibrary,
                   QString::number(row.share, 'f', 2) });
        rows.append(row);
    }
    tx.commit();
    return rows;
}

} // namespace reports
