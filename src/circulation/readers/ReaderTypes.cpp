/*
 * Reads and writes the reader types and turns one into the rules for a loan. columns() is the
 * shared order: selectAll, fromQuery and values all depend on it, so SELECT positions, INSERT
 * marks and UPDATE marks agree only while they change together. bookRules and periodicalRules look
 * the type up by name with find and hand it to rules, which picks the book or periodical half.
 * Nothing is cached, so each lookup queries the table.
 */
#include "circulation/readers/ReaderTypes.h"

#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace circulation {

namespace {

const QString kTable = QStringLiteral("读者类型");

// Gives no ORDER BY; find appends a WHERE to this text.
QString selectAll()
{
    QStringList cols;
    for (const QString &c : ReaderTypes::columns())
        cols << Dialect::quote(c);
    return QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1String(", ")), Dialect::quote(kTable));
}

// Reads by position, not by name: index 7 is the eighth entry of columns(), 杂志借出册数, which goes to
// periodicalQuota. Inserting a column in the middle shifts every later index.
ReaderType fromQuery(const QSqlQuery &q)
{
    ReaderType t;
    t.name = q.value(0).toString();
    t.bookQuota = q.value(1).toInt();
    t.bookDays = q.value(2).toInt();
    t.bookRenewals = q.value(3).toInt();
    t.bookRenewDays = q.value(4).toInt();
    t.bookRent = Money::fromVariant(q.value(5));
    t.bookFine = Money::fromVariant(q.value(6));
    t.periodicalQuota = q.value(7).toInt();
    t.periodicalDays = q.value(8).toInt();
    t.periodicalRenewals = q.value(9).toInt();
    t.periodicalRenewDays = q.value(10).toInt();
    t.periodicalRent = Money::fromVariant(q.value(11));
    t.periodicalFine = Money::fromVariant(q.value(12));
    t.unlimited = q.value(13).toString();
    return t;
}

// One value per entry of columns(), in the same order; update adds the old name behind them.
QVariantList values(const ReaderType &t)
{
    return { t.name,
             t.bookQuota,
             t.bookDays,
             t.bookRenewals,
             t.bookRenewDays,
             t.bookRent.toDb(),
             t.bookFine.toDb(),
             t.periodicalQuota,
             t.periodicalDays,
             t.periodicalRenewals,
             t.periodicalRenewDays,
             t.periodicalRent.toDb(),
             t.periodicalFine.toDb(),
             t.unlimited };
}

// With bookQuota 5 and periodicalQuota 2, books = true gives quota 5 and false gives 2; if the
// type's unlimited is 是, both give 1000.
LoanRules rules(const std::optional<ReaderType> &t, bool books)
{
    LoanRules r;
    // A reader whose type is not found gets NoLimit rather than zeros, which would allow nothing.
    // The rates keep their defaults, and typeFound stays false so a caller can tell this case.
    if (!t) {
        r.quota = r.days = r.renewals = r.renewDays = ReaderTypes::NoLimit;
        return r;
    }
    r.typeFound = true;
    // Rates are set before the unlimited check, because an unlimited type still charges its own
    // rent and fine.
    r.dailyRent = books ? t->bookRent : t->periodicalRent;
    r.dailyFine = books ? t->bookFine : t->periodicalFine;
    if (t->isUnlimited()) {
        r.quota = r.days = r.renewals = r.renewDays = ReaderTypes::NoLimit;
        return r;
    }
    r.quota = books ? t->bookQuota : t->periodicalQuota;
    r.days = books ? t->bookDays : t->periodicalDays;
    r.renewals = books ? t->bookRenewals : t->periodicalRenewals;
    r.renewDays = books ? t->bookRenewDays : t->periodicalRenewDays;
    return r;
}

} // namespace

QStringList ReaderTypes::columns()
{
    return { QStringLiteral("类型名称"),     QStringLiteral("书籍借出册数"), QStringLiteral("书籍借出天数"),
             QStringLiteral("书籍续借次数"), QStringLiteral("书籍续借天数"), QStringLiteral("书籍每日租金"),
             QStringLiteral("书籍超期罚款"), QStringLiteral("杂志借出册数"), QStringLiteral("杂志借出天数"),
             QStringLiteral("期刊续借次数"), QStringLiteral("期刊续借天数"), QStringLiteral("期刊每日租金"),
             QStringLiteral("期刊超期罚款"), QStringLiteral("无限制") };
}

QList<ReaderType> ReaderTypes::all(const QSqlDatabase &db)
{
    QSqlQuery q = Db::exec(db, selectAll());
    QList<ReaderType> list;
    while (q.next())
        list.append(fromQuery(q));
    return list;
}

QStringList ReaderTypes::names(const QSqlDatabase &db)
{
    QSqlQuery q = Db::exec(db, QStringLiteral(R"(SELECT "类型名称" FROM "读者类型" ORDER BY "类型名称")"));
    QStringList list;
    while (q.next())
        list.append(q.value(0).toString());
    return list;
}

// Ignores letter case in the name and takes the first row found.
std::optional<ReaderType> ReaderTypes::find(const QSqlDatabase &db, const QString &name)
{
    const Dialect d = Dialect::of(db);
    QSqlQuery q = Db::exec(
        db, selectAll() + QStringLiteral(" WHERE ") + d.equalsIgnoreCase(QStringLiteral(R"("类型名称")")),
        { name });
    if (!q.next())
        return std::nullopt;
    return fromQuery(q);
}

void ReaderTypes::add(const QSqlDatabase &db, const ReaderType &type)
{
    QStringList cols;
    QStringList marks;
    for (const QString &c : columns()) {
        cols << Dialect::quote(c);
        marks << QStringLiteral("?");
    }
    Db::exec(db,
             QStringLiteral(R"(INSERT INTO "读者类型" (%1) VALUES (%2))")
                 .arg(cols.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
             values(type));
}

// The name is among the columns set, so this also renames the type; originalName finds the row by
// its exact spelling.
void ReaderTypes::update(const QSqlDatabase &db, const QString &originalName, const ReaderType &type)
{
    QStringList sets;
    for (const QString &c : columns())
        sets << Dialect::quote(c) + QStringLiteral(" = ?");
    QVariantList binds = values(type);
    binds << originalName;
    Db::exec(db,
             QStringLiteral(R"(UPDATE "读者类型" SET %1 WHERE "类型名称" = ?)")
                 .arg(sets.join(QLatin1String(", "))),
             binds);
}

bool ReaderTypes::remove(const QSqlDatabase &db, const QString &name)
{
    return Db::execCount(db, QStringLiteral(R"(DELETE FROM "读者类型" WHERE "类型名称" = ?)"), { name }) > 0;
}

LoanRules ReaderTypes::bookRules(const QSqlDatabase &db, const QString &typeName)
{
    return rules(find(db, typeName), true);
}

LoanRules ReaderTypes::periodicalRules(const QSqlDatabase &db, const QString &typeName)
{
    return rules(find(db, typeName), false);
}

} // namespace circulation
