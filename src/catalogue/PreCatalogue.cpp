/*
 * Reads and changes the table of pre-catalogued books. One group of functions only builds selects
 * with their binds for the caller to run; the other writes to the database at once. Marking is a
 * column of the table, so marks are stored with the rows, and marked() and removeMarked() act on
 * what the column holds at that moment.
 */
#include "catalogue/PreCatalogue.h"

#include "catalogue/BookRecord.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/TextFunctions.h"

#include <QSqlQuery>

namespace catalogue::PreCatalogue {

namespace {

QString q(const QString &name)
{
    return Dialect::quote(name);
}

QString from()
{
    return QStringLiteral("SELECT * FROM ") + q(table());
}

} // namespace

QString table()
{
    return QStringLiteral("书籍预编");
}

BoundSql all()
{
    return { from() + QStringLiteral(" ORDER BY ") + q(QStringLiteral("标准ISBN")), {} };
}

BoundSql quick(const QString &text, bool byTitle, bool fuzzy)
{
    const ListFilter f = quickSearchFilter(
        q(byTitle ? QStringLiteral("书籍名称") : QStringLiteral("标准ISBN")), text, fuzzy);
    return { from() + f.where + QStringLiteral(" ORDER BY ") + q(QStringLiteral("ID")), f.binds };
}

BoundSql marked(const QSqlDatabase &db)
{
    return { from() + QStringLiteral(" WHERE ") + q(QStringLiteral("选中")) + QStringLiteral(" = ")
                 + Dialect::of(db).boolLiteral(true) + QStringLiteral(" ORDER BY ") + q(QStringLiteral("ID")),
             {} };
}

// The condition goes into the SQL as it stands, so values belong in binds. An empty condition
// would leave WHERE (), which is not valid SQL.
BoundSql where(const QString &condition, const QVariantList &binds)
{
    return { from() + QStringLiteral(" WHERE (") + condition + QStringLiteral(") ORDER BY ")
                 + q(QStringLiteral("ID")),
             binds };
}

// An id above 0 updates that row; any other inserts one and returns the new ID. ID is taken out of
// a copy of the changes, so the caller's map can neither renumber a row nor choose the ID of a new
// one.
qint64 save(const QSqlDatabase &db, qint64 id, const QVariantMap &changes)
{
    QVariantMap values = changes;
    values.remove(QStringLiteral("ID"));
    Db::Transaction tx(db);
    if (id > 0)
        RowStore::updateRow(db, table(), id, values);
    else
        id = RowStore::insertRow(db, table(), values);
    tx.commit();
    return id;
}

void remove(const QSqlDatabase &db, qint64 id)
{
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(table()), q(QStringLiteral("ID"))),
             { id });
}

int removeMarked(const QSqlDatabase &db)
{
    Db::Transaction tx(db);
    const int n
        = Db::execCount(db,
                        QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                            .arg(q(table()), q(QStringLiteral("选中")), Dialect::of(db).boolLiteral(true)));
    tx.commit();
    return n;
}

// Only rows that differ are touched. NULL equals neither true nor false in SQL, so marking needs
// the second update; unmarking leaves NULL alone, which marked() does not list anyway.
void markAll(const QSqlDatabase &db, bool marked)
{
    const Dialect d = Dialect::of(db);
    Db::exec(db,
             QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 = %4")
                 .arg(q(table()), q(QStringLiteral("选中")), d.boolLiteral(marked), d.boolLiteral(!marked)));
    if (marked)
        Db::exec(db,
                 QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL")
                     .arg(q(table()), q(QStringLiteral("选中")), d.boolLiteral(true)));
}

int normalizeIsbns(const QSqlDatabase &db, const std::function<void(int)> &total,
                   const std::function<void(int)> &progress)
{
    // The rows are copied and the query goes out of scope before the transaction begins, so this
    // select is no longer open on the table while it is updated.
    QList<QPair<qint64, QString>> rows;
    {
        QSqlQuery query
            = Db::exec(db,
                       QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                           .arg(q(QStringLiteral("ID")), q(QStringLiteral("标准ISBN")), q(table())));
        while (query.next())
            rows.append({ query.value(0).toLongLong(),
                          query.value(1).isNull() ? QString() : query.value(1).toString() });
    }
    if (total)
        total(int(rows.size()));
    Db::Transaction tx(db);
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                               .arg(q(table()), q(QStringLiteral("标准ISBN")), q(QStringLiteral("ID")));
    int changed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QString &isbn = rows.at(i).second;
        // Numbers without a hyphen stay as they are, NULL among them, but progress counts those
        // rows too and so ends at the total.
        if (isbn.contains(QLatin1Char('-'))) {
            const QString normal = NormalizeIsbn(isbn);
            if (normal != isbn) {
                Db::exec(db, update, { normal, rows.at(i).first });
                ++changed;
            }
        }
        if (progress)
            progress(i + 1);
    }
    tx.commit();
    return changed;
}

} // namespace catalogue::PreCatalogue
