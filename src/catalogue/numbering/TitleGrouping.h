#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The title grouping "种类条件": a comma-separated list of bracketed columns
// of "书籍资料" whose equal values make one title. It comes from a settings
// row that an operator edits, so every name is checked against the table's
// real columns before it is put into SQL.
namespace catalogue {

QString defaultKindCondition();

struct KindColumns
{
    QStringList columns; // the table's own spelling, in list order
    QString groupBy; // the quoted columns joined by ", "
    QString error; // why the text was refused; empty when accepted
    bool ok() const { return error.isEmpty(); }
};

// Checks a grouping text; "[书籍名称], [标准ISBN]" and "书籍名称,标准ISBN"
// are accepted alike. An empty text, an empty chunk or a name that the
// table lacks is refused (error set). Throws DbError when the table's
// columns cannot be read: that is no answer about the text.
KindColumns kindColumns(const QSqlDatabase &db, const QString &kindCondition);
// The same against the columns of "书籍资料" as already read.
KindColumns kindColumns(const QStringList &bookColumns, const QString &kindCondition);

// The grouping of the first "参数设置" row; the default when the column is
// missing (an older database) or the text is empty. Throws DbError when the
// row cannot be read.
QString readKindCondition(const QSqlDatabase &db);

} // namespace catalogue
