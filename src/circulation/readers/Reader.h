#pragma once

#include "core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace circulation {

// One row of 读者资料.
struct Reader
{
    QString number;
    QString name;
    QString pinyin;
    QString sex;
    QString type;
    QString department;
    QString idNumber;
    QDate birthDate;
    QDate issueDate;
    QDate expiryDate;
    QString unlimited = QStringLiteral("是");
    QString state = QStringLiteral("正常");
    Money deposit;
    int loanCount = 0;
    QString phone;
    QString address;
    QString email;
    QString remarks;
    QString photoName;
    QByteArray image; // JPEG; empty when the reader has no photo
    bool marked = false;

    bool isUnlimited() const { return unlimited == QStringLiteral("是"); }
};

} // namespace circulation
