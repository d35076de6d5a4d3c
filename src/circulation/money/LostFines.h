#pragma once

#include "core/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace circulation {

// One row of 丢失罚款, as the entry window fills it.
struct LostFine
{
    QString readerNo;
    QString readerName;
    QString readerSex;
    QString readerType;
    Money amount;
    QString title; // 书籍名称, as typed
    QDate date;
    QString note;
};

class LostFines
{
public:
    // The refusal for a typed fine, empty when it is an amount of 0 or more
    // (then *amount holds it): "请输入罚款金额！" for nothing or the bare "0",
    // "罚款金额输入错误！" for anything else that is not such an amount.
    static QString amountError(const QString &text, Money *amount = nullptr);

    // Appends the fine; the deposit is not touched. Throws DbError.
    static void record(const QSqlDatabase &db, const LostFine &fine);
    // Deletes one fine by its 序号; no balance changes.
    static bool remove(const QSqlDatabase &db, qint64 serial);

    static QString selectAll();
};

} // namespace circulation
