#pragma once

#include "reports/statistics/Amounts.h"
#include "reports/statistics/Period.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The class statistics: the books of each top-level class of [图书类型].
namespace reports {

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

// One row per top-level class, written into [书籍分类统计] in place of its
// rows, in one transaction; throws DbError (nothing changed). An invalid
// title grouping throws as well.
QList<ClassRow> classStatistics(const QSqlDatabase &db, int oneToOne, const QString &kindCondition,
                                const std::optional<RankingPeriod> &period);

} // namespace reports
