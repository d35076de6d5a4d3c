/*
 * Builds the queries for the audio-visual table and reads and writes its rows. Both searches
 * narrow the base query from list(). The list window opens these queries; the item dialog saves
 * through store and reads a saved row back with firstWithNumber when the next entry is to start as
 * a copy.
 */
#include "catalogue/audiovisual/AudioVisual.h"

#include "catalogue/items/ItemRecord.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/ItemKinds.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue::AudioVisual {

QString table()
{
    return ItemKinds::audioVisual().items;
}

QVariantMap presets(const QDate &today)
{
    return { { QStringLiteral("入库时间"), today },
             { QStringLiteral("在馆状态"), QStringLiteral("在馆") },
             { QStringLiteral("总数量"), 1 },
             { QStringLiteral("剩余数量"), 1 } };
}

ListQueries list()
{
    const ItemKinds::Kind &k = ItemKinds::audioVisual();
    return { k.items, k.number, k.number };
}

BoundSql byNumber(const QString &text)
{
    return list().filtered(
        { QStringLiteral(" WHERE ") + Dialect().equalsIgnoreCase(QStringLiteral(R"("编号")")), { text } });
}

BoundSql byTitle(const QString &text)
{
    return list().filtered(quickSearchFilter(QStringLiteral(R"("名称")"), text, true));
}

qint64 store(const QSqlDatabase &db, qint64 id, const QVariantMap &values)
{
    return RowStore::storeRow(db, table(), id, values);
}

QVariantMap firstWithNumber(const QSqlDatabase &db, const QString &number)
{
    // If several rows share the number, the lowest ID wins. The match is a plain =, unlike the
    // case-insensitive one in byNumber.
    QSqlQuery query = Db::exec(
        db, QStringLiteral(R"(SELECT * FROM "音像制品" WHERE "编号" = ? ORDER BY "ID" LIMIT 1)"), { number });
    QVariantMap row;
    if (query.next()) {
        const QSqlRecord r = query.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), r.value(i));
    }
    return row;
}

QStringList copyColumns()
{
    // 编号 and 图片 are left out, so a copy needs its own number and starts without a picture; the
    // dialog sets 入库时间 and 在馆状态 itself.
    QStringList out;
    for (const char *c : { "名称",     "ISBN",     "主演",     "价格",     "分类号", "分类名称", "出版社名",
                           "出版地点", "出版日期", "导演",     "存放位置", "密级",   "商品类型", "所属语种",
                           "配送物品", "区域类型", "印刷版面", "备注信息", "总数量", "剩余数量", "路径" })
        out.append(QString::fromUtf8(c));
    return out;
}

} // namespace catalogue::AudioVisual
