/*
 * Moves rows between an item table and its write-off table, and builds the statements that list
 * the write-offs. The columns to copy are worked out from both tables at each move, so a mismatch
 * raises DbError before the transaction begins. writeOff and restore each copy the row, delete the
 * source and commit last; restoreAll repeats restore for a list of IDs. The listing functions
 * return SQL with its bound values for the caller to run, though quickSearch first runs a count to
 * choose its statement.
 */
#include "catalogue/writeoffs/WriteOffs.h"

#include "catalogue/items/ItemRecord.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/ItemLoans.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue {

namespace {

// The same string serves as the insert list and the select list of a copy, so the values line up
// by position.
QString quotedList(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out.append(Dialect::quote(c));
    return out.join(QLatin1Char(','));
}

// The columns that describe the write-off itself: writeOff fills them from the note, and
// restoreColumns leaves them behind.
const QStringList &noteColumns()
{
    static const QStringList c { QStringLiteral("注销日期"), QStringLiteral("注销原因"),
                                 QStringLiteral("备注"), QStringLiteral("操作员") };
    return c;
}

// PostgreSQL cannot infer a parameter's type in a select list.
QString dateParam(const Dialect &d)
{
    return d.isPostgres() ? QStringLiteral("CAST(? AS date)") : QStringLiteral("?");
}

QString textParam(const Dialect &d)
{
    return d.isPostgres() ? QStringLiteral("CAST(? AS text)") : QStringLiteral("?");
}

} // namespace

const WriteOffTables &WriteOffTables::books()
{
    static const WriteOffTables t { ItemKinds::books() };
    return t;
}

const WriteOffTables &WriteOffTables::periodicals()
{
    static const WriteOffTables t { ItemKinds::periodicals() };
    return t;
}

namespace WriteOffs {

QStringList copyColumns(const QSqlDatabase &db, const WriteOffTables &t)
{
    const QStringList target = Db::columns(db, t.writeOffs);
    QStringList out;
    for (const QString &c : Db::columns(db, t.items)) {
        // The copy must not carry the old ID, as the row gets a new one in the other table.
        if (c == QStringLiteral("ID") || c == QStringLiteral("选中"))
            continue;
        // A column added to the item table alone stops the write-off here; skipping it would lose
        // its value once the item row is deleted.
        if (!target.contains(c))
            throw DbError(QStringLiteral("%1中没有字段【%2】！").arg(t.writeOffs, c));
        out.append(c);
    }
    return out;
}

QStringList restoreColumns(const QSqlDatabase &db, const WriteOffTables &t)
{
    const QStringList target = Db::columns(db, t.items);
    QStringList out;
    for (const QString &c : Db::columns(db, t.writeOffs)) {
        if (c == QStringLiteral("ID") || noteColumns().contains(c))
            continue;
        // The same check the other way: the write-off row is deleted after the copy, so a value
        // without a place in the item table would be lost.
        if (!target.contains(c))
            throw DbError(QStringLiteral("%1中没有字段【%2】！").arg(t.items, c));
        out.append(c);
    }
    return out;
}

QList<QVariantMap> findItems(const QSqlDatabase &db, const WriteOffTables &t, const QString &number)
{
    QSqlQuery query = Db::exec(
        db,
        QStringLiteral(R"(SELECT * FROM %1 WHERE %2 ORDER BY "ID")")
            .arg(Dialect::quote(t.items), Dialect::of(db).equalsIgnoreCase(Dialect::quote(t.number))),
        { number.trimmed() });
    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord r = query.record();
        QVariantMap row;
        // Keyed by column name, which is how isLent looks its values up.
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), r.value(i));
        rows.append(row);
    }
    return rows;
}

bool isLent(const QVariantMap &item, const WriteOffTables &t, bool oneToOne)
{
    // With one-to-one, any status other than 在馆 counts as lent, an empty or absent one included.
    // Otherwise the counts decide: 3 remaining of 5 is lent, 5 of 5 is not.
    if (oneToOne)
        return item.value(QStringLiteral("在馆状态")).toString() != QStringLiteral("在馆");
    return item.value(QStringLiteral("馆内剩余")).toLongLong() != item.value(t.total).toLongLong();
}

void writeOff(const QSqlDatabase &db, const WriteOffTables &t, qint64 itemId, const WriteOffNote &note)
{
    const Dialect d = Dialect::of(db);
    const QString list = quotedList(copyColumns(db, t));
    Db::Transaction tx(db);
    // No loan may be left pointing at the row that goes.
    ItemLoans::end(db, t.items, { itemId }, { note.date, note.operatorName, note.oneToOne });
    // The markers follow the copied columns in the order date, reason, note, operator, and then
    // the ID; the bound values must keep that order. %4 is used for all three texts.
    const int copied = Db::execCount(
        db,
        QStringLiteral(R"(INSERT INTO %1 (%2,"注销日期","注销原因","备注","操作员") )"
                       R"(SELECT %2,%3,%4,%4,%4 FROM %5 WHERE "ID" = ?)")
            .arg(Dialect::quote(t.writeOffs), list, dateParam(d), textParam(d), Dialect::quote(t.items)),
        { d.dateValue(note.date), note.reason, note.note, note.operatorName, itemId });
    // No row copied means the item went away after it was chosen; throwing here skips the commit,
    // so the ended loans are not kept either.
    if (copied != 1)
        throw DbError(QStringLiteral("要注销的记录已经不存在！"));
    // The delete is counted as well: had the item gone after the copy, a commit would keep a
    // write-off for a row this call did not remove.
    if (Db::execCount(db, QStringLiteral(R"(DELETE FROM %1 WHERE "ID" = ?)").arg(Dialect::quote(t.items)),
                      { itemId })
        != 1)
        throw DbError(QStringLiteral("要注销的记录已经不存在！"));
    tx.commit();
}

qint64 restore(const QSqlDatabase &db, const WriteOffTables &t, qint64 writeOffId, const QDate &today)
{
    const Dialect d = Dialect::of(db);
    QStringList columns = restoreColumns(db, t);
    // The insert names these two columns itself, with today's date and 在馆. Left in the list they
    // would appear twice and the statement would fail.
    columns.removeAll(QStringLiteral("入库时间"));
    columns.removeAll(QStringLiteral("在馆状态"));
    const QString list = quotedList(columns);
    const QString gone = QStringLiteral("要上架的记录已经不存在！");
    Db::Transaction tx(db);
    // The write-off row is locked first: when another workstation restores it
    // meanwhile, this one waits and then finds it gone. Copied straight away,
    // the copy would meet the other's copy of the same number in the catalogue.
    if (!Db::exec(db,
                  QStringLiteral(R"(SELECT "ID" FROM %1 WHERE "ID" = ?)").arg(Dialect::quote(t.writeOffs))
                      + d.forUpdate(),
                  { writeOffId })
             .next())
        throw DbError(gone);
    // The copy goes through the server (pictures never travel).
    QSqlQuery inserted = Db::exec(
        db,
        QStringLiteral(
            R"(INSERT INTO %1 (%2,"入库时间","在馆状态") SELECT %2,%3,%4 FROM %5 WHERE "ID" = ? RETURNING "ID")")
            .arg(Dialect::quote(t.items), list, dateParam(d), textParam(d), Dialect::quote(t.writeOffs)),
        { d.dateValue(today), QStringLiteral("在馆"), writeOffId });
    // RETURNING gives back the inserted row, so no result means that the select found nothing to
    // copy.
    if (!inserted.next())
        throw DbError(gone);
    const qint64 id = inserted.value(0).toLongLong();
    // The ID is read first because finish discards the result; the statement is then no longer
    // active when the delete and the commit run.
    inserted.finish();
    if (Db::execCount(db, QStringLiteral(R"(DELETE FROM %1 WHERE "ID" = ?)").arg(Dialect::quote(t.writeOffs)),
                      { writeOffId })
        != 1)
        throw DbError(gone);
    tx.commit();
    return id;
}

QList<RestoreFailure> restoreAll(const QSqlDatabase &db, const WriteOffTables &t, const QList<qint64> &ids,
                                 const QDate &today, const std::function<void(int)> &progress)
{
    QList<RestoreFailure> failures;
    int done = 0;
    for (const qint64 id : ids) {
        // Caught for each ID, so one failure does not stop the rows after it.
        try {
            restore(db, t, id, today);
        } catch (const DbError &e) {
            QString number;
            // The number only helps the user recognise the row in the report. If reading it fails
            // too, it stays empty and the first error is still reported.
            try {
                number = readRow(db, t.writeOffs, id, { t.number }).value(t.number).toString();
            } catch (const DbError &) { }
            failures.append({ id, number, e.message() });
        }
        // Failed rows count as well: for three IDs with the second failing, progress still gets 1,
        // 2 and 3.
        if (progress)
            progress(++done);
    }
    return failures;
}

void remove(const QSqlDatabase &db, const WriteOffTables &t, qint64 writeOffId)
{
    // The number of deleted rows is not checked, so a row that is already gone is no error.
    Db::exec(db, QStringLiteral(R"(DELETE FROM %1 WHERE "ID" = ?)").arg(Dialect::quote(t.writeOffs)),
             { writeOffId });
}

QStringList editableColumns(const WriteOffTables &t)
{
    // Books give 注销日期, 注销原因, 备注 in that order; periodicals only the last two. updateNote accepts
    // exactly these.
    QStringList c { QStringLiteral("注销原因"), QStringLiteral("备注") };
    // The periodical list shows no date column.
    if (t.writeOffs == WriteOffTables::books().writeOffs)
        c.prepend(QStringLiteral("注销日期"));
    return c;
}

void updateNote(const QSqlDatabase &db, const WriteOffTables &t, qint64 writeOffId,
                const QVariantMap &changes)
{
    const QStringList allowed = editableColumns(t);
    // The changes are collected here and saved together at the end, so one refused column or bad
    // date means that none of them is saved.
    QVariantMap checked;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (!allowed.contains(it.key()))
            throw DbError(QStringLiteral("字段【%1】不能修改！").arg(it.key()));
        QVariant v = it.value();
        // Typed text is turned into a date: 2024-02-29 passes, while 2024-02-30 throws. Empty text
        // and values that are not strings go on unchanged.
        if (it.key() == QStringLiteral("注销日期") && v.typeId() == QMetaType::QString
            && !v.toString().isEmpty()) {
            const QDate day = QDate::fromString(v.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid())
                throw DbError(QStringLiteral("注销日期输入错误！"));
            v = day;
        }
        checked.insert(it.key(), v);
    }
    // With no changes there is nothing to set, so no update is run.
    if (checked.isEmpty())
        return;
    RowStore::updateRow(db, t.writeOffs, writeOffId, checked);
}

BoundSql all(const WriteOffTables &t)
{
    return { QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                 .arg(Dialect::quote(t.writeOffs), Dialect::quote(t.number)),
             {} };
}

BoundSql quickSearch(const QSqlDatabase &db, const WriteOffTables &t, const QString &text)
{
    const Dialect d = Dialect::of(db);
    const QString table = Dialect::quote(t.writeOffs);
    const QString number = Dialect::quote(t.number);
    const BoundSql byNumber { QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                                  .arg(table, d.equalsIgnoreCase(number), number),
                              { text } };
    // The count decides between the two searches: for a12, a row numbered A12 gives the number
    // search, and without such a row the titles containing a12 are listed. The text is bound
    // untrimmed, unlike in findItems.
    const QVariant found = Db::scalar(
        db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, d.equalsIgnoreCase(number)),
        { text });
    if (found.toLongLong() > 0)
        return byNumber;
    // The text is escaped before the outer percent signs are added, so those two stay wildcards.
    return { QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                 .arg(table, d.likeIgnoreCase(Dialect::quote(t.title)), number),
             { QLatin1Char('%') + likeEscape(text) + QLatin1Char('%') } };
}

// The condition goes into the SQL as it stands, so it must be valid SQL with one marker for each
// bound value, in order. The three arguments are replaced in a single pass, so a %1 inside the
// condition is left alone.
BoundSql where(const WriteOffTables &t, const QString &condition, const QVariantList &binds)
{
    return { QStringLiteral("SELECT * FROM %1 WHERE (%2) ORDER BY %3")
                 .arg(Dialect::quote(t.writeOffs), condition, Dialect::quote(t.number)),
             binds };
}

} // namespace WriteOffs

} // namespace catalogue
