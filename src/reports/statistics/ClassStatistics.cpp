#include "reports/statistics/ClassStatistics.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/KindCondition.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

// A class's books are those whose 中图分类 begins with its code. Each
// statement runs once per length n of the top-level codes and takes the
// books under the first n characters of their 中图分类 (n bound twice: a
// shorter code has no such prefix); %2 is the period's condition.

// The titles under each prefix: the groups of the title grouping (%1) and
// the prefix, counted per prefix. The groups hold only their keys, never a
// sum each, so that a catalogue's titles fit the memory a grouping may take.
const QString kTitles = uR"(
    SELECT code, count(*) FROM (
        SELECT substr(b."中图分类", 1, ?) AS code FROM "书籍资料" b
        WHERE length(b."中图分类") >= ?%2
        GROUP BY %1, 1) t
    GROUP BY code)"_s;

// The copies in (%1) and out (%2) and the value (%3) of the books under
// each prefix; %4 is the period's condition.
const QString kCopies = uR"(
    SELECT substr(b."中图分类", 1, ?) AS code, sum(%1), sum(%2), sum(%3) FROM "书籍资料" b
    WHERE length(b."中图分类") >= ?%4
    GROUP BY 1)"_s;

struct Figures
{
    qint64 kinds = 0, in = 0, out = 0;
    Money value;
};

// A code's length as substr counts it: in characters.
int lengthOf(const QString &code)
{
    return int(code.toUcs4().size());
}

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
    QString inPeriod;
    QVariantList periodBinds;
    if (period) {
        inPeriod = uR"( AND b."入库时间" >= ? AND b."入库时间" < ?)"_s;
        periodBinds = dayBinds(db, period->from, period->to);
    }
    const QString titles = kTitles.arg(titleColumns.join(u", "_s), inPeriod);
    // 一对一: each row a copy, in or out by its state; otherwise a title
    // with its counts.
    const QString copies = oneToOne == 1
        ? kCopies.arg(uR"(CASE WHEN b."在馆状态" = ? THEN 1 ELSE 0 END)"_s,
                      uR"(CASE WHEN b."在馆状态" = ? THEN 1 ELSE 0 END)"_s, uR"(b."书籍价格")"_s, inPeriod)
        : kCopies.arg(uR"(b."馆内剩余")"_s, uR"(b."藏书总量" - b."馆内剩余")"_s,
                      uR"(b."书籍价格" * b."藏书总量")"_s, inPeriod);
    const QVariantList states = oneToOne == 1 ? QVariantList { u"在馆"_s, u"借出"_s } : QVariantList {};

    Db::Transaction tx(db);
    // One workstation's run at a time. On PostgreSQL a DELETE that waited
    // for another run's would not see the rows that run wrote, and both sets
    // would stay; SQLite's DELETE waits for the write lock and then sees them.
    if (!Dialect::of(db).isSqlite())
        Db::exec(db, uR"(LOCK TABLE "书籍分类统计" IN EXCLUSIVE MODE)"_s);
    Db::exec(db, uR"(DELETE FROM "书籍分类统计")"_s);
    // The share's base: every book (of the period).
    const qint64 all
        = Db::scalar(db,
                     period ? uR"(SELECT count(*) FROM "书籍资料" WHERE "入库时间" >= ? AND "入库时间" < ?)"_s
                            : uR"(SELECT count(*) FROM "书籍资料")"_s,
                     periodBinds)
              .toLongLong();

    QList<QPair<QString, QString>> classes; // code, name
    QList<int> lengths;
    for (QSqlQuery c
         = Db::exec(db, uR"(SELECT "分类号", "分类名称" FROM "图书类型" WHERE "父号" = 0 ORDER BY "ID")"_s);
         c.next();) {
        classes.append({ c.value(0).toString(), c.value(1).toString() });
        if (!lengths.contains(lengthOf(classes.last().first)))
            lengths.append(lengthOf(classes.last().first));
    }
    // By prefix: two classes of one code show the same figures.
    QHash<QString, Figures> byCode;
    for (int n : std::as_const(lengths)) {
        for (QSqlQuery r = Db::exec(db, titles, QVariantList { n, n } + periodBinds); r.next();)
            byCode[r.value(0).toString()].kinds = r.value(1).toLongLong();
        for (QSqlQuery r
             = Db::exec(db, copies, QVariantList { n } + states + QVariantList { n } + periodBinds);
             r.next();) {
            Figures &f = byCode[r.value(0).toString()];
            f.in = r.value(1).toLongLong();
            f.out = r.value(2).toLongLong();
            f.value = Money::fromVariant(r.value(3));
        }
    }

    QList<ClassRow> rows;
    for (const auto &[code, name] : std::as_const(classes)) {
        const Figures f = byCode.value(code);
        ClassRow row;
        row.bookType = code + u'-' + name;
        row.kinds = f.kinds;
        row.inLibrary = f.in;
        row.lent = f.out;
        row.value = f.value;
        if (all > 0)
            row.share = double(std::llround(double(row.total()) * 10000.0 / double(all))) / 100.0;
        Db::exec(
            db,
            uR"(INSERT INTO "书籍分类统计" ("书籍类型", "种类", "总数量", "总价格", "借出数量", "在馆数量", "比例")
                     VALUES (?, ?, ?, ?, ?, ?, ?))"_s,
            { row.bookType, row.kinds, row.total(), row.value.toDb(), row.lent, row.inLibrary,
              QString::number(row.share, 'f', 2) });
        rows.append(row);
    }
    tx.commit();
    return rows;
}

} // namespace reports
