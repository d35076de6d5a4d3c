/*
 * Holds one table row while it is edited and writes rows back with SQL built from the table's real
 * columns. ItemRecord keeps the values as loaded beside the values as edited; changes() compares
 * the two and yields a map of the shape the store functions take, and stored() makes the edited
 * values the new baseline. RowStore does the reading of types, binding, inserting, updating and
 * deleting for a table given by name. BookStore sits on top of it for the book table and adds the
 * check that a book number is not used twice. Failures are reported by throwing, and multi-step
 * writes run in a transaction.
 */
#include "catalogue/items/ItemRecord.h"

#include "catalogue/books/BookList.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/SchemaModel.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue {

namespace {

// A table or column the schema does not list counts as Text, so its values are read back unchanged
// and bound as text.
Schema::Type typeOf(const QString &tableName, const QString &column)
{
    const Schema::Table *table = Schema::findTable(Schema::Database::Main, tableName);
    if (table) {
        for (const Schema::Column &c : table->columns) {
            if (c.name == column)
                return c.type;
        }
    }
    return Schema::Type::Text;
}

// Dates read back as QDate on both engines (SQLite keeps ISO text).
QVariant readValue(const QString &table, const QString &column, const QVariant &v)
{
    if (v.isNull())
        return v;
    // A date with a time loses the time, and text is cut to its first ten characters:
    // "2024-03-05T10:20:00" becomes 5 March 2024. Text that does not parse is returned as stored,
    // so nothing is lost on reading.
    if (typeOf(table, column) == Schema::Type::Date && v.typeId() != QMetaType::QDate) {
        const QDate d = v.typeId() == QMetaType::QDateTime
            ? v.toDateTime().date()
            : QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : v;
    }
    return v;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // NULL and an empty text are the same for a field the operator cleared.
    const bool emptyA = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    // If either side is empty the answer depends only on whether both are, so the comparisons
    // below deal with real values.
    const bool emptyB = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (emptyA || emptyB)
        return emptyA == emptyB;
    // Pictures are compared byte by byte, before any conversion to text.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    // One date is enough to compare as dates, so a QDate equals its ISO text.
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    // The rest is compared as text: a loaded number 1 equals a typed "1", but "1.0" differs from
    // "1".
    return a.toString() == b.toString();
}

// The table's own columns among the given ones, without the key.
QStringList storableColumns(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    // Names that are not columns of the table are dropped silently, so a map may carry extra
    // values. The match is exact, and the result follows the map's key order.
    const QStringList real = Db::columns(db, table);
    QStringList out;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() != QStringLiteral("ID") && real.contains(it.key()))
            out.append(it.key());
    }
    return out;
}

} // namespace

// The loaded values are emptied too, so cancel() after an insert leaves an empty record.
void ItemRecord::beginInsert(const QVariantMap &presets)
{
    m_state = State::Insert;
    m_id = 0;
    m_values = presets;
    m_loaded.clear();
}

void ItemRecord::beginEdit(const QSqlDatabase &db, qint64 id)
{
    // Read before any member changes: if the row is gone the exception leaves the record in its
    // former state. An empty map means no row, since a row found has at least its "ID".
    const QVariantMap row = readRow(db, m_table, id);
    if (row.isEmpty())
        throw DbError(m_table == bookTable() ? QStringLiteral("这本书已经不在书籍资料中！")
                                             : QStringLiteral("这条记录已经不在%1中！").arg(m_table));
    m_state = State::Edit;
    m_id = id;
    m_values = row;
    m_loaded = row;
}

void ItemRecord::cancel()
{
    // The id is kept; only the values return to the last loaded or stored ones.
    m_state = State::Browse;
    m_values = m_loaded;
}

void ItemRecord::stored(qint64 id)
{
    m_state = State::Browse;
    m_id = id;
    // The values are not read again, so anything the database filled in by itself is missing here
    // until the next beginEdit().
    m_loaded = m_values;
}

// In the Edit state this gives the values that differ from the loaded ones or were not loaded; in
// the others it gives every value but the key. A loaded total of 1 with "1" typed is left out,
// with "2" typed it is included.
QVariantMap ItemRecord::changes() const
{
    QVariantMap out;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (it.key() == QStringLiteral("ID"))
            continue;
        if (m_state != State::Edit || !m_loaded.contains(it.key())
            || !sameValue(m_loaded.value(it.key()), it.value()))
            out.insert(it.key(), it.value());
    }
    return out;
}

QVariantMap newBookPresets(const QDate &today)
{
    // Total and remaining start equal, matching a new copy that is in the library.
    return { { QStringLiteral("入库时间"), today },
             { QStringLiteral("在馆状态"), QStringLiteral("在馆") },
             { QStringLiteral("藏书总量"), 1 },
             { QStringLiteral("馆内剩余"), 1 } };
}

QVariantMap readBook(const QSqlDatabase &db, qint64 id, const QStringList &columns)
{
    return readRow(db, bookTable(), id, columns);
}

QVariantMap readRow(const QSqlDatabase &db, const QString &table, qint64 id, const QStringList &columns)
{
    // No columns asked for means all of them. Names are quoted into the text while the id is
    // bound.
    QStringList select;
    for (const QString &c : columns)
        select.append(Dialect::quote(c));
    QSqlQuery query
        = Db::exec(db,
                   QStringLiteral(R"(SELECT %1 FROM %2 WHERE "ID" = ?)")
                       .arg(select.isEmpty() ? QStringLiteral("*") : select.join(QLatin1Char(',')),
                            Dialect::quote(table)),
                   { id });
    QVariantMap row;
    // The empty map is the sign for "no such row" that beginEdit() relies on.
    if (!query.next())
        return row;
    const QSqlRecord r = query.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i), readValue(table, r.fieldName(i), query.value(i)));
    return row;
}

namespace RowStore {

QVariant bindValue(const QSqlDatabase &db, const QString &table, const QString &column, const QVariant &value)
{
    const Schema::Type type = typeOf(table, column);
    // A null Boolean goes on to the switch and is stored as false; a null of another type stays
    // NULL.
    if (value.isNull() && type != Schema::Type::Boolean)
        return {};
    switch (type) {
    case Schema::Type::Number:
    case Schema::Type::Integer: {
        // Numbers are bound as their trimmed text, so " 12 " is sent as "12" and a blank field as
        // NULL.
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return {};
        return s;
    }
    case Schema::Type::Date: {
        // The second attempt accepts ISO text with blanks around it. What is still no date becomes
        // NULL.
        QDate d = value.toDate();
        if (!d.isValid())
            d = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        return d.isValid() ? Dialect::of(db).dateValue(d) : QVariant();
    }
    case Schema::Type::Boolean:
        return value.toBool();
    case Schema::Type::Picture:
        return value.toByteArray();
    // Text is not trimmed, but an empty one is stored as NULL, in line with sameValue(), which
    // treats the two as equal.
    default: {
        const QString s = value.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
}

qint64 insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    const QStringList cols = storableColumns(db, table, values);
    QStringList quoted;
    QStringList marks;
    QVariantList binds;
    // Names, marks and binds grow together in one loop, which keeps each value at the position of
    // its column.
    for (const QString &c : cols) {
        quoted.append(Dialect::quote(c));
        marks.append(QStringLiteral("?"));
        binds.append(bindValue(db, table, c, values.value(c)));
    }
    // Without any storable column an empty list would be invalid SQL, so the row is made of
    // defaults. RETURNING hands back the new key from the same statement.
    const QString sql = cols.isEmpty()
        ? QStringLiteral(R"(INSERT INTO %1 DEFAULT VALUES RETURNING "ID")").arg(Dialect::quote(table))
        : QStringLiteral(R"(INSERT INTO %1 (%2) VALUES (%3) RETURNING "ID")")
              .arg(Dialect::quote(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QSqlQuery query = Db::exec(db, sql, binds);
    if (!query.next())
        throw DbError(QStringLiteral("%1保存失败！").arg(table));
    return query.value(0).toLongLong();
}

void updateRow(const QSqlDatabase &db, const QString &table, qint64 id, const QVariantMap &changes)
{
    const QStringList cols = storableColumns(db, table, changes);
    // Nothing to write means no statement, so in this case a row that is gone is not noticed.
    if (cols.isEmpty())
        return;
    QStringList sets;
    QVariantList binds;
    for (const QString &c : cols) {
        sets.append(Dialect::quote(c) + QStringLiteral(" = ?"));
        binds.append(bindValue(db, table, c, changes.value(c)));
    }
    // The id belongs to the last mark, in the WHERE part, and must come after the SET values.
    binds.append(id);
    // The key matches one row at most, so a count other than 1 means the row was deleted in the
    // meantime.
    if (Db::execCount(db,
                      QStringLiteral(R"(UPDATE %1 SET %2 WHERE "ID" = ?)")
                          .arg(Dialect::quote(table), sets.join(QStringLiteral(", "))),
                      binds)
        != 1)
        throw DbError(table == bookTable() ? QStringLiteral("这本书已经不在书籍资料中！")
                                           : QStringLiteral("这条记录已经不在%1中！").arg(table));
}

qint64 storeRow(const QSqlDatabase &db, const QString &table, qint64 id, const QVariantMap &values)
{
    QVariantMap v = values;
    // The key comes from the id parameter alone: above 0 updates that row, otherwise a new one is
    // inserted and its id returned.
    v.remove(QStringLiteral("ID"));
    Db::Transaction tx(db);
    if (id > 0)
        updateRow(db, table, id, v);
    else
        id = insertRow(db, table, v);
    tx.commit();
    return id;
}

void deleteRow(const QSqlDatabase &db, const QString &table, qint64 id, const ItemLoans::Removal &removal)
{
    // Ending the loans and deleting the row are committed together. The number of deleted rows is
    // not checked, so an id already gone raises no error from the DELETE.
    Db::Transaction tx(db);
    ItemLoans::end(db, table, { id }, removal);
    Db::exec(db, QStringLiteral(R"(DELETE FROM %1 WHERE "ID" = ?)").arg(Dialect::quote(table)), { id });
    tx.commit();
}

int deleteMarked(const QSqlDatabase &db, const QString &table, const ItemLoans::Removal &removal)
{
    Db::Transaction tx(db);
    QList<qint64> marked;
    {
        // The ids are collected first because the loans must be ended while the rows still exist.
        // The inner block closes the query before the writes begin.
        QSqlQuery q = Db::exec(db,
                               QStringLiteral(R"(SELECT "ID" FROM %1 WHERE "选中" = %2)")
                                   .arg(Dialect::quote(table), Dialect::of(db).boolLiteral(true)));
        while (q.next())
            marked << q.value(0).toLongLong();
    }
    ItemLoans::end(db, table, marked, removal);
    const int n = Db::execCount(db,
                                QStringLiteral(R"(DELETE FROM %1 WHERE "选中" = %2)")
                                    .arg(Dialect::quote(table), Dialect::of(db).boolLiteral(true)));
    tx.commit();
    return n;
}

void markAll(const QSqlDatabase &db, const QString &table)
{
    // Has no condition: it marks the whole table, not just the rows a list shows.
    Db::exec(db, QStringLiteral(R"(UPDATE %1 SET "选中" = ?)").arg(Dialect::quote(table)), { true });
}

void unmarkAll(const QSqlDatabase &db, const QString &table)
{
    // The first bound value is the new mark, the second the old one, so rows that are not marked
    // are not rewritten.
    Db::exec(db, QStringLiteral(R"(UPDATE %1 SET "选中" = ? WHERE "选中" = ?)").arg(Dialect::quote(table)),
             { false, true });
}

} // namespace RowStore

namespace BookStore {

QVariant bindValue(const QSqlDatabase &db, const QString &column, const QVariant &value)
{
    return RowStore::bindValue(db, bookTable(), column, value);
}

// Makes no check on the number; storeNewBooks() does that before it calls here.
qint64 insertBook(const QSqlDatabase &db, const QVariantMap &values)
{
    return RowStore::insertRow(db, bookTable(), values);
}

void updateBook(const QSqlDatabase &db, qint64 id, const QVariantMap &changes)
{
    RowStore::updateRow(db, bookTable(), id, changes);
}

QList<qint64> storeNewBooks(const QSqlDatabase &db, const QVariantMap &values, const QList<ExtraRow> &extra)
{
    const QString number = values.value(QStringLiteral("书籍编号")).toString();
    Db::Transaction t(db);
    // The advance first: it locks the settings row, so two workstations
    // storing one typed number run one after the other.
    incNum(db, NumberKind::Book);
    // Runs inside the transaction after the advance, so a duplicate leaves by the exception before
    // anything is committed.
    if (BookNumbering::numberExists(db, NumberKind::Book, number))
        throw DuplicateNumberError(NumberKind::Book, number);
    QList<qint64> ids { insertBook(db, values) };
    // Each extra copy starts from the common values, then takes its own overrides, and last a
    // fresh number, which wins over one given in the overrides. Two extra rows give three ids, the
    // typed number's first.
    for (const ExtraRow &row : extra) {
        QVariantMap v = values;
        for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
            v.insert(it.key(), it.value());
        v.insert(QStringLiteral("书籍编号"), BookNumbering::takeNumber(db, NumberKind::Book));
        ids.append(insertBook(db, v));
    }
    t.commit();
    return ids;
}

void storeEditedBook(const QSqlDatabase &db, qint64 id, const QVariantMap &changes)
{
    // The check is made only when the number is among the changes. It ignores case but skips the
    // book's own row: book 7 may go from "a1" to "A1", unless another book already has "a1".
    if (changes.contains(QStringLiteral("书籍编号"))) {
        const QString number = changes.value(QStringLiteral("书籍编号")).toString();
        const Dialect d = Dialect::of(db);
        const bool taken
            = Db::scalar(db,
                         QStringLiteral(R"(SELECT 1 FROM "书籍资料" WHERE %1 AND "ID" <> ? LIMIT 1)")
                             .arg(d.equalsIgnoreCase(QStringLiteral(R"("书籍编号")"))),
                         { number, id })
                  .isValid();
        if (taken)
            throw DuplicateNumberError(NumberKind::Book, number);
    }
    updateBook(db, id, changes);
}

} // namespace BookStore

} // namespace catalogue
