/*
 * Checks typed deposit amounts and changes a reader's balance together with a ledger row. The kind
 * of a request gives its amount a sign, and that one signed value goes into the ledger and is
 * added to the balance. The balance is stored on the reader's row and not summed from the ledger,
 * so deleting an entry does not move it.
 */
#include "circulation/money/Deposits.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/TypedNumber.h"

#include <QSqlQuery>

namespace circulation {

QString Deposits::amountError(const QString &text, Money *amount)
{
    const QString t = text.trimmed();
    // Only the bare "0" is refused: "0.00" or "00" writes a row that
    // changes nothing, which harms nothing.
    if (t.isEmpty() || t == QLatin1String("0"))
        return QStringLiteral("请输入充扣金额！");
    const std::optional<Money> m = TypedNumber::amount(t);
    if (!m)
        return QStringLiteral("金额输入错误！");
    // Set only on success; a caller that just wants the check can pass null.
    if (amount)
        *amount = *m;
    return {};
}

Money Deposits::signedAmount(const DepositRequest &request)
{
    return request.kind == DepositKind::Deduction ? -request.amount : request.amount;
}

std::optional<Money> Deposits::record(const QSqlDatabase &db, const DepositRequest &request)
{
    // A retry locks and reads the balance again, so it never adds to a figure from the failed run.
    return Db::retryOnce([&] { return recordOnce(db, request); });
}

std::optional<Money> Deposits::recordOnce(const QSqlDatabase &db, const DepositRequest &request)
{
    const Dialect d = Dialect::of(db);
    Db::Transaction tx(db);
    // Lock the reader's row so that two desks changing one balance at once
    // both count.
    QSqlQuery q
        = Db::exec(db,
                   QStringLiteral(R"(SELECT "读者编号", "读者姓名", "读者类型", "押金金额" FROM "读者资料" )"
                                  R"(WHERE %1 ORDER BY "读者编号" LIMIT 1%2)")
                       .arg(d.equalsIgnoreCase(QStringLiteral(R"("读者编号")")), d.forUpdate()),
                   { request.readerNo });
    if (!q.next())
        return std::nullopt;
    // From here on the stored number is used: the reader was found without regard to case, but the
    // UPDATE below compares exactly.
    const QString number = q.value(0).toString();
    const QString name = q.value(1).toString();
    const QString type = q.value(2).toString();
    const Money amount = signedAmount(request);
    // A deduction may exceed the balance: 10 less 25 is stored as -15.
    const Money balance = Money::fromVariant(q.value(3)) + amount;
    // Ends the read before the same connection is used for writing.
    q.finish();

    Db::exec(
        db,
        QStringLiteral(R"(INSERT INTO "读者充押金" ("读者编号", "读者姓名", "读者类型", "充押金额", )"
                       R"("充值日期", "操作员", "备注") VALUES (?, ?, ?, ?, ?, ?, ?))"),
        { number, name, type, amount.toDb(), d.dateValue(request.date), request.operatorName, request.note });
    const int n
        = Db::execCount(db, QStringLiteral(R"(UPDATE "读者资料" SET "押金金额" = ? WHERE "读者编号" = ?)"),
                        { balance.toDb(), number });
    // Thrown before the commit, so the ledger row does not stay without its balance change.
    if (n != 1)
        throw DbError(QStringLiteral("读者押金没有更新：%1").arg(number));
    tx.commit();
    return balance;
}

bool Deposits::removeEntry(const QSqlDatabase &db, qint64 serial)
{
    return Db::execCount(db, QStringLiteral(R"(DELETE FROM "读者充押金" WHERE "序号" = ?)"), { serial }) > 0;
}

std::optional<Money> Deposits::balance(const QSqlDatabase &db, const QString &readerNo)
{
    const Dialect d = Dialect::of(db);
    QSqlQuery q = Db::exec(db,
                           QStringLiteral(R"(SELECT "押金金额" FROM "读者资料" WHERE %1)")
                               .arg(d.equalsIgnoreCase(QStringLiteral(R"("读者编号")"))),
                           { readerNo });
    if (!q.next())
        return std::nullopt;
    return Money::fromVariant(q.value(0));
}

} // namespace circulation
