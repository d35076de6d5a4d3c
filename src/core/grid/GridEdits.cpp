/*
 * Tracks the edits of one row at a time by remembering what its cells held before, while the new
 * values sit in the caller's row. Accepting therefore only forgets the old values, and an undo
 * hands them back. Marks bypass this and go straight to the table.
 */
#include "core/grid/GridEdits.h"

#include "core/Db.h"
#include "core/Dialect.h"

bool GridEdits::type(int stored, int field, QVariant &cell, const QVariant &value, bool *changed)
{
    *changed = false;
    if (m_row >= 0 && m_row != stored)
        return false;
    // An empty text typed clears the cell.
    const QVariant typed = value.toString().isEmpty() && value.typeId() == QMetaType::QString ? QVariant() : value;
    if (cell == typed && cell.isNull() == typed.isNull())
        return true;
    m_row = stored;
    // Only the first value is kept: typing 6 and then 7 over 5 still undoes to 5. Typing 5 again
    // leaves the row pending.
    if (!m_original.contains(field))
        m_original.insert(field, cell);
    cell = typed;
    *changed = true;
    return true;
}

void GridEdits::added(int stored, QVector<QVariant> &row, const QHash<int, QVariant> &values)
{
    m_row = stored;
    m_new = true;
    m_original.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A null original also lists the field as typed, so values() reports what the row was
        // added with.
        m_original.insert(it.key(), QVariant());
        row[it.key()] = it.value();
    }
}

QVariantMap GridEdits::values(const QVector<QVariant> &row, const QStringList &fields) const
{
    QVariantMap out;
    if (m_row < 0)
        return out;
    // The keys of m_original name the typed fields, but the values come from the row passed in,
    // which must be the pending one.
    for (auto it = m_original.cbegin(); it != m_original.cend(); ++it)
        out.insert(fields.at(it.key()), row.at(it.key()));
    return out;
}

void GridEdits::accept()
{
    m_row = -1;
    m_new = false;
    m_original.clear();
}

GridEdits::Undo GridEdits::takeUndo()
{
    // The state is copied first because accept() clears it.
    Undo undo { m_row, m_new, m_original };
    accept();
    return undo;
}

const QString &GridEdits::markField()
{
    static const QString field = QStringLiteral("选中");
    return field;
}

bool GridEdits::writeMark(const QSqlDatabase &db, const QString &table, const QString &keyField,
                          const QVariant &key, bool marked, QString *error)
{
    try {
        // The table's own spelling of the two names.
        const auto markColumn = Db::column(db, table, markField());
        const auto keyColumn = Db::column(db, table, keyField);
        if (!markColumn || !keyColumn) {
            *error = QStringLiteral("表【%1】没有列【%2】").arg(table, markColumn ? keyField : markField());
            return false;
        }
        // Names cannot be bound, so they are quoted into the text; the bound values follow the
        // order of the placeholders, mark first and key second.
        Db::exec(db,
                 QStringLiteral(R"(UPDATE %1 SET %2 = ? WHERE %3 = ?)")
                     .arg(Dialect::quote(table), Dialect::quote(*markColumn), Dialect::quote(*keyColumn)),
                 { marked, key });
    } catch (const DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}
