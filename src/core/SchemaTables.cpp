/*
 * Describes the tables as plain data and runs no SQL. Small helpers make columns and indexes, a
 * builder for each table shape combines them, and mainTables() puts the main database's tables in
 * creation order. tables() builds the lists once and hands out references to them, and findTable()
 * searches those lists by name. Column order matters to whoever creates or documents a table, and
 * the names must agree with the rows inserted in SchemaSeed.cpp.
 */
#include "core/Schema.h"
#include "core/SchemaModel.h"

// Every table of the three databases, columns in table order.

namespace Schema {

namespace {

// The column helpers below go through here. Width 0 means no limit and an invalid QVariant means
// no default; primaryKey and nonEmpty stay false until the caller sets them.
Column col(const QString &name, Type type, int width = 0, const QVariant &def = {})
{
    Column c;
    c.name = name;
    c.type = type;
    c.width = width;
    c.defaultValue = def;
    return c;
}

// The type alone marks an automatic key: primaryKey stays false, so code that looks for a table's
// key has to check both.
Column autoKey(const QString &name) { return col(name, Type::AutoKey); }
Column text(const QString &name, int width = 0) { return col(name, Type::Text, width); }
// Takes no width, so a text column with a default is unlimited in length.
Column textDefault(const QString &name, const QString &def) { return col(name, Type::Text, 0, def); }
Column memo(const QString &name) { return col(name, Type::Memo); }
Column integer(const QString &name) { return col(name, Type::Integer); }
Column integerDefault(const QString &name, int def) { return col(name, Type::Integer, 0, def); }
Column number(const QString &name) { return col(name, Type::Number); }
// The default is an int: a fraction passed here would be cut to a whole number before it reaches
// the column.
Column numberDefault(const QString &name, int def) { return col(name, Type::Number, 0, def); }
Column date(const QString &name) { return col(name, Type::Date); }
Column dateTime(const QString &name) { return col(name, Type::DateTime); }
// The default is false, so a row inserted without the flag starts unset.
Column boolean(const QString &name) { return col(name, Type::Boolean, 0, false); }
Column picture(const QString &name) { return col(name, Type::Picture); }

// Turns a finished column into the primary key, as in key(text(...)). It works on a copy and
// clears nonEmpty, so a flag set before the call is lost.
Column key(Column c)
{
    c.primaryKey = true;
    c.nonEmpty = false;
    return c;
}

// Column order counts: an index on (a, b) serves a search on a, or on a and b, but not well one on
// b alone.
Index plain(const QStringList &columns)
{
    Index i;
    i.columns = columns;
    return i;
}

// A title click's order of a text column: its first rows come from the index.
Index pinyin(const QString &column)
{
    Index i;
    i.columns = { column };
    // emptyFirst stays unset, as the pinyin order already includes that rule.
    i.pinyin = true;
    return i;
}

// The database uses such an index only when the query compares lower(column) as well; a comparison
// with the bare column passes it by.
Index lower(const QString &column)
{
    Index i;
    i.columns = {column};
    i.lowerCase = true;
    return i;
}

// Values that differ only in case count as equal, so with ab1 stored, AB1 is refused.
Index uniqueLower(const QString &column)
{
    Index i = lower(column);
    i.unique = true;
    return i;
}

// Two workstations must not store the same item number, but rows without a
// number (a pre-catalogue copy, an import with a blank cell) may coexist.
// The partial index cannot serve lookups, so a plain lower() index goes with it.
QList<Index> itemNumber(const QString &column)
{
    // With T100 stored, t100 is refused, while several rows holding an empty number are accepted
    // because the partial index leaves them out.
    Index u = uniqueLower(column);
    u.nonEmptyOnly = true;
    return {u, lower(column)};
}

// ---- catalogue -------------------------------------------------------------

Table books()
{
    Table t;
    t.name = QStringLiteral("书籍资料");
    // ID is the key, not 书籍编号, so a book can exist before it has a number. A row inserted without
    // the stock columns counts as one copy, present and never lent: 1, 1, 在馆 and 0. 出版日期 and 当前本数
    // are text, so an imported value need not be a valid date or number. writeOff() copies this
    // list, so a column added here also appears in 书籍注销.
    t.columns = {
        text(QStringLiteral("书籍编号")),     text(QStringLiteral("书籍名称")),
        text(QStringLiteral("标准ISBN")),     text(QStringLiteral("作者信息")),
        number(QStringLiteral("书籍价格")),   text(QStringLiteral("中图分类")),
        text(QStringLiteral("当前本数")),     text(QStringLiteral("分类名称")),
        text(QStringLiteral("出版社名")),     text(QStringLiteral("出版地点")),
        text(QStringLiteral("出版日期")),     text(QStringLiteral("书籍页码")),
        integerDefault(QStringLiteral("藏书总量"), 1), integerDefault(QStringLiteral("馆内剩余"), 1),
        text(QStringLiteral("存放位置")),     text(QStringLiteral("书籍开本")),
        text(QStringLiteral("所属语种")),     text(QStringLiteral("配送物品")),
        text(QStringLiteral("书籍版次")),     text(QStringLiteral("所属丛书")),
        text(QStringLiteral("印刷版面")),     date(QStringLiteral("入库时间")),
        memo(QStringLiteral("备注信息")),     textDefault(QStringLiteral("在馆状态"), QStringLiteral("在馆")),
        text(QStringLiteral("书籍流水")),     integerDefault(QStringLiteral("借出次数"), 0),
        memo(QStringLiteral("内容简介")),     text(QStringLiteral("图片")),
        text(QStringLiteral("密级")),         text(QStringLiteral("索书号")),
        text(QStringLiteral("种次号")),       text(QStringLiteral("拼音")),
        boolean(QStringLiteral("选中")),      text(QStringLiteral("馆藏地"), 50),
        autoKey(QStringLiteral("ID")),        picture(QStringLiteral("bookimage")),
        integerDefault(QStringLiteral("收藏次数"), 0), text(QStringLiteral("类型"), 50),
        text(QStringLiteral("年龄"), 50),
    };
    // Two indexes come from itemNumber() and four more are appended below. The plain index on 书籍编号
    // is no duplicate: one on lower(书籍编号) cannot deliver rows in the order of the column itself.
    t.indexes = itemNumber(QStringLiteral("书籍编号"));
    // The browse window's "显示全部" order, the received date of today's
    // figures and of a period's class statistics.
    t.indexes += {plain({QStringLiteral("中图分类")}), lower(QStringLiteral("标准ISBN")),
                  plain({QStringLiteral("书籍编号")}), plain({QStringLiteral("入库时间")})};
    return t;
}

Table periodicals()
{
    Table t;
    t.name = QStringLiteral("期刊资料");
    // The stock columns have the same defaults as in books(), though the total is called 馆藏总量
    // here. The marcqk rows in SchemaSeed.cpp name columns of this list as import targets, and
    // 期刊注销 is derived from it.
    t.columns = {
        autoKey(QStringLiteral("ID")),        text(QStringLiteral("期刊编号")),
        text(QStringLiteral("期刊名称")),     text(QStringLiteral("拼音")),
        text(QStringLiteral("标准ISSN")),     text(QStringLiteral("主编信息")),
        number(QStringLiteral("期刊价格")),   text(QStringLiteral("中图分类")),
        text(QStringLiteral("分类名称")),     text(QStringLiteral("出版社名")),
        text(QStringLiteral("出版地点")),     text(QStringLiteral("期刊刊次")),
        text(QStringLiteral("总刊次数")),     integerDefault(QStringLiteral("馆藏总量"), 1),
        integerDefault(QStringLiteral("馆内剩余"), 1), text(QStringLiteral("期刊刊期")),
        text(QStringLiteral("所属语种")),     text(QStringLiteral("期刊开本")),
        text(QStringLiteral("配送物品")),     text(QStringLiteral("期刊页数")),
        text(QStringLiteral("存放位置")),     date(QStringLiteral("入库时间")),
        memo(QStringLiteral("备注信息")),     text(QStringLiteral("图片")),
        textDefault(QStringLiteral("在馆状态"), QStringLiteral("在馆")),
        integerDefault(QStringLiteral("借出次数"), 0),
        boolean(QStringLiteral("选中")),      text(QStringLiteral("统一刊号")),
        text(QStringLiteral("订购号")),       text(QStringLiteral("地址")),
    };
    // The number identifies one row, so each issue with its own number is a separate row; 期刊名称 and
    // 期刊刊次 together are indexed without being unique.
    t.indexes = itemNumber(QStringLiteral("期刊编号"));
    // The browse window's "显示全部" order.
    t.indexes += {plain({QStringLiteral("中图分类")}), lower(QStringLiteral("标准ISSN")),
                  plain({QStringLiteral("期刊名称"), QStringLiteral("期刊刊次")}), plain({QStringLiteral("期刊编号")})};
    return t;
}

Table audioVisual()
{
    Table t;
    t.name = QStringLiteral("音像制品");
    // Same pattern as books() under other names: 总数量 and 剩余数量 start at 1, 在馆状态 at 在馆 and 借出次数 at
    // 0. No write-off table is derived from this one.
    t.columns = {
        autoKey(QStringLiteral("ID")),        text(QStringLiteral("编号")),
        text(QStringLiteral("名称")),         text(QStringLiteral("ISBN")),
        text(QStringLiteral("主演")),         text(QStringLiteral("导演")),
        number(QStringLiteral("价格")),       text(QStringLiteral("分类号")),
        text(QStringLiteral("分类名称")),     text(QStringLiteral("出版社名")),
        text(QStringLiteral("出版地点")),     text(QStringLiteral("出版日期")),
        text(QStringLiteral("存放位置")),     text(QStringLiteral("密级")),
        text(QStringLiteral("商品类型")),     text(QStringLiteral("所属语种")),
        text(QStringLiteral("区域类型")),     text(QStringLiteral("印刷版面")),
        text(QStringLiteral("配送物品")),     memo(QStringLiteral("备注信息")),
        integerDefault(QStringLiteral("总数量"), 1), integerDefault(QStringLiteral("剩余数量"), 1),
        textDefault(QStringLiteral("在馆状态"), QStringLiteral("在馆")),
        integerDefault(QStringLiteral("借出次数"), 0),
        date(QStringLiteral("入库时间")),     text(QStringLiteral("路径")),
        text(QStringLiteral("图片")),         boolean(QStringLiteral("选中")),
    };
    // Assign first, then append: the other way round, the assignment would drop the 分类号 index.
    t.indexes = itemNumber(QStringLiteral("编号"));
    t.indexes += {plain({QStringLiteral("分类号")})};
    return t;
}

// A tree stored as rows that point to their parent. 父号 defaults to 0, the value the seeded roots
// carry, so a row inserted without a parent becomes a root.
Table classTree(const QString &name)
{
    Table t;
    t.name = name;
    t.columns = {autoKey(QStringLiteral("ID")), integerDefault(QStringLiteral("父号"), 0),
                 text(QStringLiteral("分类号")), text(QStringLiteral("分类名称"))};
    // Opening a branch asks for the rows of one 父号; this index finds them without reading the
    // whole tree.
    t.indexes = {plain({QStringLiteral("父号")})};
    return t;
}

Table contents()
{
    Table t;
    t.name = QStringLiteral("期刊目录");
    t.columns = {autoKey(QStringLiteral("ID"))};
    // The eight columns are alike, so only their names are listed; their order here is their order
    // in the table.
    for (const char *c : {"期刊名称", "期刊刊次", "标题", "关键词", "作者", "备注", "作者2", "作者3"})
        t.columns.append(text(QString::fromUtf8(c), 250));
    // The same pair is indexed in periodicals(), so the articles of one issue are found by title
    // and issue. A search on the title alone can use it too.
    t.indexes = {plain({QStringLiteral("期刊名称"), QStringLiteral("期刊刊次")})};
    return t;
}

Table preCatalogue()
{
    Table t;
    t.name = QStringLiteral("书籍预编");
    // Holds the descriptive part of a book and no stock or loan columns. The names equal those of
    // books(), because one set of marc rows serves both tables.
    t.columns = {
        autoKey(QStringLiteral("ID")),        boolean(QStringLiteral("选中")),
        text(QStringLiteral("书籍编号")),     text(QStringLiteral("标准ISBN")),
        text(QStringLiteral("书籍名称")),     text(QStringLiteral("当前本数")),
        text(QStringLiteral("作者信息")),     text(QStringLiteral("中图分类")),
        text(QStringLiteral("分类名称")),     number(QStringLiteral("书籍价格")),
        text(QStringLiteral("出版社名")),     text(QStringLiteral("出版地点")),
        text(QStringLiteral("出版日期")),     text(QStringLiteral("书籍页码")),
        text(QStringLiteral("书籍开本")),     text(QStringLiteral("所属语种")),
        text(QStringLiteral("配送物品")),     text(QStringLiteral("书籍版次")),
        text(QStringLiteral("所属丛书")),     text(QStringLiteral("印刷版面")),
        memo(QStringLiteral("内容简介")),
    };
    // 书籍编号 has no unique index here, so rows with an empty or repeated number can wait side by
    // side.
    t.indexes = {lower(QStringLiteral("标准ISBN"))};
    return t;
}

// A write-off row is a copy of the catalogue row, so its columns are derived
// from the catalogue table: the two can never drift apart.
Table writeOff(const Table &catalogue, const QString &name, const QString &numberColumn)
{
    Table t;
    t.name = name;
    t.columns = {autoKey(QStringLiteral("ID"))};
    // Each column is copied with its type, width and default, and the catalogue's own description
    // stays unchanged. The 39 columns of books() give 1 + 37 + 4 = 42 here, the 30 of
    // periodicals() give 33.
    for (Column c : catalogue.columns) {
        // ID is skipped because this table numbers its own rows, and a second automatic key of
        // that name would break the CREATE TABLE. 选中 is not carried over.
        if (c.name == QLatin1String("ID") || c.name == QStringLiteral("选中"))
            continue;
        // A key of the catalogue must not be one here, where the new ID is the only key.
        c.primaryKey = false;
        t.columns.append(c);
    }
    // These names must not occur in the catalogue table, or the column would appear twice. 备注 is
    // distinct from the copied 备注信息.
    t.columns += {date(QStringLiteral("注销日期")), text(QStringLiteral("注销原因")), text(QStringLiteral("备注")),
                  text(QStringLiteral("操作员"))};
    // Not unique: a number may be given to a new item after a write-off and then be written off
    // again.
    t.indexes = {lower(numberColumn)};
    return t;
}

Table publishers()
{
    Table t;
    t.name = QStringLiteral("出版社");
    // The text key allows one row per ISBN value and also serves as its lookup index.
    t.columns = {key(text(QStringLiteral("ISBN"))), text(QStringLiteral("出版社名称")), text(QStringLiteral("出版地"))};
    return t;
}

Table clcNames()
{
    Table t;
    t.name = QStringLiteral("ztfl");
    t.columns = {text(QStringLiteral("ztcode")), text(QStringLiteral("ztname"))};
    // Finds a name by its class code; the index is not unique and the table has no key.
    t.indexes = {plain({QStringLiteral("ztcode")})};
    return t;
}

// Table and column share the name, which is what lets seedCatalogue() fill a dictionary knowing
// only that one name.
Table dictionary(const QString &name)
{
    Table t;
    t.name = name;
    Column c = text(name);
    // The dictionaries editor reports a refused row as an empty value.
    c.nonEmpty = true;
    t.columns = {c};
    return t;
}

// ---- readers and circulation -----------------------------------------------

Table readers()
{
    Table t;
    t.name = QStringLiteral("读者资料");
    // The number typed by the user is the key itself, with no automatic ID beside it. A new row
    // starts as 正常, with no deposit and no loans counted.
    t.columns = {
        key(text(QStringLiteral("读者编号"))), text(QStringLiteral("读者姓名")),
        text(QStringLiteral("拼音")),          text(QStringLiteral("读者性别")),
        text(QStringLiteral("读者类型")),      text(QStringLiteral("单位部门")),
        text(QStringLiteral("身份证号"), 50),  date(QStringLiteral("出生日期")),
        date(QStringLiteral("办证日期")),      date(QStringLiteral("截止日期")),
        textDefault(QStringLiteral("无限制"), QStringLiteral("是")),
        textDefault(QStringLiteral("读者状态"), QStringLiteral("正常")),
        numberDefault(QStringLiteral("押金金额"), 0), integerDefault(QStringLiteral("借阅次数"), 0),
        text(QStringLiteral("联系电话")),      text(QStringLiteral("联系地址")),
        text(QStringLiteral("电子邮件")),      memo(QStringLiteral("备注信息")),
        text(QStringLiteral("照片")),          picture(QStringLiteral("Image")),
        boolean(QStringLiteral("选中")),
    };
    // Reader numbers are typed and scanned in either case.
    t.indexes = { uniqueLower(QStringLiteral("读者编号")), plain({ QStringLiteral("身份证号") }),
                  pinyin(QStringLiteral("读者姓名")) };
    // The key alone would accept r1 next to R1, since it compares exact text; the unique index on
    // lower(读者编号) refuses the second one.
    return t;
}

Table readerTypes()
{
    Table t;
    t.name = QStringLiteral("读者类型");
    // Six limits and rates for books are followed by the same six for periodicals. None has a
    // default, so a new type has to supply them, as the seeded 普通读者 does.
    t.columns = {
        key(text(QStringLiteral("类型名称"))),
        integer(QStringLiteral("书籍借出册数")), integer(QStringLiteral("书籍借出天数")),
        integer(QStringLiteral("书籍续借次数")), integer(QStringLiteral("书籍续借天数")),
        number(QStringLiteral("书籍每日租金")),  number(QStringLiteral("书籍超期罚款")),
        integer(QStringLiteral("杂志借出册数")), integer(QStringLiteral("杂志借出天数")),
        integer(QStringLiteral("期刊续借次数")), integer(QStringLiteral("期刊续借天数")),
        number(QStringLiteral("期刊每日租金")),  number(QStringLiteral("期刊超期罚款")),
        text(QStringLiteral("无限制")),
    };
    return t;
}

// One shape for books and periodicals; itemIndex is the name of the integer column that holds the
// item, 书籍索引 or 期刊索引.
Table loans(const QString &name, const QString &itemIndex)
{
    Table t;
    t.name = name;
    // A new loan may be renewed and has not been yet, through the defaults 1 for 允许续借 and 0 for
    // 已经续借.
    t.columns = {autoKey(QStringLiteral("序号")), text(QStringLiteral("读者索引")), integer(itemIndex),
                 date(QStringLiteral("借阅日期")), date(QStringLiteral("应还日期")), text(QStringLiteral("操作员")),
                 integerDefault(QStringLiteral("允许续借"), 1), integerDefault(QStringLiteral("已经续借"), 0)};
    // One index each for the loans of a reader, the loans of an item and the loans by due date,
    // and one for sorting by operator.
    t.indexes = { plain({ QStringLiteral("读者索引") }), plain({ itemIndex }),
                  plain({ QStringLiteral("应还日期") }), pinyin(QStringLiteral("操作员")) };
    return t;
}

// The history that matches loans(), with the same itemIndex names. Days, rent and fine are stored
// as values, so a later change of the rates in 读者类型 leaves past rows as they were.
Table returns(const QString &name, const QString &itemIndex)
{
    Table t;
    t.name = name;
    t.columns = {autoKey(QStringLiteral("序号")),     text(QStringLiteral("读者索引")),
                 integer(itemIndex),                  date(QStringLiteral("借阅日期")),
                 date(QStringLiteral("归还日期")),    integer(QStringLiteral("借出天数")),
                 number(QStringLiteral("租金金额")),  text(QStringLiteral("超期天数")),
                 number(QStringLiteral("罚款金额")),  text(QStringLiteral("操作员"))};
    // The period's returns by item and by reader (the rankings, the return
    // queries by date) read the index alone. A title click on the return
    // date or on the fine reads its first page from an index; the history is
    // only added to, so each index costs a return one entry.
    Index byDate = plain({QStringLiteral("归还日期"), itemIndex, QStringLiteral("读者索引")});
    Index byFine = plain({QStringLiteral("罚款金额")});
    // Set on both at once, and before the list below copies them; a flag changed after that would
    // not reach the table.
    byDate.emptyFirst = byFine.emptyFirst = true;
    // byDate starts with the date, so it cannot serve the history of one reader or one item. The
    // first two indexes do that.
    t.indexes = { plain({ QStringLiteral("读者索引") }), plain({ itemIndex }), byDate, byFine,
                  pinyin(QStringLiteral("操作员")) };
    return t;
}

Table avLoans()
{
    Table t;
    t.name = QStringLiteral("音像借阅清单");
    // Like loans() but without the two renewal columns and without an index on the due date.
    t.columns = {autoKey(QStringLiteral("序号")), text(QStringLiteral("读者索引"), 50),
                 integer(QStringLiteral("音像索引")), date(QStringLiteral("借阅日期")),
                 date(QStringLiteral("应还日期")), text(QStringLiteral("操作员"), 50)};
    t.indexes = { plain({ QStringLiteral("读者索引") }), plain({ QStringLiteral("音像索引") }),
                  pinyin(QStringLiteral("操作员")) };
    return t;
}

Table avReturns()
{
    Table t;
    t.name = QStringLiteral("音像归还清单");
    // Keeps the days lent but, unlike returns(), no rent, overdue days or fine.
    t.columns = {autoKey(QStringLiteral("序号")),      text(QStringLiteral("读者索引"), 50),
                 integer(QStringLiteral("音像索引")),  date(QStringLiteral("借阅日期")),
                 date(QStringLiteral("归还日期")),     integer(QStringLiteral("借出天数")),
                 text(QStringLiteral("操作员"), 50)};
    // The date stands alone here, so a query that also needs the item or reader goes on from the
    // index to the row.
    Index byDate = plain({QStringLiteral("归还日期")});
    byDate.emptyFirst = true; // a title click's order too
    t.indexes = { plain({ QStringLiteral("读者索引") }), plain({ QStringLiteral("音像索引") }), byDate,
                  pinyin(QStringLiteral("操作员")) };
    return t;
}

Table reservations()
{
    Table t;
    t.name = QStringLiteral("读者预定");
    // Name, telephone and title are copied into the row, so a list needs no join; a later change
    // in 读者资料 does not reach them by itself.
    t.columns = {autoKey(QStringLiteral("序号")),     text(QStringLiteral("读者编号")),
                 text(QStringLiteral("读者姓名")),    text(QStringLiteral("联系电话")),
                 text(QStringLiteral("当前本数")),    text(QStringLiteral("书籍名称")),
                 text(QStringLiteral("中图分类")),    integer(QStringLiteral("书籍索引")),
                 date(QStringLiteral("预定日期")),    date(QStringLiteral("终止日期"))};
    // Three ways in: the reservations for one book, those of one reader, and those that end by a
    // given date.
    t.indexes = {plain({QStringLiteral("书籍索引")}), plain({QStringLiteral("读者编号")}),
                 plain({QStringLiteral("终止日期")})};
    return t;
}

Table returnRequests()
{
    Table t;
    t.name = QStringLiteral("申请归还");
    // Holds the reader's and the book's details as text beside the integer 书籍索引, and can be shown
    // without a join.
    t.columns = {autoKey(QStringLiteral("序号")),        text(QStringLiteral("读者编号"), 50),
                 text(QStringLiteral("读者姓名"), 50),   text(QStringLiteral("单位部门"), 50),
                 text(QStringLiteral("联系电话"), 50),   text(QStringLiteral("书籍名称"), 255),
                 text(QStringLiteral("中图分类"), 50),   text(QStringLiteral("书籍编号"), 50),
                 integer(QStringLiteral("书籍索引")),    date(QStringLiteral("申请日期"))};
    t.indexes = {plain({QStringLiteral("读者编号")})};
    return t;
}

Table deposits()
{
    Table t;
    t.name = QStringLiteral("读者充押金");
    // Each payment is a row of its own with an automatic number, so one reader can have many; the
    // index on 读者编号 is therefore not unique.
    t.columns = {autoKey(QStringLiteral("序号")),    text(QStringLiteral("读者编号")),
                 text(QStringLiteral("读者姓名")),   text(QStringLiteral("读者类型")),
                 number(QStringLiteral("充押金额")), date(QStringLiteral("充值日期")),
                 text(QStringLiteral("操作员")),     text(QStringLiteral("备注"))};
    t.indexes = {plain({QStringLiteral("读者编号")})};
    return t;
}

Table lostFines()
{
    Table t;
    t.name = QStringLiteral("丢失罚款");
    // The item is recorded by its title only, so the row stays readable once the catalogue entry
    // is gone, but cannot be joined back to it by ID.
    t.columns = {autoKey(QStringLiteral("序号")),    text(QStringLiteral("读者编号")),
                 text(QStringLiteral("读者姓名")),   text(QStringLiteral("读者性别")),
                 text(QStringLiteral("读者类型")),   number(QStringLiteral("罚款金额")),
                 text(QStringLiteral("书籍名称")),   date(QStringLiteral("罚款日期")),
                 text(QStringLiteral("备注"))};
    t.indexes = {plain({QStringLiteral("读者编号")})};
    return t;
}

Table handOuts()
{
    Table t;
    t.name = QStringLiteral("书籍发放");
    // A copy of the book's details is stored with the reader's, without an integer link to the
    // book. Price, quantity and value are numbers and can be summed.
    t.columns = {
        autoKey(QStringLiteral("ID")),        text(QStringLiteral("书籍编号")),
        text(QStringLiteral("书籍名称")),     text(QStringLiteral("标准ISBN")),
        text(QStringLiteral("作者信息")),     number(QStringLiteral("书籍价格")),
        text(QStringLiteral("中图分类")),     text(QStringLiteral("分类名称")),
        text(QStringLiteral("出版社名")),     text(QStringLiteral("出版地点")),
        text(QStringLiteral("出版日期")),     text(QStringLiteral("书籍页码")),
        text(QStringLiteral("读者编号")),     text(QStringLiteral("读者姓名")),
        text(QStringLiteral("读者类型")),     number(QStringLiteral("发放数量")),
        number(QStringLiteral("价值金额")),   date(QStringLiteral("发放日期")),
        text(QStringLiteral("操作员")),
    };
    t.indexes = {plain({QStringLiteral("读者编号")})};
    return t;
}

// ---- settings, tools, mappings ---------------------------------------------

Table systemInfo()
{
    Table t;
    t.name = QStringLiteral("系统信息");
    t.columns = {text(QStringLiteral("图书馆名称")), integer(QStringLiteral("预约天数"))};
    // Each prefix is joined to four endings, so 期刊 gives 期刊编号宽度, 期刊前置字符, 期刊后置字符 and 期刊编号值. With
    // the first two columns this makes 14. seedSettings() builds the same names, so a change has
    // to be made in both places.
    for (const char *prefix : {"", "期刊", "读者"}) {
        const QString p = QString::fromUtf8(prefix);
        t.columns += {integer(p + QStringLiteral("编号宽度")), text(p + QStringLiteral("前置字符")),
                      text(p + QStringLiteral("后置字符")), integer(p + QStringLiteral("编号值"))};
    }
    return t;
}

Table parameters()
{
    Table t;
    t.name = QStringLiteral("参数设置");
    // Has no key, because the values are settings of the whole library: seedSettings() inserts a
    // single row, and code that reads them has no column to pick a row by.
    t.columns = {integer(QStringLiteral("有效期")),   number(QStringLiteral("书籍罚款")),
                 number(QStringLiteral("期刊罚款")),  integer(QStringLiteral("分页记录")),
                 text(QStringLiteral("显示超期")),    text(QStringLiteral("种类条件")),
                 integer(QStringLiteral("一对一")),   integer(QStringLiteral("还书"))};
    return t;
}

Table operators()
{
    Table t;
    t.name = QStringLiteral("管理员");
    Column name = text(QStringLiteral("用户名"));
    // The unique index below stops a second operator of the same name, but would still let one
    // empty name in; this flag closes that gap.
    name.nonEmpty = true;
    t.columns = {name, text(QStringLiteral("密码"))};
    // The rights are separate flags that default to false, so an operator added with only a name
    // and password has none of them.
    for (const char *right : {"系统设置", "系统管理", "基本操作", "系统查询", "统计分析", "报表打印"})
        t.columns.append(boolean(QString::fromUtf8(right)));
    // The operator list is in the order operators were added; a row's
    // physical place moves on PostgreSQL at every update (a rehash at log-in).
    t.columns.append(autoKey(QStringLiteral("ID")));
    // Compares the exact text, unlike the reader numbers: names that differ only in case are two
    // operators.
    Index unique = plain({QStringLiteral("用户名")});
    unique.unique = true;
    t.indexes = {unique};
    return t;
}

Table savedConditions()
{
    Table t;
    t.name = QStringLiteral("查询条件");
    Column table = text(QStringLiteral("表名称"));
    // Both columns of the pair are non-empty, and this also matters for the constraint below: in
    // SQL, NULLs do not equal each other, so rows with a NULL would slip past UNIQUE.
    table.nonEmpty = true;
    Column name = text(QStringLiteral("条件名称"));
    name.nonEmpty = true;
    t.columns = {table, name, memo(QStringLiteral("条件内容"))};
    // Only the pair is unique. The same condition name can be saved once for each table, and a
    // second row with the same table and name is refused.
    t.uniqueTogether = {QStringLiteral("表名称"), QStringLiteral("条件名称")};
    return t;
}

Table classStatistics()
{
    Table t;
    t.name = QStringLiteral("书籍分类统计");
    // A class name followed by six numeric figures, with no key and no index.
    t.columns = {text(QStringLiteral("书籍类型"))};
    for (const char *c : {"种类", "总数量", "总价格", "借出数量", "在馆数量", "比例"})
        t.columns.append(number(QString::fromUtf8(c)));
    return t;
}

Table barcodeLabels()
{
    Table t;
    t.name = QStringLiteral("barcode");
    // Without a key or a number column, the rows have no defined order unless a query sorts them
    // by one of these texts.
    t.columns = {text(QStringLiteral("条形码")), text(QStringLiteral("上方标题")), text(QStringLiteral("下方描述"))};
    return t;
}

Table marcMapping(const QString &name, const QString &captionColumn)
{
    Table t;
    t.name = name;
    // seedMapping() fills these seven columns by name. 序号 and 导入标识 are both integers but not
    // interchangeable: the seeded rows count from 1 in the first and from 0 in the second.
    t.columns = {integer(QStringLiteral("序号")),    text(captionColumn),
                 integer(QStringLiteral("列宽")),    integer(QStringLiteral("导入标识")),
                 text(QStringLiteral("marc字段")),   text(QStringLiteral("标识")),
                 text(QStringLiteral("导入数据库字段"))};
    return t;
}

// ---- web catalogue ---------------------------------------------------------

Table webList(const QString &name)
{
    Table t;
    t.name = name;
    // One row per reader and book, used for both 我的收藏 and 我的借书车. The index collects the entries of
    // one reader.
    t.columns = {autoKey(QStringLiteral("序号")), text(QStringLiteral("读者编号"), 50),
                 integer(QStringLiteral("书籍索引"))};
    t.indexes = {plain({QStringLiteral("读者编号")})};
    return t;
}

Table webComments()
{
    Table t;
    t.name = QStringLiteral("我的评论");
    // 时间 keeps the time of day, which the date columns of the loan tables do not. 被顶次数 starts at
    // 0, and there is no index besides the key, so picking the comments on one item reads the
    // table.
    t.columns = {autoKey(QStringLiteral("序号")),   text(QStringLiteral("读者编号"), 50),
                 integer(QStringLiteral("索引号")), dateTime(QStringLiteral("时间")),
                 integerDefault(QStringLiteral("被顶次数"), 0), text(QStringLiteral("标题"), 200),
                 memo(QStringLiteral("内容")),      text(QStringLiteral("评论对象"), 50)};
    return t;
}

// The name serves for the table and its text column alike, so renaming a page renames both;
// seedWeb() depends on this for 联系我们.
Table webPage(const QString &name)
{
    Table t;
    t.name = name;
    t.columns = {autoKey(QStringLiteral("ID")), memo(name), integerDefault(QStringLiteral("阅读次数"), 0)};
    return t;
}

Table webArticles(const QString &name)
{
    Table t;
    t.name = name;
    // Carries both a plain date and a date with time. The read counter starts at 0, so an insert
    // can leave it out.
    t.columns = {autoKey(QStringLiteral("ID")),   text(QStringLiteral("标题"), 50),
                 text(QStringLiteral("标题2"), 50), date(QStringLiteral("日期")),
                 dateTime(QStringLiteral("时间")), integerDefault(QStringLiteral("阅读次数"), 0),
                 memo(QStringLiteral("内容"))};
    return t;
}

Table webUsers()
{
    Table t;
    t.name = QStringLiteral("userlogin");
    // seedWeb() supplies only username and userpass for the first row; ID comes from the database.
    t.columns = {autoKey(QStringLiteral("ID")), text(QStringLiteral("username"), 50),
                 text(QStringLiteral("userpass"), 50)};
    return t;
}

Table noticeBoard()
{
    Table t;
    t.name = QStringLiteral("公告栏");
    // Close to webArticles(), but with a title of up to 200 characters and one timestamp, 发布时间, in
    // place of two.
    t.columns = {autoKey(QStringLiteral("ID")),      text(QStringLiteral("标题"), 200),
                 memo(QStringLiteral("内容")),       dateTime(QStringLiteral("发布时间")),
                 integerDefault(QStringLiteral("阅读次数"), 0)};
    return t;
}

// ---- remote catalogues -----------------------------------------------------

Table bookInfo()
{
    Table t;
    t.name = QStringLiteral("bookinfo");
    // These names are plain ASCII, so fromLatin1() is enough. Their mixed case means SQL has to
    // quote them on PostgreSQL, which folds unquoted names to lower case.
    for (const char *c : {"IsbnNo", "ISBN", "Title", "OtherTitle", "Fjtitle", "Fctitle", "Author", "PubPlace",
                          "Publisher", "Pubdate", "Price", "Page", "BindingMode", "ClassCode", "Size",
                          "SeriesName"})
        t.columns.append(text(QString::fromLatin1(c)));
    t.columns += {memo(QStringLiteral("Abstract")), text(QStringLiteral("Keywords")),
                  text(QStringLiteral("Language")), autoKey(QStringLiteral("id"))};
    // The index is on IsbnNo and not on the ISBN column next to it, so only lookups by IsbnNo are
    // fast.
    t.indexes = {lower(QStringLiteral("IsbnNo"))};
    return t;
}

Table notFound()
{
    Table t;
    t.name = QStringLiteral("NotFind");
    // GetTime is text, not a DateTime column, so sorting it compares characters and follows time
    // only if the stored format does.
    t.columns = {text(QStringLiteral("ISBN")), text(QStringLiteral("GetTime"))};
    return t;
}

Table masterBooks()
{
    Table t;
    t.name = QStringLiteral("masterdb");
    // All columns are text apart from the memo Abstract, the price included, and there is no
    // automatic key.
    for (const char *c : {"BarCode", "TitleFirst", "Title", "ISBN", "Author", "Publisher", "PubPlace", "Pubdate"})
        t.columns.append(text(QString::fromLatin1(c)));
    t.columns += {memo(QStringLiteral("Abstract")), text(QStringLiteral("Page")), text(QStringLiteral("ClassCode")),
                  text(QStringLiteral("Keywords")), text(QStringLiteral("Price"))};
    // A book can be looked up by either number, in any case; neither index is unique, so several
    // rows may share one.
    t.indexes = {lower(QStringLiteral("BarCode")), lower(QStringLiteral("ISBN"))};
    return t;
}

Table masterPeriodicals()
{
    Table t;
    t.name = QStringLiteral("masterdbqk");
    // Apart from ISSN, which is 标准ISSN there, the column names are those of periodicals(), so a
    // value found here goes into the column of the same name.
    t.columns = {text(QStringLiteral("ISSN")), text(QStringLiteral("拼音")), text(QStringLiteral("期刊名称")),
                 text(QStringLiteral("统一刊号")), text(QStringLiteral("主编信息")),
                 // Copied into the periodical's numeric price.
                 number(QStringLiteral("期刊价格"))};
    for (const char *c : {"中图分类", "分类名称", "出版社名", "出版地点", "期刊刊期", "所属语种", "期刊开本",
                          "订购号", "地址"})
        t.columns.append(text(QString::fromUtf8(c)));
    t.indexes = {lower(QStringLiteral("ISSN"))};
    return t;
}

QList<Table> mainTables()
{
    // Kept in variables because each is used twice: as a table of its own and as the pattern for
    // its write-off table.
    const Table bookTable = books();
    const Table periodicalTable = periodicals();
    QList<Table> all = {
        bookTable,
        periodicalTable,
        audioVisual(),
        classTree(QStringLiteral("图书类型")),
        classTree(QStringLiteral("音像制品类型")),
        contents(),
        preCatalogue(),
        writeOff(bookTable, QStringLiteral("书籍注销"), QStringLiteral("书籍编号")),
        writeOff(periodicalTable, QStringLiteral("期刊注销"), QStringLiteral("期刊编号")),
        publishers(),
        clcNames(),
    };
    // Adding a name to dictionaryTables() is enough to get its table. The nine dictionaries stand
    // between the 11 catalogue tables above and the 32 below, 52 in all.
    for (const QString &d : dictionaryTables())
        all.append(dictionary(d));
    all += {
        readers(),
        readerTypes(),
        loans(QStringLiteral("书籍借阅清单"), QStringLiteral("书籍索引")),
        loans(QStringLiteral("期刊借阅清单"), QStringLiteral("期刊索引")),
        returns(QStringLiteral("书籍归还清单"), QStringLiteral("书籍索引")),
        returns(QStringLiteral("期刊归还清单"), QStringLiteral("期刊索引")),
        avLoans(),
        avReturns(),
        reservations(),
        returnRequests(),
        deposits(),
        lostFines(),
        handOuts(),
        systemInfo(),
        parameters(),
        operators(),
        savedConditions(),
        classStatistics(),
        barcodeLabels(),
        marcMapping(QStringLiteral("marc"), QStringLiteral("图书字段")),
        marcMapping(QStringLiteral("marcqk"), QStringLiteral("期刊字段")),
        webList(QStringLiteral("我的收藏")),
        webList(QStringLiteral("我的借书车")),
        webComments(),
        webPage(QStringLiteral("关于我们")),
        webPage(QStringLiteral("加入我们")),
        webPage(QStringLiteral("联系我们")),
        webPage(QStringLiteral("选书指南")),
        webArticles(QStringLiteral("阅读讲堂")),
        webArticles(QStringLiteral("常见问题")),
        webUsers(),
        noticeBoard(),
    };
    return all;
}

} // namespace

const QList<Table> &tables(Database which)
{
    // The first call builds all three lists, whichever database is asked for. Initialisation of
    // local statics is thread-safe in C++, and the lists are const afterwards, so the references
    // stay valid until the program ends.
    static const QList<Table> mainDb = mainTables();
    static const QList<Table> catalogueServer = {bookInfo(), notFound()};
    static const QList<Table> secondCatalogue = {masterBooks(), masterPeriodicals()};
    // There is no default label, so a compiler can warn when a new Database value is not handled.
    // Main leaves the switch and reaches the return below, which gives the function a result on
    // every path.
    switch (which) {
    case Database::CatalogueServer:
        return catalogueServer;
    case Database::SecondCatalogue:
        return secondCatalogue;
    case Database::Main:
        break;
    }
    return mainDb;
}

// Compares names exactly, case included, and returns nullptr for an unknown one. The pointer leads
// into the static list of tables(): the caller must not delete it.
const Table *findTable(Database which, const QString &name)
{
    // The loop variable has to be a reference. With a copy, the address returned would point to an
    // object that is gone when the function returns.
    for (const Table &t : tables(which)) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

} // namespace Schema
