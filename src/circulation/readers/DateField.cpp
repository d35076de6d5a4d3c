/*
 * Maps an invalid QDate to the lowest date of the edit and back, since QDateEdit itself has no
 * empty value.
 */
#include "circulation/readers/DateField.h"

namespace circulation {

namespace {
const QDate kNoDate(1753, 1, 1);
}

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    // Qt shows this text only at the minimum date. An empty string would switch that off, hence
    // the space.
    setSpecialValueText(QStringLiteral(" "));
    setDate(kNoDate);
}

void DateField::setDateOrNull(const QDate &date)
{
    setDate(date.isValid() && date > kNoDate ? date : kNoDate);
}

QDate DateField::dateOrNull() const
{
    return isNull() ? QDate() : date();
}

} // namespace circulation
