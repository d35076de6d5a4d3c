#pragma once

#include "core/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace circulation {

// One row of 读者类型: the loan rules of a kind of reader.
struct ReaderType
{
    QString name;
    int bookQuota = 0;
    int bookDays = 0;
    int bookRenewals = 0;
    int bookRenewDays = 0;
    Money bookRent;
    Money bookFine;
    int periodicalQuota = 0; // 杂志借出册数
    int periodicalDays = 0; // 杂志借出天数
    int periodicalRenewals = 0;
    int periodicalRenewDays = 0;
    Money periodicalRent;
    Money periodicalFine;
    QString unlimited = QStringLiteral("否");

    bool isUnlimited() const { return unlimited == QStringLiteral("是"); }
};

// The rules a desk applies to one loan of a reader.
struct LoanRules
{
    int quota = 0;
    int days = 0;
    int renewals = 0;
    int renewDays = 0;
    Money dailyRent;
    Money dailyFine;
    bool typeFound = false;
};

class ReaderTypes
{
public:
    // What a missing or unlimited type gives for quota, days and renewals.
    static constexpr int NoLimit = 1000;

    // The table's columns in the order of the list grid.
    static QStringList columns();

    // Every type in the database's order.
    static QList<ReaderType> all(const QSqlDatabase &db);
    // The names, ordered by name (the reader list's tree).
    static QStringList names(const QSqlDatabase &db);
    static std::optional<ReaderType> find(const QSqlDatabase &db, const QString &name);

    // Throw DbError with the database's text (a name another type has, say).
    static void add(const QSqlDatabase &db, const ReaderType &type);
    static void update(const QSqlDatabase &db, const QString &originalName, const ReaderType &type);
    // Readers that name the type keep the name. False when no row had it.
    static bool remove(const QSqlDatabase &db, const QString &name);

    // Quota, days and renewals of the type, or NoLimit for a missing or
    // unlimited type; the rates are the type's (0 when it is missing).
    static LoanRules bookRules(const QSqlDatabase &db, const QString &typeName);
    static LoanRules periodicalRules(const QSqlDatabase &db, const QString &typeName);
};

} // namespace circulation
