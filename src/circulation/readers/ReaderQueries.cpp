#include "circulation/readers/ReaderQueries.h"

#include "circulation/readers/Readers.h"
#include "core/Dialect.h"

namespace circulation::ReaderQueries {

namespace {

QString q(const QString &name)
{
    return Dialect::quote(name);
}

QString readerSelect()
{
    QStringList cols;
    for (const QString &c : Readers::listColumns())
        cols << q(c);
    return QStringLiteral("SELECT %1 FROM \"读者资料\"").arg(cols.join(QLatin1String(", ")));
}

const QString kByNumber = QStringLiteral(" ORDER BY \"读者编号\"");

QString prefixed(const char *alias, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << QString::fromLatin1(alias) + QLatin1Char('.') + q(c);
    return out.join(QLatin1String(", "));
}

// Loans or returns of one reader joined with the item and the reader.
ListQuery itemsOfReader(const char *itemTable, const char *listTable, const char *itemIndex,
                        const QStringList &itemColumns, const QStringList &listColumns,
                        const QString &readerNo)
{
    const QString sql
        = QStringLiteral(
              "SELECT %1, %2, r.\"读者编号\", r.\"读者姓名\", r.\"读者类型\", r.\"借阅次数\" "
              "FROM %3 i JOIN %4 l ON i.\"ID\" = l.%5 JOIN \"读者资料\" r ON r.\"读者编号\" = l.\"读者索引\" "
              "WHERE lower(r.\"读者编号\") = lower(?)")
              .arg(prefixed("i", itemColumns), prefixed("l", listColumns), q(QString::fromUtf8(itemTable)),
                   q(QString::fromUtf8(listTable)), q(QString::fromUtf8(itemIndex)));
    return { sql, { readerNo } };
}

const QStringList kBookColumns
    = { QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("当前本数"),
        QStringLiteral("中图分类"), QStringLiteral("书籍价格"), QStringLiteral("作者信息"),
        QStringLiteral("分类名称"), QStringLiteral("出版社名"), QStringLiteral("出版日期"),
        QStringLiteral("书籍页码") };
const QStringList kPeriodicalColumns
    = { QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("中图分类"),
        QStringLiteral("期刊价格"), QStringLiteral("主编信息"), QStringLiteral("分类名称"),
        QStringLiteral("出版社名"), QStringLiteral("期刊刊次"), QStringLiteral("期刊页数") };
const QStringList kLoanColumns
    = { QStringLiteral("借阅日期"), QStringLiteral("应还日期"), QStringLiteral("操作员") };
const QStringList kReturnColumns
    = { QStringLiteral("借阅日期"), QStringLiteral("归还日期"), QStringLiteral("超期天数"),
        QStringLiteral("罚款金额"), QStringLiteral("租金金额"), QStringLiteral("操作员") };

} // namespace

ListQuery all()
{
    return { readerSelect() + kByNumber, {} };
}

ListQuery byType(const QString &typeName)
{
    return { readerSelect() + QStringLiteral(" WHERE \"读者类型\" = ?") + kByNumber, { typeName } };
}

ListQuery quickSearch(QuickField field, const QString &text, bool fuzzy)
{
    QString column;
    switch (field) {
    case QuickField::Number:
        column = QStringLiteral("\"读者编号\"");
        break;
    case QuickField::Pinyin:
        column = QStringLiteral("\"拼音\"");
        break;
    case QuickField::Name:
        column = QStringLiteral("\"读者姓名\"");
        break;
    case QuickField::IdNumber:
        column = QStringLiteral("\"身份证号\"");
        break;
    }
    const Dialect d; // both engines spell these the same way
    if (fuzzy) {
        return { readerSelect() + QStringLiteral(" WHERE ") + d.likeIgnoreCase(column),
                 { QLatin1Char('%') + likeEscape(text) + QLatin1Char('%') } };
    }
    return { readerSelect() + QStringLiteral(" WHERE ") + d.equalsIgnoreCase(column), { text } };
}

ListQuery expired(const QSqlDatabase &db, const QDate &today)
{
    const Dialect d = Dialect::of(db);
    return { readerSelect() + QStringLiteral(" WHERE \"无限制\" = ? AND \"截止日期\" < ?") + kByNumber,
             { QStringLiteral("否"), d.dateValue(today) } };
}

ListQuery marked(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    return { readerSelect() + QStringLiteral(" WHERE \"选中\" = %1").arg(d.boolLiteral(true)) + kByNumber,
             {} };
}

ListQuery matching(const QString &where, const QVariantList &binds)
{
    if (where.trimmed().isEmpty())
        return all();
    return { readerSelect() + QStringLiteral(" WHERE ") + where + kByNumber, binds };
}

QStringList pickerColumns()
{
    return { QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("拼音"),
             QStringLiteral("读者性别"), QStringLiteral("读者类型"), QStringLiteral("单位部门"),
             QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址") };
}

QStringList pickerOperators()
{
    return { QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("模糊匹配") };
}

std::optional<ListQuery> pickerSearch(const QString &column, const QString &op, const QString &value)
{
    const QString v = value.trimmed();
    if (!pickerColumns().contains(column) || !pickerOperators().contains(op) || v.isEmpty())
        return std::nullopt;
    const Dialect d;
    const QString c = q(column);
    QString where;
    QVariant bind = v;
    if (op == QLatin1String("="))
        where = d.equalsIgnoreCase(c);
    else if (op == QLatin1String("<>"))
        where = QStringLiteral("lower(%1) <> lower(?)").arg(c);
    else {
        where = d.likeIgnoreCase(c);
        bind = QLatin1Char('%') + likeEscape(v) + QLatin1Char('%');
    }
    return ListQuery { readerSelect() + QStringLiteral(" WHERE ") + where + kByNumber, { bind } };
}

ListQuery currentBookLoans(const QString &readerNo)
{
    return itemsOfReader("书籍资料", "书籍借阅清单", "书籍索引", kBookColumns, kLoanColumns, readerNo);
}

ListQuery currentPeriodicalLoans(const QString &readerNo)
{
    return itemsOfReader("期刊资料", "期刊借阅清单", "期刊索引", kPeriodicalColumns, kLoanColumns, readerNo);
}

ListQuery bookReturns(const QString &readerNo)
{
    return itemsOfReader("书籍资料", "书籍归还清单", "书籍索引", kBookColumns, kReturnColumns, readerNo);
}

ListQuery periodicalReturns(const QString &readerNo)
{
    return itemsOfReader("期刊资料", "期刊归还清单", "期刊索引", kPeriodicalColumns, kReturnColumns,
                         readerNo);
}

} // namespace circulation::ReaderQueries
