/*
 * Builds the SQL and runs the writes behind the periodical list, its loan views and the tables of
 * contents. Some functions only return query text with its binds, or column names, for the caller
 * to run; the others work on the given connection at once. Adding, deleting and filling in
 * initials each open their own transaction, and an exception before the commit leaves nothing of
 * that work stored. A new periodical also advances the number counter, which an edit does not
 * touch.
 */
#include "catalogue/periodicals/QikanList.h"

#include "catalogue/items/ItemRecord.h"
#include "catalogue/numbering/BookNumbering.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/ItemKinds.h"
#include "core/TextFunctions.h"

#include <QSqlQuery>

namespace catalogue {

namespace {

// A sum over no rows, or over NULLs alone, is NULL in SQL; it stays null here, where toLongLong()
// alone would turn it into 0.
QVariant countOrNull(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toLongLong());
}

} // namespace

const QString &qikanTable()
{
    return ItemKinds::periodicals().items;
}

const QString &contentsTable()
{
    static const QString t = QStringLiteral("期刊目录");
    return t;
}

QikanTotals qikanTotals(const QSqlDatabase &db, const ListFilter &filter, int oneToOne)
{
    QikanTotals t;
    try {
        // With one-to-one each row is a single copy, counted by its status. Otherwise a row stands
        // for several: 5 held with 3 remaining adds 2 to lent and 3 to remaining.
        if (oneToOne == 1) {
            const QString status = QStringLiteral(R"("在馆状态" = ?)");
            const QString count = QStringLiteral(R"(SELECT count("ID") FROM "期刊资料")");
            // Rows whose status is neither of these two words count in neither figure, so the two
            // need not add up to the row count.
            const ListFilter in = filter.andAlso(status, { QStringLiteral("在馆") });
            const ListFilter out = filter.andAlso(status, { QStringLiteral("借出") });
            t.remaining = Db::scalar(db, count + in.where, in.binds);
            t.lent = Db::scalar(db, count + out.where, out.binds);
        } else {
            QSqlQuery r = Db::exec(
                db,
                QStringLiteral(R"(SELECT sum("馆藏总量" - "馆内剩余"), sum("馆内剩余") FROM "期刊资料")")
                    + filter.where,
                filter.binds);
            if (r.next()) {
                t.lent = countOrNull(r.value(0));
                t.remaining = countOrNull(r.value(1));
            }
        }
    } catch (const DbError &) {
        // Only these two labels stay empty.
        t.lent = t.remaining = QVariant();
    }
    // Outside the try, so a failure here reaches the caller. A row whose price or count is NULL
    // adds nothing to the price sum.
    QSqlQuery all = Db::exec(
        db,
        QStringLiteral(R"(SELECT count("ID"), sum("馆藏总量"), sum("期刊价格" * "馆藏总量") FROM "期刊资料")")
            + filter.where,
        filter.binds);
    if (all.next()) {
        t.rows = all.value(0).toLongLong();
        t.copies = countOrNull(all.value(1));
        // Kept as the database gave it, since a conversion to a whole number would lose the
        // fraction of the price.
        t.price = all.value(2);
    }
    return t;
}

QString qikanSearchColumn(int radio)
{
    switch (radio) {
    case 1:
        return QStringLiteral("拼音");
    case 2:
        return QStringLiteral("期刊名称");
    default:
        return QStringLiteral("期刊编号");
    }
}

bool qikanIsLent(int oneToOne, const QVariant &status, const QVariant &remaining, const QVariant &total)
{
    // Anything but 在馆 counts as lent, a NULL status included, because it reads as an empty string.
    if (oneToOne == 1)
        return status.toString() != QStringLiteral("在馆");
    // The counts are compared as trimmed text: two NULLs are equal, but "1" and "1.0" would
    // differ.
    return remaining.toString().trimmed() != total.toString().trimmed();
}

namespace {
// The rows of one periodical in a loan table (l) with their readers: the
// table's dates after the periodical's numbers, its own last columns at the end.
BoundSql loansOf(const QString &loanTable, const QString &dates, const QString &last, qint64 id)
{
    // The table name and both column lists become part of the SQL text, so they must be fixed
    // fragments as the two callers pass them; only the ID is bound. The inner joins leave out a
    // loan whose reader has no row.
    return {
        QStringLiteral(
            R"(SELECT r."读者编号", r."读者姓名", r."读者类型", p."期刊编号", p."期刊名称", p."中图分类", )"
            R"(%1, p."期刊价格", p."主编信息", p."分类名称", p."出版社名", p."期刊刊次", p."期刊页数", %2 )"
            R"(FROM "期刊资料" p JOIN %3 l ON p."ID" = l."期刊索引" )"
            R"(JOIN "读者资料" r ON r."读者编号" = l."读者索引" WHERE p."ID" = ? ORDER BY r."读者编号")")
            .arg(dates, last, loanTable),
        { id }
    };
}
} // namespace

BoundSql qikanLoansOf(qint64 id)
{
    return loansOf(QStringLiteral(R"("期刊借阅清单")"), QStringLiteral(R"(l."借阅日期", l."应还日期")"),
                   QStringLiteral(R"(l."操作员")"), id);
}

BoundSql qikanReturnsOf(qint64 id)
{
    return loansOf(QStringLiteral(R"("期刊归还清单")"), QStringLiteral(R"(l."借阅日期", l."归还日期")"),
                   QStringLiteral(R"(l."超期天数", l."罚款金额", l."操作员")"), id);
}

QVariantMap newQikanPresets(const QDate &today)
{
    // Status and counts agree, so qikanIsLent says "not lent" for a new row in either mode.
    return { { QStringLiteral("入库时间"), today },
             { QStringLiteral("在馆状态"), QStringLiteral("在馆") },
             { QStringLiteral("馆藏总量"), 1 },
             { QStringLiteral("馆内剩余"), 1 } };
}

QStringList rememberedQikanColumns()
{
    return QStringLiteral("期刊名称,标准ISSN,主编信息,期刊价格,中图分类,分类名称,出版社名,出版地点,期刊刊次,"
                          "总刊次数,期刊刊期,所属语种,期刊开本,期刊页数,存放位置")
        .split(QLatin1Char(','));
}

QStringList existingQikanCopyColumns()
{
    // The remembered columns with the entry date, status and two counts in front. The periodical
    // number is in neither list, so a copy does not carry over the number of its source.
    return QStringLiteral("入库时间,在馆状态,馆藏总量,馆内剩余,期刊名称,标准ISSN,主编信息,期刊价格,中图分类,"
                          "分类名称,出版社名,出版地点,期刊刊次,总刊次数,期刊刊期,所属语种,期刊开本,期刊页数,"
                          "存放位置")
        .split(QLatin1Char(','));
}

qint64 storeNewQikan(const QSqlDatabase &db, const QVariantMap &values)
{
    Db::Transaction t(db);
    const qint64 id = RowStore::insertRow(db, qikanTable(), values);
    // The counter moves on by one whatever number the row carries, typed or proposed.
    incNum(db, NumberKind::Periodical);
    t.commit();
    return id;
}

void storeEditedQikan(const QSqlDatabase &db, qint64 id, const QVariantMap &changes)
{
    RowStore::updateRow(db, qikanTable(), id, changes);
}

qint64 qikanIdOfNumber(const QSqlDatabase &db, const QString &number)
{
    // Several rows may share a number; the lowest ID wins. Without a match the value is null,
    // which toLongLong() turns into 0.
    return Db::scalar(db,
                      QStringLiteral(R"(SELECT "ID" FROM "期刊资料" WHERE %1 ORDER BY "ID" LIMIT 1)")
                          .arg(Dialect::of(db).equalsIgnoreCase(QStringLiteral(R"("期刊编号")"))),
                      { number })
        .toLongLong();
}

void deleteQikans(const QSqlDatabase &db, const QList<qint64> &ids, const ItemLoans::Removal &removal)
{
    const QString remove = QStringLiteral(R"(DELETE FROM "期刊资料" WHERE "ID" = ?)");
    Db::Transaction t(db);
    // Loans end while the periodicals still have their rows, and in the same transaction, so a
    // delete that fails below brings the loans back too.
    ItemLoans::end(db, qikanTable(), ids, removal);
    for (const qint64 id : ids) {
        // An ID listed twice also ends here: its second delete finds no row, and the whole removal
        // is undone.
        if (Db::execCount(db, remove, { id }) != 1)
            throw DbError(QStringLiteral("要删除的期刊已经不存在！"));
    }
    t.commit();
}

QList<qint64> markedQikanIds(const QSqlDatabase &db)
{
    QSqlQuery query = Db::exec(
        db, QStringLiteral(R"(SELECT "ID" FROM "期刊资料" WHERE "选中" = ? ORDER BY "ID")"), { true });
    QList<qint64> ids;
    while (query.next())
        ids.append(query.value(0).toLongLong());
    return ids;
}

void markAllQikans(const QSqlDatabase &db)
{
    RowStore::markAll(db, qikanTable());
}

void unmarkAllQikans(const QSqlDatabase &db)
{
    RowStore::unmarkAll(db, qikanTable());
}

int fillQikanInitials(const QSqlDatabase &db, const std::function<void(int)> &total,
                      const std::function<void(int)> &progress)
{
    struct Row
    {
        qint64 id;
        QVariant title;
        QVariant initials;
    };
    QList<Row> rows;
    {
        // Read first: a PostgreSQL result does not survive the updates.
        QSqlQuery query = Db::exec(
            db,
            QStringLiteral(R"(SELECT "ID", "期刊名称", "拼音" FROM "期刊资料" ORDER BY "期刊编号", "ID")"));
        while (query.next())
            rows.append({ query.value(0).toLongLong(), query.value(1), query.value(2) });
    }
    // Called before the transaction opens, whereas progress runs inside it; an exception from
    // progress therefore drops every update made so far.
    if (total)
        total(int(rows.size()));
    const QString update = QStringLiteral(R"(UPDATE "期刊资料" SET "拼音" = ? WHERE "ID" = ?)");
    Db::Transaction t(db);
    int changed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        const QString title = r.title.toString();
        // A row without a title keeps the initials it has, yet still counts as progress, so the
        // last progress call equals the total.
        if (!r.title.isNull() && !title.isEmpty()) {
            const QString initials = PinyinInitials(title.trimmed());
            // NULL is tested on its own because it reads as an empty string and would pass for
            // equal to empty initials. Rows already right are not written or counted, so a second
            // run over unchanged titles returns 0.
            if (r.initials.isNull() || r.initials.toString() != initials) {
                Db::exec(db, update, { initials, r.id });
                ++changed;
            }
        }
        if (progress)
            progress(i + 1);
    }
    t.commit();
    return changed;
}

QString contentsOrder()
{
    // The ID settles ties between entries of the same issue, so their order stays the same from
    // one query to the next.
    return QStringLiteral(R"("期刊名称", "期刊刊次", "ID")");
}

ListFilter contentsOfIssue(const QVariant &title, const QVariant &issue)
{
    // A periodical without a title or issue matches the rows without one.
    QStringList where;
    // Binds are added only for parts with a "?", in the order of the conditions. Title "A" with a
    // NULL issue gives "期刊名称" = ? AND ("期刊刊次" IS NULL OR "期刊刊次" = ''), with "A" as the one bind.
    QVariantList binds;
    for (const auto &[column, value] : { std::pair { QStringLiteral(R"("期刊名称")"), title },
                                         std::pair { QStringLiteral(R"("期刊刊次")"), issue } }) {
        if (value.isNull() || value.toString().isEmpty()) {
            where.append(QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column));
        } else {
            where.append(column + QStringLiteral(" = ?"));
            binds.append(value.toString());
        }
    }
    return ListFilter::of(where.join(QStringLiteral(" AND ")), binds);
}

QString contentsSearchColumn(int radio)
{
    // The title column serves 0 and also any number outside 1 to 3, so the result is never empty.
    switch (radio) {
    case 1:
        return QStringLiteral("关键词");
    case 2:
        return QStringLiteral("作者");
    case 3:
        return QStringLiteral("期刊刊次");
    default:
        return QStringLiteral("标题");
    }
}

} // namespace catalogue
