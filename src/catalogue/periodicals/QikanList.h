#pragma once

#include "catalogue/items/PagedList.h"
#include "core/ItemLoans.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The queries and writes of the periodical list, its dialog and the tables
// of contents. No widgets.
namespace catalogue {

const QString &qikanTable(); // "期刊资料"
const QString &contentsTable(); // "期刊目录"

// The totals line of a filter.
struct QikanTotals
{
    qint64 rows = 0; // 总行数 (TotalRows)
    QVariant copies; // 馆藏总量: sum(馆藏总量)
    QVariant lent; // 借出数量
    QVariant remaining; // 剩余数量
    QVariant price; // 期刊总价: sum(期刊价格*馆藏总量)
};

// Lent and remaining follow 一对一: copies by 在馆状态 when 1, the counts
// otherwise. A failing lent/remaining query leaves those empty; a failing
// row count throws DbError.
QikanTotals qikanTotals(const QSqlDatabase &db, const ListFilter &filter, int oneToOne);

// The quick-search column of the three radio buttons (0: 期刊编号, 1: 拼音,
// 2: 期刊名称).
QString qikanSearchColumn(int radio);

// Whether deleting a periodical asks first that it is lent: by 在馆状态
// when 一对一 is 1, by the counts (馆内剩余 differs from 馆藏总量) otherwise.
bool qikanIsLent(int oneToOne, const QVariant &status, const QVariant &remaining, const QVariant &total);

// The open loans and the returns of one periodical, with their readers.
BoundSql qikanLoansOf(qint64 id);
BoundSql qikanReturnsOf(qint64 id);

// The presets of a new periodical: 入库时间 today, 在馆状态 "在馆", counts 1.
QVariantMap newQikanPresets(const QDate &today);

// The columns "复制上本信息" remembers and a further add takes over.
QStringList rememberedQikanColumns();
// The columns the copy from an existing periodical takes, in order.
QStringList existingQikanCopyColumns();

// A new periodical and the advance of its number counter, in one
// transaction; returns its ID.
qint64 storeNewQikan(const QSqlDatabase &db, const QVariantMap &values);
void storeEditedQikan(const QSqlDatabase &db, qint64 id, const QVariantMap &changes);

// The ID of the first periodical with this number (Latin letters without
// regard to case), 0 when none.
qint64 qikanIdOfNumber(const QSqlDatabase &db, const QString &number);

// Deletes the periodicals (no write-off copy) with their open loans ended
// (ItemLoans), in one transaction; a row that is gone already rolls it back.
void deleteQikans(const QSqlDatabase &db, const QList<qint64> &ids, const ItemLoans::Removal &removal);
QList<qint64> markedQikanIds(const QSqlDatabase &db);
void markAllQikans(const QSqlDatabase &db);
void unmarkAllQikans(const QSqlDatabase &db);
// Sets 拼音 from the trimmed title of every titled row, by 期刊编号, in one
// transaction; total(n) once read, progress(i) per row. Returns rows changed.
int fillQikanInitials(const QSqlDatabase &db, const std::function<void(int)> &total = {},
                      const std::function<void(int)> &progress = {});

// The contents: the order of the whole list (期刊名称, 期刊刊次) and the
// rows of one issue.
QString contentsOrder();
ListFilter contentsOfIssue(const QVariant &title, const QVariant &issue);
// The key of the contents' quick search (0 标题, 1 关键词, 2 作者, 3 期刊刊次).
QString contentsSearchColumn(int radio);

} // namespace catalogue
