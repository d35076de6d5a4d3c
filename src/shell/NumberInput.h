#pragma once

#include <QString>

class QLineEdit;

// The settings dialogs' number fields: a number as the column can hold it,
// and within the range the setting makes sense for.
namespace NumberInput {

// A whole number greater than 0; else a message, the focus on the edit.
bool positiveIntegerOf(QLineEdit *edit, qlonglong *value, const QString &notPositive);
// A decimal number not below 0, as typed; else a message, the focus on the edit.
bool nonNegativeDecimalOf(QLineEdit *edit, QString *value, const QString &negative);

} // namespace NumberInput
