#pragma once

#include "catalogue/numbering/BookNumbering.h"
#include "core/ItemKinds.h"
#include "core/ItemLoans.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The item row that an edit dialog works on: the list puts it into insert
// state with its presets or loads one row into edit state; the dialog
// changes values and stores them. Values are kept by column name. Books,
// periodicals, contents and audio-visual items each use it on their own
// table (books when none is named).
namespace catalogue {

class ItemRecord
{
public:
    enum class State { Browse, Insert, Edit };

    explicit ItemRecord(const QString &table = ItemKinds::books().items) : m_table(table) { }
    QString table() const { return m_table; }

    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }
    qint64 id() const { return m_id; }

    // Insert state with these values (入库时间, 在馆状态, counts, ...).
    void beginInsert(const QVariantMap &presets);
    // Edit state on every column of the row; throws DbError when it is gone.
    void beginEdit(const QSqlDatabase &db, qint64 id);
    // Back to browsing; unstored values are dropped.
    void cancel();
    // After a store: browsing, the stored values kept as the row's own.
    void stored(qint64 id);

    QVariant value(const QString &column) const { return m_values.value(column); }
    void setValue(const QString &column, const QVariant &value) { m_values.insert(column, value); }
    QVariantMap values() const { return m_values; }
    // Columns whose value differs from what was loaded (edit state).
    QVariantMap changes() const;

private:
    QString m_table;
    State m_state = State::Browse;
    qint64 m_id = 0;
    QVariantMap m_values;
    QVariantMap m_loaded;
};

// The presets of a new book: 入库时间 today, 在馆状态 "在馆", 藏书总量 1, 馆内剩余 1.
QVariantMap newBookPresets(const QDate &today);

// Reads the given columns (all when empty) of one book; empty when it is gone.
QVariantMap readBook(const QSqlDatabase &db, qint64 id, const QStringList &columns = {});
// The same for a row of any catalogue table keyed by ID.
QVariantMap readRow(const QSqlDatabase &db, const QString &table, qint64 id, const QStringList &columns = {});

// Rows of any table keyed by an auto-numbered ID, bound by the schema's
// column types. insertRow returns the new ID; updateRow throws DbError when
// the row is gone. Both run inside the caller's transaction.
namespace RowStore {
QVariant bindValue(const QSqlDatabase &db, const QString &table, const QString &column,
                   const QVariant &value);
qint64 insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values);
void updateRow(const QSqlDatabase &db, const QString &table, qint64 id, const QVariantMap &changes);
// One row in a transaction of its own: inserted when id is 0, else updated
// (ID is never written); returns its ID.
qint64 storeRow(const QSqlDatabase &db, const QString &table, qint64 id, const QVariantMap &values);
// Deletes one row, or the marked rows (选中 true, returning how many), in
// one transaction; an item table's rows end their open loans first
// (ItemLoans).
void deleteRow(const QSqlDatabase &db, const QString &table, qint64 id, const ItemLoans::Removal &removal);
int deleteMarked(const QSqlDatabase &db, const QString &table, const ItemLoans::Removal &removal);
// "【选中全部记录】" and "【把选中记录变为不选中】" of a list.
void markAll(const QSqlDatabase &db, const QString &table);
void unmarkAll(const QSqlDatabase &db, const QString &table);
} // namespace RowStore

namespace BookStore {

// The value bound for a column by its schema type: texts as typed, empty
// numbers, integers and dates as NULL, dates through the dialect.
QVariant bindValue(const QSqlDatabase &db, const QString &column, const QVariant &value);

// One INSERT of the values (columns the table lacks, and ID, are left out);
// returns the new row's ID. Runs inside the caller's transaction.
qint64 insertBook(const QSqlDatabase &db, const QVariantMap &values);
// Sets the given columns of one book; throws DbError when it is gone.
void updateBook(const QSqlDatabase &db, qint64 id, const QVariantMap &changes);

// One further row that a save stores beside the typed one.
struct ExtraRow
{
    QVariantMap values; // overrides of the dialog's values (当前本数, 种次号, 索书号)
};

// A new book under the typed number, with its further rows under the next
// free numbers, the counter advanced once per row, all in one transaction.
// A typed number already stored throws DuplicateNumberError before anything
// is written. Returns the IDs stored, the typed row first.
QList<qint64> storeNewBooks(const QSqlDatabase &db, const QVariantMap &values, const QList<ExtraRow> &extra);

// Stores the changes of an edited book. A 书籍编号 that another book has
// throws DuplicateNumberError.
void storeEditedBook(const QSqlDatabase &db, qint64 id, const QVariantMap &changes);

} // namespace BookStore

} // namespace catalogue
