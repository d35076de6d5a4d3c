#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The title grouping (`种类条件`): a comma-separated list of [书籍资料]
// columns whose value groups count as one title, each name optionally in
// square brackets.
namespace KindCondition {

QString defaultText(); // "[书籍名称],[标准ISBN],[作者信息],[出版社名]"

struct Match
{
    QStringList columns; // the table's own spelling, in the text's order
    QString error; // why the text was refused; empty when accepted
    bool ok() const { return error.isEmpty(); }
};
// The text against the columns of [书籍资料] as already read;
// "[书籍名称], [标准ISBN]" and "书籍名称,标准ISBN" alike. An empty text, an
// empty item or a name the table lacks is refused.
Match match(const QStringList &bookColumns, const QString &text);
// The table's own spelling of each named column, in the text's order;
// nothing when an item is empty or is not a column of [书籍资料]. Both
// throw DbError when the table's columns cannot be read.
std::optional<QStringList> columns(const QSqlDatabase &db, const QString &text);
// The columns, and a grouped count over them that the database runs.
bool isValid(const QSqlDatabase &db, const QString &text);
// `"书籍名称", "标准ISBN"` for GROUP BY and SELECT lists.
QString quotedList(const QStringList &columns);

} // namespace KindCondition
