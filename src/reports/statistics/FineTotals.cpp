/*
 * Sums fines and rents over a span of whole days. One pair of bounds from dayBinds serves three
 * statements: book returns, periodical returns and lost-item fines. The sums are gathered in one
 * FineTotals, whose own methods add them up.
 */
#include "reports/statistics/FineTotals.h"

#include "core/Db.h"
#include "reports/statistics/Period.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace reports {

FineTotals fineTotals(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    FineTotals t;
    // For 1 to 31 March the bounds are 1 March and 1 April, the second exclusive.
    const QVariantList binds = dayBinds(db, from, to);
    QSqlQuery books
        = Db::exec(db, uR"(SELECT sum("罚款金额") AS "罚款", sum("租金金额") AS "租金" FROM "书籍归还清单"
                                   WHERE "归还日期" >= ? AND "归还日期" < ?)"_s,
                   binds);
    // An aggregate without GROUP BY yields one row even when nothing matches; its sums are then
    // NULL.
    if (books.next()) {
        t.bookFines = Money::fromVariant(books.value(0));
        t.bookRents = Money::fromVariant(books.value(1));
    }
    QSqlQuery periodicals
        = Db::exec(db, uR"(SELECT sum("罚款金额") AS "罚款", sum("租金金额") AS "租金" FROM "期刊归还清单"
                                         WHERE "归还日期" >= ? AND "归还日期" < ?)"_s,
                   binds);
    if (periodicals.next()) {
        t.periodicalFines = Money::fromVariant(periodicals.value(0));
        t.periodicalRents = Money::fromVariant(periodicals.value(1));
    }
    t.lostFines = Money::fromVariant(Db::scalar(
        db, uR"(SELECT sum("罚款金额") AS "罚款" FROM "丢失罚款" WHERE "罚款日期" >= ? AND "罚款日期" < ?)"_s,
        binds));
    return t;
}

} // namespace reports
