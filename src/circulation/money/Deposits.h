#pragma once

#include "core/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace circulation {

enum class DepositKind { Charge, Deduction };

// One charge or deduction as the deposit dialog confirms it. The amount is
// positive; the kind gives the sign.
struct DepositRequest
{
    QString readerNo;
    DepositKind kind = DepositKind::Charge;
    Money amount;
    QDate date;
    QString operatorName;
    QString note;
};

class Deposits
{
public:
    // Notes of the deductions that other windows preset.
    static QString bookRentNote() { return QStringLiteral("书籍租金罚款"); }
    static QString periodicalRentNote() { return QStringLiteral("期刊租金罚款"); }
    static QString lostFineNote(const QString &title) { return QStringLiteral("丢失罚款,书名:") + title; }

    // The refusal for a typed amount, empty when it is an amount of 0 or more
    // (then *amount holds it): "请输入充扣金额！" for nothing or the bare "0",
    // "金额输入错误！" for anything that is not such an amount ("0.00" passes).
    static QString amountError(const QString &text, Money *amount = nullptr);

    // The signed amount a request writes.
    static Money signedAmount(const DepositRequest &request);

    // Appends the ledger row (the reader's name and type copied, the signed
    // amount) and adds the signed amount to the reader's balance, in one
    // transaction. Returns the new balance, or nothing (and writes nothing)
    // when no reader has the number. Throws DbError.
    // The reader's row is locked first; a deadlock is retried once.
    static std::optional<Money> record(const QSqlDatabase &db, const DepositRequest &request);

    // Deletes one ledger row by its 序号; the balance stays as it is.
    static bool removeEntry(const QSqlDatabase &db, qint64 serial);

    // The current balance, nothing when no reader has the number.
    static std::optional<Money> balance(const QSqlDatabase &db, const QString &readerNo);

private:
    static std::optional<Money> recordOnce(const QSqlDatabase &db, const DepositRequest &request);
};

} // namespace circulation
