#pragma once

#include "core/Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The queries of the searching pickers (books and periodicals): the first
// rows by number when shown, and the search by one field of the picker's own
// list with "=", "<>" or "模糊匹配" and a bound value.
namespace catalogue {

struct PickerDefinition
{
    QString table;
    QString numberColumn;
    QStringList fields; // the search field list, in order
};
PickerDefinition bookPickerDefinition();
PickerDefinition periodicalPickerDefinition();

QStringList pickerOperators(); // "=", "<>", "模糊匹配"

struct PickerQuery
{
    QString sql;
    QVariantList binds;
};

constexpr int kPickerFirstRows = 1000;

// The rows the picker shows when it opens: the first 1000 by number.
PickerQuery pickerFirstRows(const PickerDefinition &pickerDef);

// The search; nothing when the field is not one of the pickerDef's own (or not a
// real column of the table), the operator is unknown, or the trimmed value
// is empty. Values are compared as text, Latin letters without regard to
// case; the result is not limited.
std::optional<PickerQuery> pickerSearch(const QSqlDatabase &db, const PickerDefinition &pickerDef,
                                        const QString &field, const QString &op, const QString &value);

} // namespace catalogue
