/*
 * Builds the SQL text and bind values for the browse and loan queries. Profiles describe a table
 * or a joined list as data, and the functions in BrowseQueries and LoanQueries turn a profile plus
 * a search into a Query. User input travels as bind values, while table and column names come from
 * the profiles and are quoted into the text. The profiles are function-local statics, built at
 * first use and handed out by reference, so windows can hold on to them.
 */
#include "reports/queries/QueryStatements.h"

#include "core/Dialect.h"
#include "core/ItemKinds.h"
#include "core/find/Condition.h"

namespace reports {

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromUtf8(n);
    return out;
}

QString selectOf(const BrowseProfile &p)
{
    QStringList cols;
    for (const QString &c : p.columns)
        cols << Dialect::quote(c);
    return QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1String(", ")), Dialect::quote(p.table));
}

// Starts with a space so that it can be appended directly to a finished SELECT or WHERE.
QString byNumber(const BrowseProfile &p)
{
    return QStringLiteral(" ORDER BY ") + Dialect::quote(p.numberColumn);
}

// Gives "table"."column", needed in the joined loan queries where two tables may have a column of
// the same name.
QString qualified(const QString &table, const QString &column)
{
    return Dialect::quote(table) + QLatin1Char('.') + Dialect::quote(column);
}

// By reader number: the list's own reader column holds the same value as
// the reader's row it is joined to, and its index gives the first rows of a
// whole list at once, where the readers' number is indexed only without
// regard to case.
QString byReader(const LoanProfile &p)
{
    return QStringLiteral(R"( ORDER BY %1."读者索引")").arg(Dialect::quote(p.listTable));
}

} // namespace

// The searchColumns stand in the order of the window's radio buttons: number, pinyin, name. 拼音 is
// searched but is not among the selected columns. The last value is the date column that addedOn
// compares.
const BrowseProfile &BrowseProfile::books()
{
    static const BrowseProfile p {
        QStringLiteral("书籍资料"),
        names({ "在馆状态", "书籍编号", "书籍名称", "当前本数", "标准ISBN", "作者信息",
                "中图分类", "分类名称", "种次号",   "索书号",   "书籍价格", "藏书总量",
                "馆内剩余", "出版社名", "出版地点", "出版日期", "书籍页码", "密级",
                "馆藏地",   "存放位置", "书籍开本", "所属语种", "配送物品", "书籍版次",
                "所属丛书", "印刷版面", "借出次数", "入库时间", "备注信息", "内容简介" }),
        names({ "书籍编号", "拼音", "书籍名称" }),
        QStringLiteral("书籍编号"),
        QStringLiteral("入库时间"),
    };
    return p;
}

const BrowseProfile &BrowseProfile::periodicals()
{
    static const BrowseProfile p {
        QStringLiteral("期刊资料"),
        names({ "在馆状态", "期刊编号", "期刊名称", "标准ISSN", "主编信息", "期刊价格",
                "中图分类", "分类名称", "馆藏总量", "馆内剩余", "期刊刊次", "出版社名",
                "出版地点", "所属语种", "配送物品", "存放位置", "期刊开本", "期刊刊期",
                "总刊次数", "期刊页数", "借出次数", "入库时间" }),
        names({ "期刊编号", "拼音", "期刊名称" }),
        QStringLiteral("期刊编号"),
        QStringLiteral("入库时间"),
    };
    return p;
}

// For readers the date of "adding" is the day the card was issued, 办证日期, so the same addedOn
// serves them.
const BrowseProfile &BrowseProfile::readers()
{
    static const BrowseProfile p {
        QStringLiteral("读者资料"),
        names({ "读者状态", "读者编号", "读者姓名", "读者性别", "读者类型", "单位部门", "押金金额",
                "出生日期", "办证日期", "截止日期", "联系电话", "电子邮件", "联系地址", "借阅次数",
                "无限制" }),
        names({ "读者编号", "拼音", "读者姓名" }),
        QStringLiteral("读者编号"),
        QStringLiteral("办证日期"),
    };
    return p;
}

namespace BrowseQueries {

Query all(const BrowseProfile &p)
{
    return { selectOf(p) + byNumber(p), {} };
}

// Adds no parentheses and no ORDER BY. A caller that needs an order appends byNumber afterwards,
// as addedOn does; otherwise the row order is left to the database.
Query where(const BrowseProfile &p, const QString &condition, const QVariantList &binds)
{
    return { selectOf(p) + QStringLiteral(" WHERE ") + condition, binds };
}

Query quick(const BrowseProfile &p, int radio, const QString &text, bool fuzzy)
{
    // qBound keeps the index within the three search columns: -1 becomes 0 and 5 becomes 2.
    const QString column = Dialect::quote(p.searchColumns.value(qBound(0, radio, 2)));
    const Dialect d; // both engines spell these the same way
    // The text is escaped before the wildcards go round it, so just the outer two percent signs
    // act as wildcards: 12 is bound as %12% and finds 3125.
    if (fuzzy)
        return where(p, d.likeIgnoreCase(column), { QLatin1Char('%') + likeEscape(text) + QLatin1Char('%') });
    return where(p, d.equalsIgnoreCase(column), { text });
}

Query matching(const BrowseProfile &p, const CompiledCondition &condition)
{
    // Uses wrapped() because where puts no parentheses round a condition, unlike its namesake in
    // LoanQueries.
    return where(p, condition.wrapped(), condition.binds);
}

Query addedOn(const BrowseProfile &p, const QDate &day, const Dialect &dialect)
{
    Query r = where(p, Dialect::quote(p.addedColumn) + QStringLiteral(" = ?"), { dialect.dateValue(day) });
    r.sql += byNumber(p);
    return r;
}

Query expiredReaders(const QDate &today, const Dialect &dialect)
{
    const BrowseProfile &p = BrowseProfile::readers();
    // The binds follow the order of the question marks: first 否, then the day. Readers marked as
    // unlimited are left out whatever their end date, and the strict comparison leaves out a card
    // that ends today.
    Query r = where(p, QStringLiteral(R"("无限制" = ? AND "截止日期" < ?)"),
                    { QStringLiteral("否"), dialect.dateValue(today) });
    r.sql += byNumber(p);
    return r;
}

} // namespace BrowseQueries

// The day a list row is about: its return for a returns profile, otherwise its lending.
QString LoanProfile::dayColumn() const
{
    return returns ? QStringLiteral("归还日期") : QStringLiteral("借阅日期");
}

namespace {

// Takes table and key names from ItemKinds so that they are defined in one place. itemIndex is the
// column of the list that holds the item's ID, used for the join in select; itemNumber is the
// number the user searches by.
LoanProfile loanProfile(bool periodical, bool returns)
{
    const ItemKinds::Kind &k = periodical ? ItemKinds::periodicals() : ItemKinds::books();
    LoanProfile p;
    p.returns = returns;
    p.itemTable = k.items;
    p.listTable = returns ? k.returns : k.loans;
    p.itemIndex = k.itemKey;
    p.itemNumber = k.number;
    if (periodical) {
        p.itemColumns = names({ "期刊编号", "期刊名称", "中图分类", "期刊价格", "主编信息", "分类名称",
                                "出版社名", "期刊刊次", "期刊页数" });
    } else {
        p.itemColumns = names({ "书籍编号", "书籍名称", "当前本数", "中图分类", "书籍价格", "作者信息",
                                "分类名称", "出版社名", "出版日期", "书籍页码" });
    }
    // A return list has the actual return day and the charges where a loan list has the due day.
    // The grid columns of the loan windows depend on these names.
    p.listColumns = returns
        ? names({ "借阅日期", "归还日期", "借出天数", "租金金额", "超期天数", "罚款金额", "操作员" })
        : names({ "借阅日期", "应还日期", "操作员" });
    return p;
}

} // namespace

const LoanProfile &LoanProfile::bookLoans()
{
    static const LoanProfile p = loanProfile(false, false);
    return p;
}

const LoanProfile &LoanProfile::bookReturns()
{
    static const LoanProfile p = loanProfile(false, true);
    return p;
}

const LoanProfile &LoanProfile::periodicalLoans()
{
    static const LoanProfile p = loanProfile(true, false);
    return p;
}

const LoanProfile &LoanProfile::periodicalReturns()
{
    static const LoanProfile p = loanProfile(true, true);
    return p;
}

const LoanProfile &LoanProfile::audioVisualLoans()
{
    // The lambda is called on the spot, so the profile is filled in once, at first use, and is
    // const from then on.
    static const LoanProfile p = [] {
        const ItemKinds::Kind &k = ItemKinds::audioVisual();
        LoanProfile l;
        l.itemTable = k.items;
        l.listTable = k.loans;
        l.itemIndex = k.itemKey;
        l.itemNumber = k.number;
        l.itemColumns = names({ "编号", "名称", "分类名称", "价格", "商品类型", "出版社名" });
        l.listColumns = names({ "借阅日期", "应还日期", "操作员" });
        return l;
    }();
    return p;
}

const LoanProfile &LoanProfile::audioVisualReturns()
{
    static const LoanProfile p = [] {
        // Works on a copy, so the loan profile stays as it is. Item table, key and columns are
        // carried over; the list table, its columns and the returns flag are what changes.
        LoanProfile l = audioVisualLoans();
        l.listTable = ItemKinds::audioVisual().returns;
        l.listColumns = names({ "借阅日期", "归还日期", "借出天数", "操作员" });
        l.returns = true;
        return l;
    }();
    return p;
}

namespace LoanQueries {

// Joins list, item and reader into one row. Both joins are inner, so a list row whose item or
// reader no longer exists does not appear.
QString select(const LoanProfile &p)
{
    QStringList cols;
    // Each column is selected as "table"."column" AS "column", so the result carries the plain
    // names by which the grid looks up its fields.
    auto add = [&cols](const QString &table, const QStringList &columns) {
        for (const QString &c : columns)
            cols << qualified(table, c) + QStringLiteral(" AS ") + Dialect::quote(c);
    };
    add(p.itemTable, p.itemColumns);
    add(p.listTable, p.listColumns);
    // Tables keep their own names (no aliases): the condition builders name
    // a field that two tables share as "table"."field".
    return QStringLiteral(
               R"(SELECT "读者资料"."读者编号" AS "读者编号", "读者资料"."读者姓名" AS "读者姓名", )"
               R"("读者资料"."读者类型" AS "读者类型", %1 )"
               R"(FROM %2 JOIN %3 ON %2."ID" = %3.%4 )"
               R"(JOIN "读者资料" ON "读者资料"."读者编号" = %3."读者索引")")
        .arg(cols.join(QLatin1String(", ")), Dialect::quote(p.itemTable), Dialect::quote(p.listTable),
             Dialect::quote(p.itemIndex));
}

Query all(const LoanProfile &p)
{
    return { select(p) + byReader(p), {} };
}

// The parentheses keep a condition with OR together as one unit. order is appended as it stands
// and must begin with a space, as byReader's text does.
Query where(const LoanProfile &p, const QString &condition, const QVariantList &binds, const QString &order)
{
    return { select(p) + QStringLiteral(" WHERE (") + condition + QLatin1Char(')') + order, binds };
}

// Compares the whole number on the item table, not on the list, because the list refers to its
// item by ID.
Query byItemNumber(const LoanProfile &p, const QString &number)
{
    return where(p, Dialect().equalsIgnoreCase(qualified(p.itemTable, p.itemNumber)), { number });
}

Query byReaderNumber(const LoanProfile &p, const QString &number)
{
    return where(p, Dialect().equalsIgnoreCase(QStringLiteral(R"("读者资料"."读者编号")")), { number });
}

Query matching(const LoanProfile &p, const CompiledCondition &condition)
{
    // Passes the bare sql, as where adds the parentheses.
    return where(p, condition.sql, condition.binds);
}

// For loan profiles, whose list has the due day. An item due today is not overdue; one due
// yesterday is.
Query overdue(const LoanProfile &p, const QDate &today, const Dialect &dialect)
{
    return where(p, QStringLiteral(R"(%1."应还日期" < ?)").arg(Dialect::quote(p.listTable)),
                 { dialect.dateValue(today) }, byReader(p));
}

// Day and column belong to the list table, so the column is qualified to keep it apart from the
// item and reader columns.
Query onDay(const LoanProfile &p, const QDate &day, const Dialect &dialect)
{
    return where(p, qualified(p.listTable, p.dayColumn()) + QStringLiteral(" = ?"),
                 { dialect.dateValue(day) }, byReader(p));
}

} // namespace LoanQueries

} // namespace reports
