/*
 * Carries out the writes that touch many rows of the book table: deletion with an archived copy,
 * the selection marks, and two repairs that recompute one column. The repairs share a path:
 * readAll loads the ID and the inputs into memory, a function per repair computes the new value,
 * and rewriteColumn writes the rows that differ. Deletion takes its column list from the live
 * schema through writeOffColumns, then ends loans, copies and removes in that order before it
 * commits. The mark functions hand their work to RowStore.
 */
#include "catalogue/books/BookWriteOff.h"

#include "catalogue/books/BookList.h"
#include "catalogue/items/ItemRecord.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/ItemLoans.h"
#include "core/TextFunctions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue {

namespace {

const QString kWriteOffs = QStringLiteral("书籍注销");

// Reads every row first: on PostgreSQL a forward-only result does not
// survive another statement on the connection.
QList<QVariantList> readAll(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery query = Db::exec(db, sql, binds);
    QList<QVariantList> rows;
    // The width is taken from the result itself, so callers address values by their position in
    // their own select list, with nulls kept as null entries.
    const int width = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

// Sets one column of the rows whose value changes, by ID, in one transaction.
int rewriteColumn(const QSqlDatabase &db, const QString &column, const QList<QVariantList> &rows,
                  const std::function<QVariant(const QVariantList &row)> &newValue, const Progress &progress)
{
    Db::Transaction t(db);
    QSqlQuery update(db);
    // The column name is spliced in as a quoted identifier because a placeholder can stand only
    // for a value. The value and the ID stay bound, so one prepared statement serves the whole
    // loop.
    const QString sql
        = QStringLiteral(R"(UPDATE "书籍资料" SET %1 = ? WHERE "ID" = ?)").arg(Dialect::quote(column));
    if (!update.prepare(sql))
        throw Db::failure(db, update.lastError());
    int changed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList &row = rows.at(i);
        // An invalid QVariant means "leave this row alone". A valid but empty one is written.
        // Column 0 must be the ID, as both repairs select it first.
        const QVariant v = newValue(row);
        if (v.isValid()) {
            update.bindValue(0, v);
            update.bindValue(1, row.at(0));
            if (!update.exec())
                throw Db::failure(db, update.lastError());
            ++changed;
        }
        // Progress counts the rows looked at, not those written: 100 rows with 3 changes report 1
        // to 100 and return 3.
        if (progress)
            progress(i + 1);
    }
    t.commit();
    return changed;
}

} // namespace

QString deletedFromListReason()
{
    return QStringLiteral("书库中删除");
}

QStringList writeOffColumns(const QSqlDatabase &db)
{
    const QStringList target = Db::columns(db, kWriteOffs);
    QStringList out;
    for (const QString &c : Db::columns(db, bookTable())) {
        if (c == QStringLiteral("ID") || c == QStringLiteral("选中"))
            continue;
        // Skipping the column instead would lose its content for good once the book row is
        // deleted. deleteBooksWithWriteOff calls this before it opens its transaction, so a
        // missing column stops the delete before loans are touched.
        if (!target.contains(c))
            throw DbError(QStringLiteral("%1中没有字段【%2】，不能删除书籍！").arg(kWriteOffs, c));
        out.append(c);
    }
    return out;
}

void deleteBooksWithWriteOff(const QSqlDatabase &db, const QList<qint64> &ids, const QString &operatorName,
                             const QDate &day, bool oneToOne, const Progress &progress)
{
    if (ids.isEmpty())
        return;
    const Dialect d = Dialect::of(db);
    QStringList cols;
    for (const QString &c : writeOffColumns(db))
        cols.append(Dialect::quote(c));
    const QString list = cols.join(QLatin1Char(','));
    // The copy stays in the database (pictures never travel); the date's type
    // must be named for PostgreSQL, which cannot infer it in a select list.
    const QString dayParam = d.isPostgres() ? QStringLiteral("CAST(? AS date)") : QStringLiteral("?");
    // The same list names the target and the source columns, so the values match by name even if
    // the two tables order them differently. The placeholders follow as day, reason, operator and
    // ID, which is the order of the binds below.
    const QString copy = QStringLiteral(R"(INSERT INTO "书籍注销" (%1,"注销日期","注销原因","操作员") )"
                                        R"(SELECT %1,%2,?,? FROM "书籍资料" WHERE "ID" = ?)")
                             .arg(list, dayParam);
    const QString remove = QStringLiteral(R"(DELETE FROM "书籍资料" WHERE "ID" = ?)");

    Db::Transaction t(db);
    // The loans end while the book rows still exist, and inside the transaction, so a book that
    // fails later also takes the returns back.
    ItemLoans::end(db, bookTable(), ids, { day, operatorName, oneToOne });
    int done = 0;
    for (const qint64 id : ids) {
        // The affected-row count doubles as the existence test: 0 means the ID is gone, and
        // throwing here skips the commit. The IDs must be distinct, since the second delete of a
        // repeated ID would affect 0 rows and fail the whole call.
        if (Db::execCount(db, copy, { d.dateValue(day), deletedFromListReason(), operatorName, id }) != 1)
            throw DbError(QStringLiteral("要删除的书籍已经不存在！"));
        if (progress)
            progress(++done);
    }
    for (const qint64 id : ids) {
        if (Db::execCount(db, remove, { id }) != 1)
            throw DbError(QStringLiteral("要删除的书籍已经不存在！"));
    }
    t.commit();
}

QList<qint64> markedBookIds(const QSqlDatabase &db)
{
    QList<qint64> ids;
    for (const QVariantList &row : readAll(
             db, QStringLiteral(R"(SELECT "ID" FROM "书籍资料" WHERE "选中" = ? ORDER BY "书籍编号", "ID")"),
             { true }))
        ids.append(row.at(0).toLongLong());
    return ids;
}

int markedBookCount(const QSqlDatabase &db)
{
    return Db::scalar(db, QStringLiteral(R"(SELECT count("ID") FROM "书籍资料" WHERE "选中" = ?)"), { true })
        .toInt();
}

void markAllBooks(const QSqlDatabase &db)
{
    RowStore::markAll(db, bookTable());
}

void unmarkAllBooks(const QSqlDatabase &db)
{
    RowStore::unmarkAll(db, bookTable());
}

int fillTitleInitials(const QSqlDatabase &db, const std::function<void(int)> &total, const Progress &progress)
{
    const QList<QVariantList> rows = readAll(
        db, QStringLiteral(R"(SELECT "ID", "书籍名称", "拼音" FROM "书籍资料" ORDER BY "书籍编号", "ID")"));
    if (total)
        total(int(rows.size()));
    return rewriteColumn(
        db, QStringLiteral("拼音"), rows,
        [](const QVariantList &row) -> QVariant {
            const QString title = row.at(1).toString();
            if (row.at(1).isNull() || title.isEmpty())
                return {};
            const QString initials = PinyinInitials(title.trimmed());
            // A null reads as an empty string, so it is tested apart: a stored null is always
            // replaced, while equal initials are left unwritten and uncounted.
            if (!row.at(2).isNull() && row.at(2).toString() == initials)
                return {};
            return initials;
        },
        progress);
}

int normalizeAllIsbns(const QSqlDatabase &db, const std::function<void(int)> &total, const Progress &progress)
{
    const QList<QVariantList> rows
        = readAll(db, QStringLiteral(R"(SELECT "ID", "标准ISBN" FROM "书籍资料" ORDER BY "ID")"));
    if (total)
        total(int(rows.size()));
    return rewriteColumn(
        db, QStringLiteral("标准ISBN"), rows,
        [](const QVariantList &row) -> QVariant {
            // Only hyphenated texts are candidates. One that NormalizeIsbn returns unchanged gives
            // an invalid variant below, so it is neither written nor counted.
            const QString isbn = row.at(1).toString();
            if (row.at(1).isNull() || !isbn.contains(QLatin1Char('-')))
                return {};
            const QString normal = NormalizeIsbn(isbn);
            return normal == isbn ? QVariant() : QVariant(normal);
        },
        progress);
}

} // namespace catalogue
