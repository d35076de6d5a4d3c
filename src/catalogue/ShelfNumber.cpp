/*
 * Proposes the next shelf number within a class: the number of titles already catalogued under it
 * plus one, so a class with 12 titles gives 13.
 */
#include "catalogue/ShelfNumber.h"

#include "catalogue/KindCondition.h"
#include "core/Db.h"
#include "core/Dialect.h"

namespace catalogue {

QString getSsh(const QSqlDatabase &db, const QString &classCode, const QString &kindCondition)
{
    const KindColumns kind = kindColumns(db, kindCondition);
    if (!kind.ok())
        return QStringLiteral("1");
    const Dialect d = Dialect::of(db);
    try {
        // Grouping makes several copies of one title count once.
        const QVariant titles = Db::scalar(
            db,
            QStringLiteral("SELECT count(*) FROM (SELECT 1 AS one FROM %1 WHERE %2 GROUP BY %3) titles")
                .arg(Dialect::quote(QStringLiteral("书籍资料")),
                     d.equalsIgnoreCase(Dialect::quote(QStringLiteral("中图分类"))), kind.groupBy),
            { classCode });
        return QString::number(titles.toLongLong() + 1);
    } catch (const DbError &) {
        // A failed query proposes 1, as an empty class or an unusable grouping does.
        return QStringLiteral("1");
    }
}

QString getSsh(const QSqlDatabase &db, const QString &classCode)
{
    return getSsh(db, classCode, readKindCondition(db));
}

} // namespace catalogue
