#include "catalogue/numbering/TitleGrouping.h"

#include "core/Db.h"
#include "core/Dialect.h"

namespace catalogue {

QString defaultKindCondition()
{
    return QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]");
}

KindColumns kindColumns(const QSqlDatabase &db, const QString &kindCondition)
{
    if (kindCondition.trimmed().isEmpty())
        return kindColumns(QStringList(), kindCondition);
    return kindColumns(Db::columns(db, QStringLiteral("书籍资料")), kindCondition);
}

KindColumns kindColumns(const QStringList &bookColumns, const QString &kindCondition)
{
    KindColumns result;
    if (kindCondition.trimmed().isEmpty()) {
        result.error = QStringLiteral("种类条件为空！");
        return result;
    }
    QStringList quoted;
    for (const QString &chunk : kindCondition.split(QLatin1Char(','))) {
        QString name = chunk.trimmed();
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')) && name.size() >= 2)
            name = name.mid(1, name.size() - 2).trimmed();
        QString real;
        for (const QString &c : bookColumns) {
            if (!name.isEmpty() && c.compare(name, Qt::CaseInsensitive) == 0) {
                real = c;
                break;
            }
        }
        if (real.isEmpty()) {
            result.columns.clear();
            result.error = QStringLiteral("种类条件中的字段【%1】在书籍资料中不存在！").arg(chunk.trimmed());
            return result;
        }
        result.columns.append(real);
        quoted.append(Dialect::quote(real));
    }
    result.groupBy = quoted.join(QStringLiteral(", "));
    return result;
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
