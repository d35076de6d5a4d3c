/*
 * Turns the operator's comma-separated grouping text into column names that can go into SQL. A
 * text, read from the settings or taken from the default, goes through kindColumns, which looks
 * each chunk up among the real columns of the book table. The result holds either the matched
 * columns with their quoted GROUP BY list, or an error text and no columns.
 */
#include "catalogue/numbering/KindCondition.h"

#include "core/Db.h"
#include "core/Dialect.h"

namespace catalogue {

namespace {
const QString kBooks = QStringLiteral("书籍资料");
}

QString defaultKindCondition()
{
    return QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]");
}

KindColumns kindColumns(const QSqlDatabase &db, const QString &kindCondition)
{
    KindColumns result;
    if (kindCondition.trimmed().isEmpty()) {
        result.error = QStringLiteral("种类条件为空！");
        return result;
    }
    QStringList available;
    try {
        available = Db::columns(db, kBooks);
    } catch (const DbError &e) {
        result.error = e.message();
        return result;
    }
    QStringList quoted;
    for (const QString &chunk : kindCondition.split(QLatin1Char(','))) {
        QString name = chunk.trimmed();
        // Brackets are optional and spaces inside them are dropped: "[ 作者信息 ]" and "作者信息" both
        // look up 作者信息, while "[]" leaves an empty name, which matches nothing.
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')) && name.size() >= 2)
            name = name.mid(1, name.size() - 2).trimmed();
        QString real;
        for (const QString &c : available) {
            if (!name.isEmpty() && c.compare(name, Qt::CaseInsensitive) == 0) {
                real = c;
                break;
            }
        }
        // One unmatched chunk refuses the whole text, even the empty one after a trailing comma.
        // Columns matched so far are cleared and groupBy is still unset, so no partial grouping
        // gets out.
        if (real.isEmpty()) {
            result.columns.clear();
            result.error = QStringLiteral("种类条件中的字段【%1】在书籍资料中不存在！").arg(chunk.trimmed());
            return result;
        }
        result.columns.append(real);
        // Quotes the table's own spelling, not the operator's text.
        quoted.append(Dialect::quote(real));
    }
    result.groupBy = quoted.join(QStringLiteral(", "));
    return result;
}

QString readKindCondition(const QSqlDatabase &db)
{
    QString text;
    // The shelf number it serves never fails: an unreadable row gives the default.
    try {
        if (!Db::column(db, QStringLiteral("参数设置"), QStringLiteral("种类条件")))
            return defaultKindCondition();
        text = Db::scalar(db,
                          QStringLiteral("SELECT %1 FROM %2%3")
                              .arg(Dialect::quote(QStringLiteral("种类条件")),
                                   Dialect::quote(QStringLiteral("参数设置")), Dialect::limitOffset(1)))
                   .toString()
                   .trimmed();
    } catch (const DbError &) {
        return defaultKindCondition();
    }
    return text.isEmpty() ? defaultKindCondition() : text;
}

} // namespace catalogue
