#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

// What a grid writes to its rows. Typed values: the fields that may be
// typed into, and the one row whose typed values wait until the window has
// written it (accept) or are put back (cancel), a row the grid added then
// taken away. Marks: the 选中 column written through to its table at once.
class GridEdits
{
public:
    void setEditableFields(const QStringList &fields) { m_editable = fields; }
    bool isEditable(const QString &field) const { return m_editable.contains(field); }
    bool anyEditable() const { return !m_editable.isEmpty(); }

    // The stored row with typed values pending, -1 when none.
    int row() const { return m_row; }
    bool pending() const { return m_row >= 0; }
    bool isNew() const { return m_new; }

    // Types a value into a cell of a stored row; false, with the cell as it
    // was, when another row has values pending. *changed says whether the
    // cell took a new value.
    bool type(int stored, int field, QVariant &cell, const QVariant &value, bool *changed);
    // A row the grid has just added, with values in some of its fields, is
    // the row with values pending.
    void added(int stored, QVector<QVariant> &row, const QHash<int, QVariant> &values);
    // The typed fields of the pending row (by field index) with their values.
    QVariantMap values(const QVector<QVariant> &row, const QStringList &fields) const;
    // The pending values are the row's own now (it was written).
    void accept();

    // What a cancel puts back: the row, whether the grid added it, and the
    // fields' values before they were typed into. Nothing is pending after.
    struct Undo
    {
        int row = -1;
        bool isNew = false;
        QHash<int, QVariant> original;
    };
    Undo takeUndo();

    // Sets 选中 of the rows of `table` whose `keyField` is `key`; false,
    // with the reason, when the table lacks either column or the write fails.
    static bool writeMark(const QSqlDatabase &db, const QString &table, const QString &keyField,
                          const QVariant &key, bool marked, QString *error);
    static const QString &markField();

private:
    QStringList m_editable;
    int m_row = -1;
    bool m_new = false;
    QHash<int, QVariant> m_original; // field index -> value before the edit
};
