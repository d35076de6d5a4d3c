/*
 * Builds the column lists of the item pickers. Three of them go through columns(), which takes
 * field names, the fields to sum and the one to count; the fourth pairs each field with its own
 * caption and has no footers.
 */
#include "catalogue/pickers/PickerColumns.h"

namespace catalogue {

namespace {
using F = GridColumn::Footer;

// Columns by name; "当前本数" is captioned "卷册号" in the pickers.
GridColumns columns(std::initializer_list<const char *> names, std::initializer_list<const char *> sums,
                    const char *count)
{
    // Columns come out in the order of names. A sum or count field that is missing from names is
    // passed over silently, so spellings have to agree. For example, "书籍价格" in selBookColumns()
    // keeps its name as caption, is 90 wide and gets a sum.
    GridColumns out;
    for (const char *n : names) {
        const QString field = QString::fromUtf8(n);
        GridColumn c = GridColumn::of(
            field, field == QStringLiteral("当前本数") ? QStringLiteral("卷册号") : field, 90);
        if (field == QString::fromUtf8(count))
            c.withFooter(F::Count);
        for (const char *s : sums) {
            if (field == QString::fromUtf8(s))
                c.withFooter(F::Sum);
        }
        out.append(c);
    }
    return out;
}
} // namespace

GridColumns selBookColumns()
{
    return columns({ "书籍编号", "书籍名称", "当前本数", "标准ISBN", "中图分类", "分类名称", "种次号",
                     "索书号",   "书籍价格", "作者信息", "密级",     "藏书总量", "馆内剩余", "出版社名",
                     "出版地点", "出版日期", "书籍页码", "存放位置", "书籍开本", "所属语种", "配送物品",
                     "书籍版次", "所属丛书", "印刷版面", "入库时间" },
                   { "书籍价格", "藏书总量", "馆内剩余" }, "书籍编号");
}

// A hidden status column comes first and carries the total label, followed by the same 25 fields
// as selBookColumns() with price and secrecy level placed differently.
GridColumns selBookLdColumns()
{
    GridColumns out {
        GridColumn::of(QStringLiteral("在馆状态")).withFooter(F::Text, QStringLiteral("合计")).hidden()
    };
    out += columns({ "书籍编号", "书籍名称", "当前本数", "标准ISBN", "中图分类", "分类名称", "种次号",
                     "索书号",   "作者信息", "书籍价格", "藏书总量", "密级",     "馆内剩余", "出版社名",
                     "出版地点", "出版日期", "书籍页码", "存放位置", "书籍开本", "所属语种", "配送物品",
                     "书籍版次", "所属丛书", "印刷版面", "入库时间" },
                   { "书籍价格", "藏书总量", "馆内剩余" }, "书籍编号");
    return out;
}

// The periodical number is counted; price, copies, remaining and times lent are summed.
GridColumns selQikanLdColumns()
{
    return columns({ "期刊编号", "期刊名称", "标准ISSN", "主编信息", "期刊价格", "中图分类",
                     "分类名称", "馆藏总量", "馆内剩余", "期刊刊次", "出版社名", "出版地点",
                     "所属语种", "配送物品", "存放位置", "期刊开本", "期刊刊期", "总刊次数",
                     "期刊页数", "借出次数", "入库时间", "备注信息" },
                   { "期刊价格", "馆藏总量", "馆内剩余", "借出次数" }, "期刊编号");
}

GridColumns selBookYcColumns()
{
    // The left name has to match the field of the rows shown; the right one is only the caption.
    const QList<std::pair<const char *, const char *>> fields {
        { "IsbnNo", "ISBN" },      { "Title", "书籍名称" },      { "Fctitle", "卷册号" },
        { "ClassCode", "分类号" }, { "Keywords", "分类名称" },   { "Price", "价格" },
        { "Author", "作者" },      { "Publisher", "出版社名" },  { "PubPlace", "出版地点" },
        { "Pubdate", "出版日期" }, { "Page", "页码" },           { "Size", "开本" },
        { "Language", "语种" },    { "SeriesName", "所属丛书" }, { "BindingMode", "印刷版面" }
    };
    GridColumns out;
    for (const auto &[field, title] : fields)
        out.append(GridColumn::of(QString::fromUtf8(field), QString::fromUtf8(title), 90));
    return out;
}

} // namespace catalogue
