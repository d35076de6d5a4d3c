#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class QWidget;

namespace catalogue {

class BookRecord;

// The edit fields of a dialog by the column they show (QLineEdit, QComboBox,
// QPlainTextEdit or QDateEdit, whose minimum date means "no date"), and the
// moves between them and a record.
class RecordFields
{
public:
    void add(const QString &column, QWidget *field) { m_fields.insert(column, field); }
    QWidget *field(const QString &column) const { return m_fields.value(column); }
    bool contains(const QString &column) const { return m_fields.contains(column); }

    QString text(const QString &column) const;
    void setText(const QString &column, const QString &value);
    // Every field from the record's values (empty without a record).
    void load(const BookRecord *record);
    // Every field's text (dates as dates) into the record.
    void store(BookRecord *record) const;

    // A value as a field shows it: numbers without float noise, ISO dates.
    static QString shownText(const QVariant &value);

private:
    QHash<QString, QWidget *> m_fields;
};

} // namespace catalogue
