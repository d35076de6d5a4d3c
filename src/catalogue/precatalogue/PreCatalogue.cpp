/*
 * Builds the queries and writes for the pre-catalogue table 书籍预编 and rewrites its hyphenated ISBNs
 * in bulk. Single-row writes and marking go to RowStore under the name from table(); the bulk
 * rewrite reads the whole table first and then updates it in transactions of its own. No state is
 * kept between calls, and the functions that write get their connection from the caller.
 */
#include "catalogue/precatalogue/PreCatalogue.h"

#include "catalogue/items/ItemRecord.h"
#include "core/Db.h"
#include "core/TextFunctions.h"

#include <QSqlQuery>

namespace catalogue::PreCatalogue {

QString table()
{
    return QStringLiteral("书籍预编");
}

ListQueries list()
{
    return { table(), QStringLiteral("标准ISBN"), QStringLiteral("ID") };
}

BoundSql quick(const QString &text, bool byTitle, bool fuzzy)
{
    // The filter column is passed already in SQL quotes, unlike the bare names in list().
    return list().filtered(quickSearchFilter(
        byTitle ? QStringLiteral(R"("书籍名称")") : QStringLiteral(R"("标准ISBN")"), text, fuzzy));
}

qint64 save(const QSqlDatabase &db, qint64 id, const QVariantMap &changes)
{
    return RowStore::storeRow(db, table(), id, changes);
}

void markAll(const QSqlDatabase &db, bool marked)
{
    if (marked)
        RowStore::markAll(db, table());
    else
        RowStore::unmarkAll(db, table());
}

int normalizeIsbns(const QSqlDatabase &db, const std::function<void(int)> &total,
                   const std::function<void(int)> &progress)
{
    QList<QPair<qint64, QString>> rows;
    {
        // The inner block ends this SELECT before the first write, so no open query spans the
        // commits below. A NULL ISBN becomes an empty string, which holds no "-" and is skipped.
        QSqlQuery query
            = Db::exec(db, QStringLiteral(R"(SELECT "ID", "标准ISBN" FROM "书籍预编" ORDER BY "ID")"));
        while (query.next())
            rows.append({ query.value(0).toLongLong(),
                          query.value(1).isNull() ? QString() : query.value(1).toString() });
    }
    if (total)
        total(int(rows.size()));
    const QString update = QStringLiteral(R"(UPDATE "书籍预编" SET "标准ISBN" = ? WHERE "ID" = ?)");
    // The rows converted before one that cannot be written stay converted:
    // each chunk is committed, and a chunk that fails is written again row
    // by row up to the failing row, which stops the fix with its error.
    constexpr int kChunk = 200;
    struct Change
    {
        int number; // 1-based, as the progress counts
        qint64 id;
        QString isbn;
        QString normal;
    };
    QList<Change> pending;
    int changed = 0;
    // With 450 rows to change, this runs after 200, after 400 and for the last 50. If row 150 of
    // the first chunk cannot be written, the retry stores 149 rows singly and stops there.
    auto flush = [&] {
        try {
            Db::Transaction tx(db);
            for (const Change &c : pending)
                Db::exec(db, update, { c.normal, c.id });
            tx.commit();
            // Counted only after the commit, so a failed chunk adds nothing before the retry
            // counts its rows.
            changed += int(pending.size());
        } catch (const DbError &) {
            for (const Change &c : pending) {
                try {
                    Db::exec(db, update, { c.normal, c.id });
                } catch (const DbError &e) {
                    // The ISBN and the message go into one arg() call, so a "%3" inside the ISBN
                    // is not taken for a placeholder.
                    throw DbError(QStringLiteral("第%1条记录（标准ISBN：%2）无法修改：%3")
                                      .arg(c.number)
                                      .arg(c.isbn, e.message()),
                                  e.code());
                }
                ++changed;
            }
        }
        pending.clear();
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QString &isbn = rows.at(i).second;
        if (isbn.contains(QLatin1Char('-'))) {
            const QString normal = NormalizeIsbn(isbn);
            if (normal != isbn)
                pending.append({ i + 1, rows.at(i).first, isbn, normal });
        }
        if (pending.size() >= kChunk)
            flush();
        // Counts rows examined, not stored: the last report comes before the final flush.
        if (progress)
            progress(i + 1);
    }
    flush();
    return changed;
}

} // namespace catalogue::PreCatalogue
