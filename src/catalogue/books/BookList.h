#pragma once

#include "catalogue/items/PagedList.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The queries of the book list: its column lists, totals, quick-search
// columns and the loans of the current book. No widgets.
namespace catalogue {

const QString &bookTable(); // "书籍资料"

// The light mode's fixed column list (no picture), in the list's order.
QStringList lightBookColumns();
// The select list of a mode: "*" in the full mode, the light columns quoted
// (those the table has) otherwise.
QString bookSelectList(const QSqlDatabase &db, bool fullMode);

// The totals line of a filter.
struct BookTotals
{
    qint64 rows = 0; // 总行数 (TotalRows)
    QVariant copies; // 馆藏总量: sum(藏书总量)
    QVariant lent; // 借出数量
    QVariant remaining; // 剩余数量
    QVariant price; // 图书总价: sum(书籍价格*藏书总量)
    QVariant kinds; // 书籍种类: groups by the title grouping
    QString kindError; // why the title grouping could not be counted
};

// Full mode: every figure; light mode: the row count only. Lent and
// remaining follow 一对一: copies by 在馆状态 when 1, the counts otherwise.
// A grouping that names a column the table lacks leaves kinds empty with
// kindError set; other failures throw DbError.
BookTotals bookTotals(const QSqlDatabase &db, const ListFilter &filter, bool fullMode, int oneToOne,
                      const QString &kindCondition);

// The quick-search column of the four radio buttons (0: 书籍编号, 1: 拼音,
// 2: 书籍名称, 3: 标准ISBN).
QString quickSearchColumn(int radio);

// Whether deleting a book asks first that it is lent: by 在馆状态 when
// 一对一 is 1, by the counts (馆内剩余 differs from 藏书总量) otherwise.
bool bookIsLent(int oneToOne, const QVariant &status, const QVariant &remaining, const QVariant &total);

// The open loans and the returned loans of one book with their readers.
BoundSql openLoansOf(qint64 bookId);
BoundSql returnedLoansOf(qint64 bookId);

// "￥ 1,234.50"; a NULL total shows as "￥ 0.00".
QString priceTotalText(const QVariant &price);

} // namespace catalogue
