#include "core/KindCondition.h"

#include "core/Db.h"
#include "core/Dialect.h"

namespace KindCondition {

QString defaultText()
{
    return QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]");
}

std::optional<QStringList> columns(const QSqlDatabase &db, const QString &text)
{
    const QString book = QStringLiteral("书籍资料");
    const QStringList real = Db::columns(db, book);
    QStringList out;
    for (QString item : text.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')) && item.size() >= 2)
            item = item.mid(1, item.size() - 2).trimmed();
        if (item.isEmpty())
            return std::nullopt;
        bool found = false;
        for (const QString &c : real) {
            if (c.compare(item, Qt::CaseInsensitive) == 0) {
                out.append(c);
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString quotedList(const QStringList &cols)
{
    QStringList quoted;
    for (const QString &c : cols)
        quoted.append(Dialect::quote(c));
    return quoted.join(QStringLiteral(", "));
}

bool isValid(const QSqlDatabase &db, const QString &text)
{
    const std::optional<QStringList> cols = columns(db, text);
    if (!cols)
        return false;
    const QString list = quotedList(*cols);
    return Db::tryExec(
        db,
        QStringLiteral(
            "SELECT count(*) FROM (SELECT %1 FROM \"书籍资料\" WHERE \"中图分类\" = ? GROUP BY %1) t")
            .arg(list),
        { QStringLiteral("A") });
}

} // namespace KindCondition
