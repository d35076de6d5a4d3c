#include "catalogue/numbering/TitleGrouping.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/KindCondition.h"

namespace catalogue {

QString defaultKindCondition()
{
    return KindCondition::defaultText();
}

KindColumns kindColumns(const QSqlDatabase &db, const QString &kindCondition)
{
    if (kindCondition.trimmed().isEmpty())
        return kindColumns(QStringList(), kindCondition);
    return kindColumns(Db::columns(db, QStringLiteral("书籍资料")), kindCondition);
}

KindColumns kindColumns(const QStringList &bookColumns, const QString &kindCondition)
{
    const KindCondition::Match m = KindCondition::match(bookColumns, kindCondition);
    return { m.columns, KindCondition::quotedList(m.columns), m.error };
}

QString readKindCondition(const QSqlDatabase &db)
{
    const QString settings = QStringLiteral("参数设置");
    // Only a database older than the column goes without it; a table that
    // is not there is read anyway, and fails with the database's words.
    if (Db::tableExists(db, settings) && !Db::column(db, settings, QStringLiteral("种类条件")))
        return defaultKindCondition();
    const QString sql = QStringLiteral(R"(SELECT "种类条件" FROM "参数设置")") + Dialect::limitOffset(1);
    const QString text = Db::scalar(db, sql).toString().trimmed();
    return text.isEmpty() ? defaultKindCondition() : text;
}

} // namespace catalogue
