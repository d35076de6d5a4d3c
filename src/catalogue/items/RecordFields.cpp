/*
 * Moves values between a dialog's edit widgets and a record, keyed by column name. load turns each
 * record value into display text and puts it into its widget; store goes the other way, with dates
 * kept as dates and the rest as text. Since store does no checking, a save should call datesTyped
 * and numbersTyped first and stop when either returns false. The widgets are held as plain
 * pointers and must outlive their use here.
 */
#include "catalogue/items/RecordFields.h"

#include "catalogue/items/ItemRecord.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Messages.h"
#include "core/SchemaModel.h"
#include "core/TypedNumber.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace catalogue {

QString RecordFields::shownText(const QVariant &v)
{
    if (v.isNull())
        return {};
    // Fifteen significant digits drop the binary rounding tail: 0.1 + 0.2 shows as 0.3, not
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

QString RecordFields::text(const QString &column) const
{
    // An unknown column gives a null pointer, which fails each cast below and ends in an empty
    // text.
    QWidget *w = m_fields.value(column);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    // A half-typed date comes back as typed, so a caller can tell it from an empty field.
    if (auto *d = qobject_cast<DateField *>(w))
        return d->isComplete() ? d->date().toString(Qt::ISODate) : d->text();
    return {};
}

void RecordFields::setText(const QString &column, const QString &value)
{
    QWidget *w = m_fields.value(column);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(value);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        c->setEditText(value);
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
        m->setPlainText(value);
    } else if (auto *d = qobject_cast<DateField *>(w)) {
        // Only the date part is parsed: "2024-05-06T10:30:00" is cut to "2024-05-06". Empty or
        // unreadable text gives an invalid date, which Blank mode passes on to clear the field and
        // AlwaysDated replaces with today.
        const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
        d->setDate(date.isValid() || m_dateMode == DateMode::Blank ? date : Clock::today());
    }
}

void RecordFields::load(const ItemRecord *record)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        setText(it.key(), record ? shownText(record->value(it.key())) : QString());
}

void RecordFields::store(ItemRecord *record) const
{
    if (!record)
        return;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // An invalid date is stored as a null value, so half-typed text would be lost here without
        // a word; datesTyped catches it beforehand.
        if (auto *d = qobject_cast<DateField *>(it.value()))
            record->setValue(it.key(), d->date().isValid() ? QVariant(d->date()) : QVariant());
        else
            record->setValue(it.key(), text(it.key()));
    }
}

bool RecordFields::datesTyped() const
{
    // Stops at the first bad field. QHash has no fixed order, so with several bad dates the one
    // reported need not be the topmost in the dialog.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (auto *d = qobject_cast<DateField *>(it.value()); d && !d->checkTyped(it.key()))
            return false;
    }
    return true;
}

bool RecordFields::numbersTyped(const QString &table) const
{
    // A table the schema does not know has no column types to check against, so its fields pass.
    const Schema::Table *t = Schema::findTable(Schema::Database::Main, table);
    if (!t)
        return true;
    for (const Schema::Column &c : t->columns) {
        auto *e = qobject_cast<QLineEdit *>(m_fields.value(c.name));
        const bool amount = c.type == Schema::Type::Number;
        if (!e || e->isReadOnly() || (!amount && c.type != Schema::Type::Integer))
            continue;
        const QString typed = e->text().trimmed();
        if (typed.isEmpty()
            || (amount ? TypedNumber::amount(typed).has_value() : TypedNumber::count(typed).has_value()))
            continue;
        // Two kinds of failure are told apart: text that is not written as a number gets "must be
        // a number" or "must be an integer", while text in the right form that still gave no value
        // gets the general input error.
        const TypedNumber::Kind kind = amount ? TypedNumber::Kind::Amount : TypedNumber::Kind::Count;
        QString warning = QStringLiteral("%1输入错误！");
        if (!TypedNumber::isWritten(typed, kind))
            warning = amount ? QStringLiteral("%1必须是数字！") : QStringLiteral("%1必须是整数！");
        Messages::instance().warning(warning.arg(c.name));
        e->setFocus();
        return false;
    }
    return true;
}

} // namespace catalogue
