#include "catalogue/audiovisual/AudioVisual.h"

#include "catalogue/items/BookRecord.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue::AudioVisual {

namespace {

QString q(const QString &name)
{
    return Dialect::quote(name);
}

QString from()
{
    return QStringLiteral("SELECT * FROM ") + q(table());
}

QString byNumberOrder()
{
    return QStringLiteral(" ORDER BY ") + q(QStringLiteral("编号"));
}

} // namespace

QString table()
{
    return QStringLiteral("音像制品");
}

QVariantMap presets(const QDate &today)
{
    return { { QStringLiteral("入库时间"), today },
             { QStringLiteral("在馆状态"), QStringLiteral("在馆") },
             { QStringLiteral("总数量"), 1 },
             { QStringLiteral("剩余数量"), 1 } };
}

BoundSql all()
{
    return { from() + byNumberOrder(), {} };
}

BoundSql byNumber(const QString &text)
{
    return { from() + QStringLiteral(" WHERE ") + Dialect().equalsIgnoreCase(q(QStringLiteral("编号")))
                 + byNumberOrder(),
             { text } };
}

BoundSql byTitle(const QString &text)
{
    const ListFilter f = quickSearchFilter(q(QStringLiteral("名称")), text, true);
    return { from() + f.where + byNumberOrder(), f.binds };
}

BoundSql marked(const QSqlDatabase &db)
{
    return { from() + QStringLiteral(" WHERE ") + q(QStringLiteral("选中")) + QStringLiteral(" = ")
                 + Dialect::of(db).boolLiteral(true) + byNumberOrder(),
             {} };
}

BoundSql where(const QString &condition, const QVariantList &binds)
{
    return { from() + QStringLiteral(" WHERE (") + condition + QLatin1Char(')') + byNumberOrder(), binds };
}

qint64 store(const QSqlDatabase &db, qint64 id, const QVariantMap &values)
{
    return RowStore::storeRow(db, table(), id, values);
}

void markAll(const QSqlDatabase &db, bool marked)
{
    const Dialect d = Dialect::of(db);
    if (marked)
        Db::exec(db,
                 QStringLiteral("UPDATE %1 SET %2 = %3")
                     .arg(q(table()), q(QStringLiteral("选中")), d.boolLiteral(true)));
    else
        Db::exec(db,
                 QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 = %4")
                     .arg(q(table()), q(QStringLiteral("选中")), d.boolLiteral(false), d.boolLiteral(true)));
}

QVariantMap firstWithNumber(const QSqlDatabase &db, const QString &number)
{
    QSqlQuery query = Db::exec(db,
                               from() + QStringLiteral(" WHERE ") + q(QStringLiteral("编号"))
                                   + QStringLiteral(" = ? ORDER BY ") + q(QStringLiteral("ID"))
                                   + QLatin1Char(' ') + Dialect::limitOffset(1),
                               { number });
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
    QStringList out;
    for (const char *c : { "名称",     "ISBN",     "主演",     "价格",     "分类号", "分类名称", "出版社名",
                           "出版地点", "出版日期", "导演",     "存放位置", "密级",   "商品类型", "所属语种",
                           "配送物品", "区域类型", "印刷版面", "备注信息", "总数量", "剩余数量", "路径" })
        out.append(QString::fromUtf8(c));
    return out;
}

} // namespace catalogue::AudioVisual
