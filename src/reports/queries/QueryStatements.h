#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Dialect;
struct CompiledCondition;

// The statements of the browse windows and the loan and return queries.
// Column names come from the fixed profiles below; every value is bound.
namespace reports {

struct Query
{
    QString sql;
    QVariantList binds;
};

// One browse window's table: what its quick search, its show-all order and
// the views of the main window look at.
struct BrowseProfile
{
    QString table;
    QStringList columns; // the select list: the grid's fields
    QStringList searchColumns; // radio buttons 1, 2 and 3
    QString numberColumn; // the show-all order
    QString addedColumn; // the day a row came in (入库时间, 办证日期)

    static const BrowseProfile &books();
    static const BrowseProfile &periodicals();
    static const BrowseProfile &readers();
};

namespace BrowseQueries {

// Every row by number.
Query all(const BrowseProfile &p);
// Rows meeting a condition of the caller's own (SQL with its values); no order.
Query where(const BrowseProfile &p, const QString &condition, const QVariantList &binds);
// The quick search on radio button `radio` (0..2): the text as typed,
// contained (fuzzy) or equal, Latin letters without regard to case;
// wildcards in the text are taken literally.
Query quick(const BrowseProfile &p, int radio, const QString &text, bool fuzzy);
// A condition builder's result, in parentheses; no order.
Query matching(const BrowseProfile &p, const CompiledCondition &condition);
// Rows that came in on `day`, by number (the main window's 今日 views).
Query addedOn(const BrowseProfile &p, const QDate &day, const Dialect &dialect);
// Readers whose card has an expiry ("否") before today, by number.
Query expiredReaders(const QDate &today, const Dialect &dialect);

} // namespace BrowseQueries

// One loan or return query: the item table, the list table and the link.
struct LoanProfile
{
    QString itemTable; // 书籍资料
    QString listTable; // 书籍借阅清单
    QString itemIndex; // 书籍索引
    QString itemNumber; // 书籍编号
    QStringList itemColumns; // select list, in grid order
    QStringList listColumns;
    bool returns = false;

    // The list's own day column: 借阅日期 for loans, 归还日期 for returns.
    QString dayColumn() const;

    static const LoanProfile &bookLoans();
    static const LoanProfile &bookReturns();
    static const LoanProfile &periodicalLoans();
    static const LoanProfile &periodicalReturns();
    static const LoanProfile &audioVisualLoans();
    static const LoanProfile &audioVisualReturns();
};

namespace LoanQueries {

// The base join with its select list: each output column named once, by
// its own name, whichever of the three tables it comes from.
QString select(const LoanProfile &p);
// The base join by reader number.
Query all(const LoanProfile &p);
// The base join restricted by a condition of the caller's own, in
// parentheses, so nothing in it can loosen the join; no order unless given.
Query where(const LoanProfile &p, const QString &condition, const QVariantList &binds,
            const QString &order = QString());
Query byItemNumber(const LoanProfile &p, const QString &number);
Query byReaderNumber(const LoanProfile &p, const QString &number);
Query matching(const LoanProfile &p, const CompiledCondition &condition);
// Loans due before today, by reader number.
Query overdue(const LoanProfile &p, const QDate &today, const Dialect &dialect);
// Loans or returns of one day, by reader number (the 今日 views).
Query onDay(const LoanProfile &p, const QDate &day, const Dialect &dialect);

} // namespace LoanQueries

} // namespace reports
