/*
 * Computes the figure of one box for a given day. statementOf picks the SQL, dayBinds limits it to
 * that day, and todayValue turns the single result row into display text and, for returns, a fine
 * sum.
 */
#include "reports/statistics/TodayFigures.h"

#include "core/Db.h"
#include "reports/statistics/Period.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

// Each box's statement, over [today, tomorrow): counts and stock sums are
// named 数量, the returns' fine sums 罚款.
QString statementOf(TodayBox box)
{
    switch (box) {
    case TodayBox::Books:
        // Adds up copies, not titles: three titles with 2, 1 and 5 copies entered today show 8.
        return uR"(SELECT sum("藏书总量") AS "数量" FROM "书籍资料" WHERE "入库时间" >= ? AND "入库时间" < ?)"_s;
    case TodayBox::Periodicals:
        return uR"(SELECT sum("馆藏总量") AS "数量" FROM "期刊资料" WHERE "入库时间" >= ? AND "入库时间" < ?)"_s;
    case TodayBox::Readers:
        return uR"(SELECT count(*) AS "数量" FROM "读者资料" WHERE "办证日期" >= ? AND "办证日期" < ?)"_s;
    case TodayBox::BookLoans:
        return uR"(SELECT count(*) AS "数量" FROM "书籍借阅清单" WHERE "借阅日期" >= ? AND "借阅日期" < ?)"_s;
    case TodayBox::BookReturns:
        return uR"(SELECT count(*) AS "数量", sum("罚款金额") AS "罚款" FROM "书籍归还清单"
                   WHERE "归还日期" >= ? AND "归还日期" < ?)"_s;
    case TodayBox::PeriodicalLoans:
        return uR"(SELECT count(*) AS "数量" FROM "期刊借阅清单" WHERE "借阅日期" >= ? AND "借阅日期" < ?)"_s;
    case TodayBox::PeriodicalReturns:
        return uR"(SELECT count(*) AS "数量", sum("罚款金额") AS "罚款" FROM "期刊归还清单"
                   WHERE "归还日期" >= ? AND "归还日期" < ?)"_s;
    case TodayBox::LostFines:
        return uR"(SELECT sum("罚款金额") AS "数量" FROM "丢失罚款" WHERE "罚款日期" >= ? AND "罚款日期" < ?)"_s;
    }
    return {};
}

QString countText(const QVariant &v)
{
    // A sum over no rows is NULL and shows as 0, as does a value that is no whole number.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok && !v.isNull() ? QString::number(n) : u"0"_s;
}

} // namespace

TodayValue todayValue(const QSqlDatabase &db, TodayBox box, const QDate &today)
{
    // The day is passed as both ends; dayBinds moves the second to tomorrow.
    QSqlQuery r = Db::exec(db, statementOf(box), dayBinds(db, today, today));
    TodayValue v;
    if (!r.next())
        return v;
    // This 数量 is an amount of money, so it is formatted as one; NULL keeps the default "0".
    if (box == TodayBox::LostFines) {
        if (!r.value(0).isNull())
            v.text = Money::fromVariant(r.value(0)).toString();
    } else {
        v.text = countText(r.value(0));
    }
    // Only these two statements select a second column.
    if (box == TodayBox::BookReturns || box == TodayBox::PeriodicalReturns)
        v.fines = Money::fromVariant(r.value(1));
    return v;
}

} // namespace reports
