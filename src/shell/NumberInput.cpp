/*
 * Checks a number field in two steps: FormHelpers parses the text, then the range is tested here.
 * A number out of range brings the caller's message and puts the focus back on the edit.
 */
#include "shell/NumberInput.h"

#include "core/FormHelpers.h"
#include "core/Messages.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace NumberInput {

namespace {
// Always returns false, so that it can stand as the right side of || in the range checks.
bool refuse(QLineEdit *edit, const QString &message)
{
    Messages::instance().warning(message);
    edit->setFocus();
    return false;
}
} // namespace

bool positiveIntegerOf(QLineEdit *edit, qlonglong *value, const QString &notPositive)
{
    if (!FormHelpers::integerOf(edit, value))
        return false;
    return *value > 0 || refuse(edit, notPositive);
}

bool nonNegativeDecimalOf(QLineEdit *edit, QString *value, const QString &negative)
{
    if (!FormHelpers::decimalOf(edit, value))
        return false;
    // "-0" and "-0.00" are zero; a minus before any other digit is below zero.
    static const QRegularExpression belowZero(QStringLiteral("^-.*[1-9]"));
    return !belowZero.match(*value).hasMatch() || refuse(edit, negative);
}

} // namespace NumberInput
