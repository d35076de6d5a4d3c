/*
 * Turns a database value into its display text, deciding by the value's type first and by the
 * column's format only for types without a fixed form. A null gives an empty text.
 */
#include "core/grid/GridCellText.h"

#include "core/Money.h"
#include "core/grid/NumberFormat.h"

#include <QDate>
#include <QDateTime>

namespace GridCellText {

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString display(const QVariant &v, const GridColumn &column)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is taken as "no time": 2024-05-01 00:00:00 shows as 2024-05-01, while 08:30
        // shows as 2024-05-01 08:30:00.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        break;
    }
    if (!column.format.isEmpty()) {
        bool ok = isNumeric(v);
        // Text that reads as a number is formatted too, although isNumeric is false for it; text
        // that does not parse falls through and is shown as it stands.
        const double d = ok ? v.toDouble() : v.toString().toDouble(&ok);
        if (ok)
            return isAmountFormat(column.format) ? formatNumber(Money::fromVariant(v), column.format)
                                                 : formatNumber(d, column.format);
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace GridCellText
