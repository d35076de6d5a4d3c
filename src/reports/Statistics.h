#pragma once

#include "catalogue/items/PagedList.h"
#include "circulation/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The figures of today's data, the rent and fine totals, the lending
// rankings, the grouped statistics and the class statistics. No widgets;
// every value is bound, every identifier checked against fixed lists.
namespace reports {

using circulation::Money;

// An amount with a fixed number of decimals, halves rounded away from zero:
// "0.0" and "0.00" of the windows.
QString fixedText(Money amount, int decimals);

// ---- today's figures ------------------------------------------------------

enum class TodayBox {
    Books,
    Periodicals,
    Readers,
    BookLoans,
    BookReturns,
    PeriodicalLoans,
    PeriodicalReturns,
    LostFines
};

struct TodayValue
{
    QString text = QStringLiteral("0"); // what the box shows
    Money fines; // the returns' fine sum (BookReturns, PeriodicalReturns)
};

// One box of today's figures; throws DbError when its query fails.
TodayValue todayValue(const QSqlDatabase &db, TodayBox box, const QDate &today);

// ---- rent and fine totals -------------------------------------------------

struct FineTotals
{
    Money bookFines, periodicalFines, bookRents, periodicalRents, lostFines;

    Money fineTotal() const { return bookFines + periodicalFines; }
    Money rentTotal() const { return bookRents + periodicalRents; }
    Money grandTotal() const { return fineTotal() + rentTotal() + lostFines; }
};

// Sums over the returns and lost-item fines dated from `from` to `to`, both
// included; throws DbError.
FineTotals fineTotals(const QSqlDatabase &db, const QDate &from, const QDate &to);

// ---- lending rankings -----------------------------------------------------

enum class RankingKind { Books, Periodicals, Readers, ReaderTypes, Departments };

// N of "统计前": a positive whole number, nothing otherwise.
std::optional<int> topN(const QString &text);

struct RankingPeriod
{
    QDate from, to; // both included
};

// The ranking query (at most n rows, the count first and descending); all
// time without a period, else the returns of the period. The book ranking
// on SQLite reads the catalogue to make it; throws DbError when that fails.
catalogue::BoundSql rankingQuery(const QSqlDatabase &db, RankingKind kind, int n,
                                 const std::optional<RankingPeriod> &period);
// The count column ("借出次数" or "借阅次数") and the chart's label column.
QString rankingCountColumn(RankingKind kind);
QString rankingLabelColumn(RankingKind kind);

// ---- grouped statistics ---------------------------------------------------

enum class GroupedKind { Books, Periodicals, Readers, AudioVisual };

// The grouping columns, in the radio buttons' order.
QStringList groupColumns(GroupedKind kind);
// The result columns after 统计名; the red and the green one.
QStringList groupResultColumns(GroupedKind kind);
QString groupRedColumn(GroupedKind kind);
QString groupGreenColumn(GroupedKind kind);
// The grouped query, or nothing when the column is not one of the kind's
// grouping columns. Empty sums are 0.
std::optional<QString> groupedQuery(GroupedKind kind, const QString &column);

// ---- class statistics -----------------------------------------------------

struct ClassRow
{
    QString bookType; // 书籍类型: code + "-" + name
    qint64 kinds = 0; // 种类
    qint64 inLibrary = 0; // 在馆数量
    qint64 lent = 0; // 借出数量
    Money value; // 总价格
    double share = 0; // 比例, two decimals

    qint64 total() const { return inLibrary + lent; } // 总数量
};

// One row per top-level class of [图书类型], written into [书籍分类统计] in
// place of its rows, in one transaction; throws DbError (nothing changed).
// An invalid title grouping throws as well.
QList<ClassRow> classStatistics(const QSqlDatabase &db, int oneToOne, const QString &kindCondition,
                                const std::optional<RankingPeriod> &period);

} // namespace reports
