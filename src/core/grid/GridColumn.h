#pragma once

#include <QString>
#include <QVector>

// One column of a list grid. The row-number column is the one without a field.
struct GridColumn
{
    enum class Footer { None, Text, Count, Sum };

    QString field;
    QString title;
    int width = 80;
    bool visible = true;
    Footer footer = Footer::None;
    QString footerText; // for Footer::Text
    QString format; // display format of numbers, such as "￥,0.00" or "#,##0.00"
    bool zeroSum = false; // a sum over no rows shows 0 in the format, not a blank

    bool isRowNumber() const { return field.isEmpty(); }

    static GridColumn rowNumber(const QString &title = QStringLiteral("序号"), int width = 40)
    {
        GridColumn c;
        c.title = title;
        c.width = width;
        return c;
    }
    static GridColumn of(const QString &field, const QString &title = QString(), int width = 80)
    {
        GridColumn c;
        c.field = field;
        c.title = title.isEmpty() ? field : title;
        c.width = width;
        return c;
    }
    GridColumn &withFooter(Footer f, const QString &text = QString())
    {
        footer = f;
        footerText = text;
        return *this;
    }
    GridColumn &withFormat(const QString &f)
    {
        format = f;
        return *this;
    }
    GridColumn &withZeroSum()
    {
        zeroSum = true;
        return *this;
    }
    GridColumn &hidden()
    {
        visible = false;
        return *this;
    }
};

using GridColumns = QVector<GridColumn>;
