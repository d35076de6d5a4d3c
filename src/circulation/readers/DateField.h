#pragma once

#include <QDate>
#include <QDateEdit>

namespace circulation {

// A date edit that can also be empty (a reader without a birth date, a
// card without expiry): its lowest date stands for "no date" and shows
// blank.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // An invalid date empties the field.
    void setDateOrNull(const QDate &date);
    QDate dateOrNull() const;
    bool isNull() const { return date() == minimumDate(); }
};

} // namespace circulation
