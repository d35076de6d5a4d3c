/*
 * Turns a text of comma-separated column names into a checked list for SQL. match() parses without
 * touching the database, columns() feeds it the real columns of 书籍资料, and isValid() goes on to run
 * a grouped query over the result.
 */
#include "core/KindCondition.h"

#include "core/Db.h"
#include "core/Dialect.h"

namespace KindCondition {

QString defaultText()
{
    return QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]");
}

Match match(const QStringList &bookColumns, const QString &text)
{
    Match m;
    if (text.trimmed().isEmpty()) {
        m.error = QStringLiteral("种类条件为空！");
        return m;
    }
    // split keeps empty parts, so a trailing comma produces an empty name, which matches no column
    // and refuses the whole text.
    for (const QString &chunk : text.split(QLatin1Char(','))) {
        QString name = chunk.trimmed();
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')) && name.size() >= 2)
            name = name.mid(1, name.size() - 2).trimmed();
        QString real;
        for (const QString &c : bookColumns) {
            if (!name.isEmpty() && c.compare(name, Qt::CaseInsensitive) == 0) {
                // The table's spelling is kept because quoted identifiers are case-sensitive in
                // PostgreSQL.
                real = c;
                break;
            }
        }
        if (real.isEmpty()) {
            // Drops the names accepted so far, so a refused Match never carries a partial list.
            m.columns.clear();
            m.error = QStringLiteral("种类条件中的字段【%1】在书籍资料中不存在！").arg(chunk.trimmed());
            return m;
        }
        m.columns.append(real);
    }
    return m;
}

std::optional<QStringList> columns(const QSqlDatabase &db, const QString &text)
{
    const Match m = match(Db::columns(db, QStringLiteral("书籍资料")), text);
    if (!m.ok())
        return std::nullopt;
    return m.columns;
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
    // Only whether the statement runs matters; a count of 0 is still valid. arg() fills both %1
    // places with the same list, so the selected and grouped columns agree.
    return Db::tryExec(
        db,
        QStringLiteral(
            R"(SELECT count(*) FROM (SELECT %1 FROM "书籍资料" WHERE "中图分类" = ? GROUP BY %1) t)")
            .arg(list),
        { QStringLiteral("A") });
}

} // namespace KindCondition
