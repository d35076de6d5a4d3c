/*
 * Fills the freshly created tables of the main database and leaves the other two databases empty.
 * seed() runs the four groups in turn, and each hands table, column and row lists to insert(),
 * which does the writing. Table and column names are repeated here as literals, so they must stay
 * equal to those in SchemaTables.cpp. The tables have to exist first, and nothing checks for rows
 * already present.
 */
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Schema.h"

// The rows a new database starts with.

namespace Schema {

namespace {

// Builds one parameterised statement and runs it once per row. Each row must hold its values in
// the order of columns and in the same number, since the placeholders are positional.
void insert(const QSqlDatabase &db, const QString &table, const QStringList &columns,
            const QList<QVariantList> &rows)
{
    QStringList cols;
    QStringList marks;
    for (const QString &c : columns) {
        cols << Dialect::quote(c);
        marks << QStringLiteral("?");
    }
    // Names are quoted and joined into the text, values are only bound: two columns give INSERT
    // INTO t (a, b) VALUES (?, ?), with the names in quotes.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Dialect::quote(table), cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    for (const QVariantList &row : rows)
        Db::exec(db, sql, row);
}

// The Chinese literals are UTF-8 bytes; fromLatin1() would turn each byte into a character of its
// own and the names would match no table.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

void seedSettings(const QSqlDatabase &db)
{
    QStringList cols = {QStringLiteral("图书馆名称"), QStringLiteral("预约天数")};
    QVariantList row = {QStringLiteral("图书馆"), 7};
    // These must be the prefixes systemInfo() loops over. Each adds four columns and four values,
    // so three of them bring both lists from 2 to 14 entries, in step with each other.
    for (const char *prefix : {"", "期刊", "读者"}) {
        const QString p = u(prefix);
        cols << p + QStringLiteral("编号宽度") << p + QStringLiteral("前置字符") << p + QStringLiteral("后置字符")
             << p + QStringLiteral("编号值");
        row << 6 << QString(QLatin1String("")) << QString(QLatin1String("")) << 1;
    }
    insert(db, QStringLiteral("系统信息"), cols, {row});

    // One row for the whole library. The fines are bound as decimal text, so 0.1 reaches the
    // database exactly and not as a rounded binary fraction.
    insert(db, QStringLiteral("参数设置"),
           {QStringLiteral("有效期"), QStringLiteral("书籍罚款"), QStringLiteral("期刊罚款"), QStringLiteral("分页记录"),
            QStringLiteral("显示超期"), QStringLiteral("种类条件"), QStringLiteral("一对一"), QStringLiteral("还书")},
           {{3, QStringLiteral("0.1"), QStringLiteral("0.1"), 100, QStringLiteral("否"),
             QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]"), 1, 1}});

    // One reader type so that the first reader can be registered at once.
    insert(db, QStringLiteral("读者类型"),
           {QStringLiteral("类型名称"), QStringLiteral("书籍借出册数"), QStringLiteral("书籍借出天数"),
            QStringLiteral("书籍续借次数"), QStringLiteral("书籍续借天数"), QStringLiteral("书籍每日租金"),
            QStringLiteral("书籍超期罚款"), QStringLiteral("杂志借出册数"), QStringLiteral("杂志借出天数"),
            QStringLiteral("期刊续借次数"), QStringLiteral("期刊续借天数"), QStringLiteral("期刊每日租金"),
            QStringLiteral("期刊超期罚款"), QStringLiteral("无限制")},
           {{QStringLiteral("普通读者"), 5, 30, 1, 30, QStringLiteral("0"), QStringLiteral("0.1"), 5, 15, 1, 15,
             QStringLiteral("0"), QStringLiteral("0.1"), QStringLiteral("否")}});
}

// The 22 main classes of the Chinese Library Classification: the names the
// book dialog falls back on and the roots of the book-type tree.
const QList<QPair<const char *, const char *>> &clcClasses()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<QPair<const char *, const char *>> classes = {
        {"A", "马克思主义、列宁主义、毛泽东思想、邓小平理论"},
        {"B", "哲学、宗教"},
        {"C", "社会科学总论"},
        {"D", "政治、法律"},
        {"E", "军事"},
        {"F", "经济"},
        {"G", "文化、科学、教育、体育"},
        {"H", "语言、文字"},
        {"I", "文学"},
        {"J", "艺术"},
        {"K", "历史、地理"},
        {"N", "自然科学总论"},
        {"O", "数理科学和化学"},
        {"P", "天文学、地球科学"},
        {"Q", "生物科学"},
        {"R", "医药、卫生"},
        {"S", "农业科学"},
        {"T", "工业技术"},
        {"U", "交通运输"},
        {"V", "航空、航天"},
        {"X", "环境科学、安全科学"},
        {"Z", "综合性图书"},
    };
    return classes;
}

void seedCatalogue(const QSqlDatabase &db)
{
    QList<QVariantList> names;
    QList<QVariantList> roots;
    for (const auto &c : clcClasses()) {
        names.append({u(c.first), u(c.second)});
        roots.append({0, u(c.first), u(c.second)});
    }
    insert(db, QStringLiteral("ztfl"), {QStringLiteral("ztcode"), QStringLiteral("ztname")}, names);
    insert(db, QStringLiteral("图书类型"), {QStringLiteral("父号"), QStringLiteral("分类号"), QStringLiteral("分类名称")},
           roots);

    // Eight of the nine names in dictionaryTables() have starting values; 单位部门 begins empty.
    const QList<QPair<const char *, QList<const char *>>> dictionaries = {
        {"馆藏地", {"总馆"}},
        {"存放位置", {"书库", "阅览室"}},
        {"所属语种", {"中文", "英文", "日文", "俄文", "法文", "德文"}},
        {"书籍开本", {"16开", "32开", "大32开", "64开"}},
        {"印刷版面", {"平装", "精装"}},
        {"区域类型", {"大陆", "港台", "欧美", "日韩"}},
        {"商品类型", {"光盘", "磁带", "录像带", "电子书"}},
        {"密级", {"公开", "内部"}},
    };
    for (const auto &d : dictionaries) {
        QList<QVariantList> rows;
        for (const char *v : d.second)
            rows.append({u(v)});
        // The name is passed twice because a dictionary's only column is called like its table.
        insert(db, u(d.first), {u(d.first)}, rows);
    }
}

// One row of a MARC import table. The tag is text because a number would lose the leading zeros of
// 010 or 091.
struct Mapping {
    const char *caption;
    int width;
    const char *tag;
    const char *code;
    const char *column; // empty: shown in the preview only
};

// captionColumn is the one column name that differs between the two mapping tables, and must equal
// the name given to marcMapping() for the same table.
void seedMapping(const QSqlDatabase &db, const QString &table, const QString &captionColumn,
                 const QList<Mapping> &mappings)
{
    QList<QVariantList> rows;
    int n = 0;
    for (const Mapping &m : mappings) {
        // 序号 counts from 1 and 导入标识 from 0: the first book row is stored as 1, 书籍名称, 200, 0, 200,
        // a, 书籍名称. Inserting a line in the middle of a list therefore shifts both numbers of the
        // lines after it.
        rows.append({n + 1, u(m.caption), m.width, n, QString::fromLatin1(m.tag), QString::fromLatin1(m.code),
                     u(m.column)});
        ++n;
    }
    insert(db, table,
           {QStringLiteral("序号"), captionColumn, QStringLiteral("列宽"), QStringLiteral("导入标识"),
            QStringLiteral("marc字段"), QStringLiteral("标识"), QStringLiteral("导入数据库字段")},
           rows);
}

// CNMARC fields. Every book target is a column of both the books and the
// pre-catalogue, which imports through the same rows. 905 holds the
// library's own holdings data (barcode in $b).
void seedMappings(const QSqlDatabase &db)
{
    seedMapping(db, QStringLiteral("marc"), QStringLiteral("图书字段"),
                {
                    {"书籍名称", 200, "200", "a", "书籍名称"},
                    {"标准ISBN", 120, "010", "a", "标准ISBN"},
                    {"书籍价格", 70, "010", "d", "书籍价格"},
                    {"作者信息", 150, "200", "f", "作者信息"},
                    {"当前本数", 70, "200", "h", "当前本数"},
                    {"书籍版次", 70, "205", "a", "书籍版次"},
                    {"出版地点", 80, "210", "a", "出版地点"},
                    {"出版社名", 150, "210", "c", "出版社名"},
                    {"出版日期", 80, "210", "d", "出版日期"},
                    {"书籍页码", 70, "215", "a", "书籍页码"},
                    {"书籍开本", 70, "215", "d", "书籍开本"},
                    {"所属丛书", 120, "225", "a", "所属丛书"},
                    {"内容简介", 200, "330", "a", "内容简介"},
                    {"分类名称", 120, "606", "a", "分类名称"},
                    {"中图分类", 90, "690", "a", "中图分类"},
                    {"书籍编号", 90, "905", "b", "书籍编号"},
                });
    // The last value of each line is a column of periodicals(), so renaming one there means
    // changing it here too.
    seedMapping(db, QStringLiteral("marcqk"), QStringLiteral("期刊字段"),
                {
                    {"期刊名称", 200, "200", "a", "期刊名称"},
                    {"标准ISSN", 100, "011", "a", "标准ISSN"},
                    {"期刊价格", 70, "011", "d", "期刊价格"},
                    {"主编信息", 150, "200", "f", "主编信息"},
                    {"期刊刊次", 70, "200", "h", "期刊刊次"},
                    {"出版地点", 80, "210", "a", "出版地点"},
                    {"出版社名", 150, "210", "c", "出版社名"},
                    {"期刊页数", 70, "215", "a", "期刊页数"},
                    {"期刊开本", 70, "215", "d", "期刊开本"},
                    {"期刊刊期", 70, "326", "a", "期刊刊期"},
                    {"分类名称", 120, "606", "a", "分类名称"},
                    {"中图分类", 90, "690", "a", "中图分类"},
                    {"统一刊号", 100, "091", "a", "统一刊号"},
                    {"期刊编号", 90, "905", "b", "期刊编号"},
                });
}

void seedWeb(const QSqlDatabase &db, const Options &options)
{
    // webPage() names the text column after its table, hence the same name twice. 阅读次数 is left to
    // its default of 0.
    insert(db, QStringLiteral("联系我们"), {QStringLiteral("联系我们")}, {{QStringLiteral("图书馆")}});
    insert(db, QStringLiteral("userlogin"), {QStringLiteral("username"), QStringLiteral("userpass")},
           {{QStringLiteral("超级用户"), options.initialWebPassword}});
}

} // namespace

// Meant for new tables only: a second run would add another settings row and then collide with the
// key 普通读者 in 读者类型.
void seed(const QSqlDatabase &db, Database which, const Options &options)
{
    if (which != Database::Main)
        return;
    seedSettings(db);
    seedCatalogue(db);
    seedMappings(db);
    seedWeb(db, options);
}

} // namespace Schema
