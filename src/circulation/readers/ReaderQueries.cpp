/*
 * Builds SQL text with its bound values for the reader list, the picker and the loan views;
 * nothing is executed here. Reader statements start from readerSelect and add a condition and
 * usually the number order, while the four loan and return statements fill one join template. Text
 * from callers is bound to ? marks, except the where argument of matching, which goes into the SQL
 * as it stands. A Dialect supplies comparisons and the date and boolean forms.
 */
#include "circulation/readers/ReaderQueries.h"

#include "circulation/readers/Readers.h"
#include "core/Dialect.h"

namespace circulation::ReaderQueries {

namespace {

// Selects the list columns, so photo blobs are not loaded with every row.
QString readerSelect()
{
    QStringList cols;
    for (const QString &c : Readers::listColumns())
        cols << Dialect::quote(c);
    return QStringLiteral(R"(SELECT %1 FROM "读者资料")").arg(cols.join(QLatin1String(", ")));
}

// Starts with a space because it is appended straight after the table name or a condition.
const QString kByNumber = QStringLiteral(R"( ORDER BY "读者编号")");

// Loans or returns of one reader: the item (i) joined with its list (l) in
// `from`, and the reader.
ListQuery itemsOfReader(const QString &itemColumns, const QString &listColumns, const QString &from,
                        const QString &readerNo)
{
    // itemColumns must use alias i and listColumns alias l, as from defines them. The inner join
    // on the reader leaves out loans whose reader index equals no reader number.
    const QString sql
        = QStringLiteral(R"(SELECT %1, %2, r."读者编号", r."读者姓名", r."读者类型", r."借阅次数" )"
                         R"(FROM %3 JOIN "读者资料" r ON r."读者编号" = l."读者索引" )"
                         R"(WHERE lower(r."读者编号") = lower(?))")
              .arg(itemColumns, listColumns, from);
    return { sql, { readerNo } };
}

const QString kBookColumns = QStringLiteral(
    R"(i."书籍编号", i."书籍名称", i."当前本数", i."中图分类", i."书籍价格", i."作者信息", i."分类名称", )"
    R"(i."出版社名", i."出版日期", i."书籍页码")");
const QString kPeriodicalColumns = QStringLiteral(
    R"(i."期刊编号", i."期刊名称", i."中图分类", i."期刊价格", i."主编信息", i."分类名称", i."出版社名", )"
    R"(i."期刊刊次", i."期刊页数")");
const QString kLoanColumns = QStringLiteral(R"(l."借阅日期", l."应还日期", l."操作员")");
const QString kReturnColumns
    = QStringLiteral(R"(l."借阅日期", l."归还日期", l."超期天数", l."罚款金额", l."租金金额", l."操作员")");

} // namespace

ListQuery all()
{
    return { readerSelect() + kByNumber, {} };
}

ListQuery byType(const QString &typeName)
{
    return { readerSelect() + QStringLiteral(R"( WHERE "读者类型" = ?)") + kByNumber, { typeName } };
}

// No number order is added here, and the text is used untrimmed, unlike in pickerSearch.
ListQuery quickSearch(QuickField field, const QString &text, bool fuzzy)
{
    QString column;
    switch (field) {
    case QuickField::Number:
        column = QStringLiteral(R"("读者编号")");
        break;
    case QuickField::Pinyin:
        column = QStringLiteral(R"("拼音")");
        break;
    case QuickField::Name:
        column = QStringLiteral(R"("读者姓名")");
        break;
    case QuickField::IdNumber:
        column = QStringLiteral(R"("身份证号")");
        break;
    }
    const Dialect d; // both engines spell these the same way
    if (fuzzy) {
        // The text is escaped before the wildcards go round it, so the added % signs match
        // anything while the one typed in 50% stays literal.
        return { readerSelect() + QStringLiteral(" WHERE ") + d.likeIgnoreCase(column),
                 { QLatin1Char('%') + likeEscape(text) + QLatin1Char('%') } };
    }
    return { readerSelect() + QStringLiteral(" WHERE ") + d.equalsIgnoreCase(column), { text } };
}

ListQuery expired(const QSqlDatabase &db, const QDate &today)
{
    const Dialect d = Dialect::of(db);
    // Strictly before today: a card with 截止日期 of 10 May is left out on 10 May and listed on 11
    // May. Rows with a NULL date never satisfy the comparison.
    return { readerSelect() + QStringLiteral(R"( WHERE "无限制" = ? AND "截止日期" < ?)") + kByNumber,
             { QStringLiteral("否"), d.dateValue(today) } };
}

ListQuery marked(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    return { readerSelect() + QStringLiteral(R"( WHERE "选中" = %1)").arg(d.boolLiteral(true)) + kByNumber,
             {} };
}

ListQuery matching(const QString &where, const QVariantList &binds)
{
    // A blank condition would leave a bare WHERE, so it lists everybody and drops the binds.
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
    // The column is spliced into the SQL as an identifier and cannot be bound, so this check
    // against the fixed list has to come before the statement is built.
    if (!pickerColumns().contains(column) || !pickerOperators().contains(op) || v.isEmpty())
        return std::nullopt;
    const Dialect d;
    const QString c = Dialect::quote(column);
    // With <> a row whose column is NULL is left out, since SQL yields NULL for that comparison.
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
    return itemsOfReader(kBookColumns, kLoanColumns,
                         QStringLiteral(R"("书籍资料" i JOIN "书籍借阅清单" l ON i."ID" = l."书籍索引")"),
                         readerNo);
}

ListQuery currentPeriodicalLoans(const QString &readerNo)
{
    return itemsOfReader(kPeriodicalColumns, kLoanColumns,
                         QStringLiteral(R"("期刊资料" i JOIN "期刊借阅清单" l ON i."ID" = l."期刊索引")"),
                         readerNo);
}

ListQuery bookReturns(const QString &readerNo)
{
    return itemsOfReader(kBookColumns, kReturnColumns,
                         QStringLiteral(R"("书籍资料" i JOIN "书籍归还清单" l ON i."ID" = l."书籍索引")"),
                         readerNo);
}

ListQuery periodicalReturns(const QString &readerNo)
{
    return itemsOfReader(kPeriodicalColumns, kReturnColumns,
                         QStringLiteral(R"("期刊资料" i JOIN "期刊归还清单" l ON i."ID" = l."期刊索引")"),
                         readerNo);
}

} // namespace circulation::ReaderQueries
