#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace catalogue {

class ItemRecord;

// The edit fields of a dialog by the column they show (QLineEdit, QComboBox,
// QPlainTextEdit or DateField, empty for no date), and the moves between
// them and a record.
class RecordFields
{
public:
    // How a date field shows a record's "no date": empty, or as today (a
    // field that starts with a date).
    enum class DateMode { Blank, AlwaysDated };
    explicit RecordFields(DateMode mode = DateMode::Blank) : m_dateMode(mode) { }

    void add(const QString &column, QWidget *field) { m_fields.insert(column, field); }
    QWidget *field(const QString &column) const { return m_fields.value(column); }
    bool contains(const QString &column) const { return m_fields.contains(column); }
    QStringList columns() const { return m_fields.keys(); }

    QString text(const QString &column) const;
    void setText(const QString &column, const QString &value);
    // Every field from the record's values (empty without a record).
    void load(const ItemRecord *record);
    // Every field's text (dates as dates) into the record.
    void store(ItemRecord *record) const;
    // For a save: false, with a warning and the focus on the field, when a
    // date field holds a text that is not a date (it would store no date).
    bool datesTyped() const;
    // The same for the number fields of the table's number and integer
    // columns, in the table's order (TypedNumber): an empty field stores no
    // number, a read-only one is not typed into.
    bool numbersTyped(const QString &table) const;

    // A value as a field shows it: numbers without float noise, ISO dates.
    static QString shownText(const QVariant &value);

private:
    QHash<QString, QWidget *> m_fields;
    DateMode m_dateMode;
};

} // namespace catalogue
