/*
 * Checks the library's database schema against expectations written out by hand, on each engine
 * that TestDb offers. It covers the tables and their column order, the first rows, how values are
 * stored and refused, unique keys, automatic numbers and the use of indexes. The global rows from
 * initTestCase_data make Qt Test run the test functions once per engine, and
 * TestDb::currentEngine() tells a test which one it is on. Some tests build a database of their
 * own; the table-driven ones with many rows share one per engine through sharedDb, which empties
 * the table they are about to use. Table and column names are mostly Chinese, so they are quoted
 * before they go into a statement.
 */
#include "support/TestDb.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/ItemKinds.h"
#include "core/Schema.h"
#include "core/SchemaModel.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <map>
#include <memory>

// The tables every later window relies on, in table order.
struct ExpectedTable {
    // The same list serves three databases; tablesAndColumns picks the entries of the one it is
    // looking at.
    Schema::Database database;
    const char *name;
    // Column names in table order with one space between them, so no name may contain a space.
    // Where the text is split over several source lines, each piece but the last must end in a
    // space, or two names would run together.
    const char *columns;
};

// Nothing here is taken from Schema, so a change to a table there has to be repeated here by hand.
// Order matters twice: the tables of one database must stand in the order of Schema::tableNames(),
// and the columns in the order the database reports them.
static const ExpectedTable expectedTables[] = {
    {Schema::Database::Main, "书籍资料",
     "书籍编号 书籍名称 标准ISBN 作者信息 书籍价格 中图分类 当前本数 分类名称 出版社名 出版地点 出版日期 书籍页码 "
     "藏书总量 馆内剩余 存放位置 书籍开本 所属语种 配送物品 书籍版次 所属丛书 印刷版面 入库时间 备注信息 在馆状态 "
     "书籍流水 借出次数 内容简介 图片 密级 索书号 种次号 拼音 选中 馆藏地 ID bookimage 收藏次数 类型 年龄"},
    {Schema::Database::Main, "期刊资料",
     "ID 期刊编号 期刊名称 拼音 标准ISSN 主编信息 期刊价格 中图分类 分类名称 出版社名 出版地点 期刊刊次 总刊次数 "
     "馆藏总量 馆内剩余 期刊刊期 所属语种 期刊开本 配送物品 期刊页数 存放位置 入库时间 备注信息 图片 在馆状态 "
     "借出次数 选中 统一刊号 订购号 地址"},
    {Schema::Database::Main, "音像制品",
     "ID 编号 名称 ISBN 主演 导演 价格 分类号 分类名称 出版社名 出版地点 出版日期 存放位置 密级 商品类型 所属语种 "
     "区域类型 印刷版面 配送物品 备注信息 总数量 剩余数量 在馆状态 借出次数 入库时间 路径 图片 选中"},
    {Schema::Database::Main, "图书类型", "ID 父号 分类号 分类名称"},
    {Schema::Database::Main, "音像制品类型", "ID 父号 分类号 分类名称"},
    {Schema::Database::Main, "期刊目录", "ID 期刊名称 期刊刊次 标题 关键词 作者 备注 作者2 作者3"},
    {Schema::Database::Main, "书籍预编",
     "ID 选中 书籍编号 标准ISBN 书籍名称 当前本数 作者信息 中图分类 分类名称 书籍价格 出版社名 出版地点 出版日期 "
     "书籍页码 书籍开本 所属语种 配送物品 书籍版次 所属丛书 印刷版面 内容简介"},
    {Schema::Database::Main, "书籍注销",
     "ID 书籍编号 书籍名称 标准ISBN 作者信息 书籍价格 中图分类 当前本数 分类名称 出版社名 出版地点 出版日期 书籍页码 "
     "藏书总量 馆内剩余 存放位置 书籍开本 所属语种 配送物品 书籍版次 所属丛书 印刷版面 入库时间 备注信息 在馆状态 "
     "书籍流水 借出次数 内容简介 图片 密级 索书号 种次号 拼音 馆藏地 bookimage 收藏次数 类型 年龄 "
     "注销日期 注销原因 备注 操作员"},
    {Schema::Database::Main, "期刊注销",
     "ID 期刊编号 期刊名称 拼音 标准ISSN 主编信息 期刊价格 中图分类 分类名称 出版社名 出版地点 期刊刊次 总刊次数 "
     "馆藏总量 馆内剩余 期刊刊期 所属语种 期刊开本 配送物品 期刊页数 存放位置 入库时间 备注信息 图片 在馆状态 "
     "借出次数 统一刊号 订购号 地址 注销日期 注销原因 备注 操作员"},
    {Schema::Database::Main, "出版社", "ISBN 出版社名称 出版地"},
    {Schema::Database::Main, "ztfl", "ztcode ztname"},
    {Schema::Database::Main, "馆藏地", "馆藏地"},
    {Schema::Database::Main, "存放位置", "存放位置"},
    {Schema::Database::Main, "所属语种", "所属语种"},
    {Schema::Database::Main, "书籍开本", "书籍开本"},
    {Schema::Database::Main, "印刷版面", "印刷版面"},
    {Schema::Database::Main, "单位部门", "单位部门"},
    {Schema::Database::Main, "区域类型", "区域类型"},
    {Schema::Database::Main, "商品类型", "商品类型"},
    {Schema::Database::Main, "密级", "密级"},
    {Schema::Database::Main, "读者资料",
     "读者编号 读者姓名 拼音 读者性别 读者类型 单位部门 身份证号 出生日期 办证日期 截止日期 无限制 读者状态 押金金额 "
     "借阅次数 联系电话 联系地址 电子邮件 备注信息 照片 Image 选中"},
    {Schema::Database::Main, "读者类型",
     "类型名称 书籍借出册数 书籍借出天数 书籍续借次数 书籍续借天数 书籍每日租金 书籍超期罚款 杂志借出册数 杂志借出天数 "
     "期刊续借次数 期刊续借天数 期刊每日租金 期刊超期罚款 无限制"},
    {Schema::Database::Main, "书籍借阅清单", "序号 读者索引 书籍索引 借阅日期 应还日期 操作员 允许续借 已经续借"},
    {Schema::Database::Main, "期刊借阅清单", "序号 读者索引 期刊索引 借阅日期 应还日期 操作员 允许续借 已经续借"},
    {Schema::Database::Main, "书籍归还清单",
     "序号 读者索引 书籍索引 借阅日期 归还日期 借出天数 租金金额 超期天数 罚款金额 操作员"},
    {Schema::Database::Main, "期刊归还清单",
     "序号 读者索引 期刊索引 借阅日期 归还日期 借出天数 租金金额 超期天数 罚款金额 操作员"},
    {Schema::Database::Main, "音像借阅清单", "序号 读者索引 音像索引 借阅日期 应还日期 操作员"},
    {Schema::Database::Main, "音像归还清单", "序号 读者索引 音像索引 借阅日期 归还日期 借出天数 操作员"},
    {Schema::Database::Main, "读者预定", "序号 读者编号 读者姓名 联系电话 当前本数 书籍名称 中图分类 书籍索引 预定日期 终止日期"},
    {Schema::Database::Main, "申请归还",
     "序号 读者编号 读者姓名 单位部门 联系电话 书籍名称 中图分类 书籍编号 书籍索引 申请日期"},
    {Schema::Database::Main, "读者充押金", "序号 读者编号 读者姓名 读者类型 充押金额 充值日期 操作员 备注"},
    {Schema::Database::Main, "丢失罚款", "序号 读者编号 读者姓名 读者性别 读者类型 罚款金额 书籍名称 罚款日期 备注"},
    {Schema::Database::Main, "书籍发放",
     "ID 书籍编号 书籍名称 标准ISBN 作者信息 书籍价格 中图分类 分类名称 出版社名 出版地点 出版日期 书籍页码 读者编号 "
     "读者姓名 读者类型 发放数量 价值金额 发放日期 操作员"},
    {Schema::Database::Main, "系统信息",
     "图书馆名称 预约天数 编号宽度 前置字符 后置字符 编号值 期刊编号宽度 期刊前置字符 期刊后置字符 期刊编号值 "
     "读者编号宽度 读者前置字符 读者后置字符 读者编号值"},
    {Schema::Database::Main, "参数设置", "有效期 书籍罚款 期刊罚款 分页记录 显示超期 种类条件 一对一 还书"},
    {Schema::Database::Main, "管理员", "用户名 密码 系统设置 系统管理 基本操作 系统查询 统计分析 报表打印 ID"},
    {Schema::Database::Main, "查询条件", "表名称 条件名称 条件内容"},
    {Schema::Database::Main, "书籍分类统计", "书籍类型 种类 总数量 总价格 借出数量 在馆数量 比例"},
    {Schema::Database::Main, "barcode", "条形码 上方标题 下方描述"},
    {Schema::Database::Main, "marc", "序号 图书字段 列宽 导入标识 marc字段 标识 导入数据库字段"},
    {Schema::Database::Main, "marcqk", "序号 期刊字段 列宽 导入标识 marc字段 标识 导入数据库字段"},
    {Schema::Database::Main, "我的收藏", "序号 读者编号 书籍索引"},
    {Schema::Database::Main, "我的借书车", "序号 读者编号 书籍索引"},
    {Schema::Database::Main, "我的评论", "序号 读者编号 索引号 时间 被顶次数 标题 内容 评论对象"},
    {Schema::Database::Main, "关于我们", "ID 关于我们 阅读次数"},
    {Schema::Database::Main, "加入我们", "ID 加入我们 阅读次数"},
    {Schema::Database::Main, "联系我们", "ID 联系我们 阅读次数"},
    {Schema::Database::Main, "选书指南", "ID 选书指南 阅读次数"},
    {Schema::Database::Main, "阅读讲堂", "ID 标题 标题2 日期 时间 阅读次数 内容"},
    {Schema::Database::Main, "常见问题", "ID 标题 标题2 日期 时间 阅读次数 内容"},
    {Schema::Database::Main, "userlogin", "ID username userpass"},
    {Schema::Database::Main, "公告栏", "ID 标题 内容 发布时间 阅读次数"},
    {Schema::Database::CatalogueServer, "bookinfo",
     "IsbnNo ISBN Title OtherTitle Fjtitle Fctitle Author PubPlace Publisher Pubdate Price Page BindingMode "
     "ClassCode Size SeriesName Abstract Keywords Language id"},
    {Schema::Database::CatalogueServer, "NotFind", "ISBN GetTime"},
    {Schema::Database::SecondCatalogue, "masterdb",
     "BarCode TitleFirst Title ISBN Author Publisher PubPlace Pubdate Abstract Page ClassCode Keywords Price"},
    {Schema::Database::SecondCatalogue, "masterdbqk",
     "ISSN 拼音 期刊名称 统一刊号 主编信息 期刊价格 中图分类 分类名称 出版社名 出版地点 期刊刊期 所属语种 期刊开本 "
     "订购号 地址"},
};

namespace {

// Names cannot be bound as parameters the way values can, so they are put into the statement text,
// quoted by the same function for both engines.
QString q(const QString &identifier)
{
    return Dialect::quote(identifier);
}

// Returns the values of the first row only, in the order of the select list, and an empty list if
// there is no row. Callers read it with at(), which needs the position to exist, so they use it
// where a row is certain to be there.
QVariantList rowOf(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery query = Db::exec(db, sql, binds);
    QVariantList out;
    if (query.next()) {
        for (int i = 0; i < query.record().count(); ++i)
            out << query.value(i);
    }
    return out;
}

int count(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(q(table))).toInt();
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global data: each test function runs again for every one of them, in
    // addition to its own rows.
    void initTestCase_data() { TestDb::addEngineRows(); }
    // Runs once after the last test, so until then the databases of every engine used so far stay
    // open side by side.
    void cleanupTestCase() { m_shared.clear(); }

    void tablesAndColumns_data();
    void tablesAndColumns();
    void refusesDatabaseWithTables();
    void seedRows();
    void mappingTargetsExist();
    void itemKindsNameTheirColumns();
    void valuesRoundTrip();
    void refusesValuesTheTypeCannotHold_data();
    void refusesValuesTheTypeCannotHold();
    void uniqueKeys_data();
    void uniqueKeys();
    void autoNumbersAreNotReused();
    void caseInsensitiveLookupUsesIndex_data();
    void caseInsensitiveLookupUsesIndex();

private:
    // One database per engine for the table-driven cases, which empty the
    // table they use first: a fresh PostgreSQL database per row is slow.
    QSqlDatabase sharedDb(const QString &emptiedTable)
    {
        const int engine = int(TestDb::currentEngine());
        // The first access for an engine puts a null pointer into the map. Because db is a
        // reference, the TestDb created below is stored in the map and found again by the next
        // row.
        auto &db = m_shared[engine];
        if (!db)
            db = std::make_unique<TestDb>(TestDb::currentEngine());
        // Also removes rows the schema itself put in, such as the one reader type. Without this,
        // rows left by an earlier case could clash with the unique keys under test. Other tables
        // keep their contents, so a case must not rely on them being empty.
        Db::exec(db->db(), QStringLiteral("DELETE FROM %1").arg(Dialect::quote(emptiedTable)));
        return db->db();
    }
    // Owns the databases, keyed by the engine's number. The QSqlDatabase objects that sharedDb
    // hands out are only handles to these connections, so the entries have to outlive the tests
    // that use them.
    std::map<int, std::unique_ptr<TestDb>> m_shared;
};

void TestSchema::tablesAndColumns_data()
{
    // The enum travels as an int and is cast back in tablesAndColumns, which saves registering it
    // as a type for test data.
    QTest::addColumn<int>("database");
    QTest::newRow("main") << int(Schema::Database::Main);
    QTest::newRow("allmarc") << int(Schema::Database::CatalogueServer);
    QTest::newRow("masternew") << int(Schema::Database::SecondCatalogue);
}

void TestSchema::tablesAndColumns()
{
    QFETCH(int, database);
    const auto which = Schema::Database(database);
    // With true, TestDb has already created the tables of the chosen database. Tests that pass
    // false get an empty one and fill it themselves.
    TestDb t(TestDb::currentEngine(), true, which);

    QStringList expectedNames;
    for (const ExpectedTable &e : expectedTables) {
        if (e.database != which)
            continue;
        const QString name = QString::fromUtf8(e.name);
        expectedNames << name;
        const QStringList actual = Db::columns(t.db(), name);
        const QStringList expected = QString::fromUtf8(e.columns).split(QLatin1Char(' '));
        // Compares order as well as names. The order is not cosmetic: seedRows reads the result of
        // SELECT * by position. On failure the message lists the columns actually found.
        QVERIFY2(actual == expected, qPrintable(name + QStringLiteral(": ") + actual.join(QLatin1Char(' '))));
    }
    QCOMPARE(Schema::tableNames(which), expectedNames);
    // Nothing else was created.
    QStringList actual = t.db().tables(QSql::Tables);
    // SQLite keeps this table itself to number AUTOINCREMENT rows. On PostgreSQL it does not exist
    // and the call removes nothing.
    actual.removeAll(QStringLiteral("sqlite_sequence"));
    // The order in which a driver lists its tables is not fixed, so both lists are sorted before
    // the comparison. The order of our own list has been checked above by then.
    actual.sort();
    expectedNames.sort();
    QCOMPARE(actual, expectedNames);
}

void TestSchema::refusesDatabaseWithTables()
{
    TestDb t(TestDb::currentEngine(), false);
    Db::exec(t.db(), QStringLiteral("CREATE TABLE other (x integer)"));
    try {
        Schema::create(t.db(), Schema::Database::Main);
        // Reached only if no exception was thrown. QFAIL returns from the test, so the check below
        // runs only after a refusal.
        QFAIL("created the schema over an existing table");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("已有数据表")), qPrintable(e.message()));
    }
    // The refusal has to come before the first table is created: the one foreign table must still
    // be alone.
    QCOMPARE(t.db().tables(QSql::Tables), QStringList{QStringLiteral("other")});
}

void TestSchema::seedRows()
{
    TestDb t(TestDb::currentEngine(), false);
    Schema::Options options;
    // Passed in through the options so that the userlogin check below can show that the stored
    // value comes from the caller.
    options.initialWebPassword = QStringLiteral("k3x9q");
    Schema::create(t.db(), Schema::Database::Main, options);
    const QSqlDatabase db = t.db();

    QCOMPARE(count(db, QStringLiteral("系统信息")), 1);
    // Read by position, so the numbers below follow the column order of 系统信息 in expectedTables.
    const QVariantList info = rowOf(db, QStringLiteral("SELECT * FROM %1").arg(q(QStringLiteral("系统信息"))));
    QCOMPARE(info.at(0).toString(), QStringLiteral("图书馆"));
    QCOMPARE(info.at(1).toInt(), 7);
    // After the name and the reservation days come three groups of four columns for books,
    // periodicals and readers: number width, leading characters, trailing characters and the
    // current number. The groups start at 2, 6 and 10; for i = 1 the loop reads positions 6 to 9.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(info.at(2 + 4 * i).toInt(), 6);
        QCOMPARE(info.at(3 + 4 * i).toString(), QString());
        QCOMPARE(info.at(4 + 4 * i).toString(), QString());
        QCOMPARE(info.at(5 + 4 * i).toInt(), 1);
    }
    // The numbering statements add one in SQL: the value must be a number.
    Db::exec(db, QStringLiteral("UPDATE %1 SET %2 = %2 + 1").arg(q(QStringLiteral("系统信息")), q(QStringLiteral("编号值"))));
    // The seed value 1 has become 2.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT %1 FROM %2").arg(q(QStringLiteral("编号值")), q(QStringLiteral("系统信息"))))
                 .toInt(),
             2);

    QCOMPARE(count(db, QStringLiteral("参数设置")), 1);
    // Position 3, 分页记录, is not checked.
    const QVariantList p = rowOf(db, QStringLiteral("SELECT * FROM %1").arg(q(QStringLiteral("参数设置"))));
    QCOMPARE(p.at(0).toInt(), 3);
    // QCOMPARE allows doubles a tiny relative difference, so the rounding of 0.1 in binary does
    // not matter here.
    QCOMPARE(p.at(1).toDouble(), 0.1);
    QCOMPARE(p.at(2).toDouble(), 0.1);
    QCOMPARE(p.at(4).toString(), QStringLiteral("否"));
    QCOMPARE(p.at(5).toString(), QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]"));
    QCOMPARE(p.at(6).toInt(), 1);
    QCOMPARE(p.at(7).toInt(), 1);

    // The table and its text column have the same name, hence the repeated argument. The expected
    // list stands in parentheses because the preprocessor would otherwise take the comma inside
    // the braces as the start of another macro argument.
    QCOMPARE(rowOf(db, QStringLiteral("SELECT %1, %2 FROM %3")
                           .arg(q(QStringLiteral("联系我们")), q(QStringLiteral("阅读次数")), q(QStringLiteral("联系我们")))),
             (QVariantList{QStringLiteral("图书馆"), 0}));
    QCOMPARE(count(db, QStringLiteral("联系我们")), 1);
    QCOMPARE(rowOf(db, QStringLiteral("SELECT username, userpass FROM userlogin")),
             (QVariantList{QStringLiteral("超级用户"), QStringLiteral("k3x9q")}));
    QCOMPARE(count(db, QStringLiteral("userlogin")), 1);

    // Operators come from the installation tool, never from the schema.
    QCOMPARE(count(db, QStringLiteral("管理员")), 0);
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT ztname FROM ztfl WHERE ztcode = ?"), {QStringLiteral("I")}).toString(),
             QStringLiteral("文学"));
    // A 父号 of 0 marks a class with no parent. The Chinese Library Classification has 22 main
    // classes, and each must be there as a root.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 0")
                                .arg(q(QStringLiteral("图书类型")), q(QStringLiteral("父号"))))
                 .toInt(),
             22);
    QVERIFY(count(db, QStringLiteral("所属语种")) > 0);
    QCOMPARE(count(db, QStringLiteral("读者类型")), 1);
}

// The mapping tables say which MARC field goes into which column. Their targets are stored as
// plain text, so the database itself does not notice a misspelt or renamed column; this test looks
// up each one in the tables that the import fills.
void TestSchema::mappingTargetsExist()
{
    TestDb t(TestDb::currentEngine());
    const QSqlDatabase db = t.db();
    struct Case {
        QString mapping;
        QStringList targets;
    };
    // The book rows serve both the catalogue and the pre-catalogue import,
    // which stops at the first target column its table lacks.
    const QList<Case> cases = {
        {QStringLiteral("marc"), {QStringLiteral("书籍资料"), QStringLiteral("书籍预编")}},
        {QStringLiteral("marcqk"), {QStringLiteral("期刊资料")}},
    };
    for (const Case &c : cases) {
        // The marker %1 occurs twice, and arg() replaces both, so the numbering column is selected
        // and also sorts the rows.
        QSqlQuery rows = Db::exec(db, QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1")
                                          .arg(q(QStringLiteral("序号")), q(QStringLiteral("导入标识")),
                                               q(QStringLiteral("marc字段")), q(QStringLiteral("导入数据库字段")),
                                               q(c.mapping)));
        // Read them all first: a forward-only PostgreSQL result is lost when
        // another statement runs on the connection.
        QList<QPair<QString, QString>> mapped;
        int n = 0;
        while (rows.next()) {
            // Read in the order of 序号, the values of 导入标识 must run 0, 1, 2 and so on, without a
            // gap or a repeat.
            QCOMPARE(rows.value(1).toInt(), n++);
            mapped.append({rows.value(2).toString(), rows.value(3).toString()});
        }
        QStringList keys;
        for (const auto &[tag, target] : mapped) {
            // MARC field tags have exactly three characters, such as 010 or 200.
            QCOMPARE(tag.size(), 3);
            for (const QString &table : c.targets) {
                if (table == QStringLiteral("书籍预编") && target == QStringLiteral("书籍编号"))
                    continue; // the pre-catalogue import skips the number row
                QVERIFY2(Db::columns(db, table).contains(target), qPrintable(table + QLatin1Char('.') + target));
            }
            // Tag and target are joined into one text, so the title row of the book mapping
            // becomes 200$书籍名称. That lets a single contains() check the pair together.
            keys << tag + QLatin1Char('$') + target;
        }
        // Guards against an empty or very short mapping table, for which the loop above would pass
        // without having checked much.
        QVERIFY(n >= 10);
        QVERIFY(keys.contains(QStringLiteral("200$") + (c.mapping == QLatin1String("marc") ? QStringLiteral("书籍名称")
                                                                                          : QStringLiteral("期刊名称"))));
    }
    // The mapping is looked up by field and subfield together: 010 with a has to lead to the ISBN
    // column.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT %1 FROM marc WHERE %2 = ? AND %3 = ?")
                                .arg(q(QStringLiteral("导入数据库字段")), q(QStringLiteral("marc字段")), q(QStringLiteral("标识"))),
                        {QStringLiteral("010"), QStringLiteral("a")})
                 .toString(),
             QStringLiteral("标准ISBN"));
}

// Every name of the kind table is a column of its tables, so no statement
// built from it fails on a database this schema makes.
void TestSchema::itemKindsNameTheirColumns()
{
    // Reads the declared schema, not a live database, so this test opens no connection. A table
    // that is not declared gives an empty list, which makes the contains() checks below fail with
    // the table's name in the message.
    auto columnsOf = [](const QString &table) {
        QStringList out;
        if (const Schema::Table *t = Schema::findTable(Schema::Database::Main, table)) {
            for (const Schema::Column &c : t->columns)
                out << c.name;
        }
        return out;
    };
    for (const ItemKinds::Kind *k : ItemKinds::all()) {
        // Compares pointers: looking a kind up by its item table must return this very entry. Two
        // kinds with the same item table would fail here for one of them.
        QCOMPARE(ItemKinds::ofItems(k->items), k);
        const QStringList items = columnsOf(k->items);
        for (const QString &c : { k->number, k->title, k->copyNo, k->price, k->isbn, k->author, k->secrecy,
                                  k->total, k->remaining }) {
            // An empty name means that this kind has no such column, so there is nothing to look
            // up.
            if (!c.isEmpty())
                QVERIFY2(items.contains(c), qPrintable(k->items + QLatin1Char('.') + c));
        }
        for (const QString &list : { k->loans, k->returns })
            QVERIFY2(columnsOf(list).contains(k->itemKey), qPrintable(list + QLatin1Char('.') + k->itemKey));
        // Holds in both directions: a kind marked as charged must have the rent column in its
        // return list, and one not marked must lack it. 书籍归还清单 has 租金金额, while 音像归还清单 does not.
        QCOMPARE(columnsOf(k->returns).contains(QStringLiteral("租金金额")), k->charged);
        // A kind may have no write-off table. If it names one, that table must carry the item's
        // number column.
        if (!k->writeOffs.isEmpty())
            QVERIFY2(columnsOf(k->writeOffs).contains(k->number), qPrintable(k->writeOffs));
    }
    // Readers are not lendable items, so looking up their table must return null.
    QVERIFY(!ItemKinds::ofItems(QStringLiteral("读者资料")));
}

void TestSchema::valuesRoundTrip()
{
    TestDb t(TestDb::currentEngine());
    const QSqlDatabase db = t.db();
    const Dialect d = Dialect::of(db);
    // The lengths are given explicitly because the data contains zero bytes, at which a
    // constructor without a length would stop.
    QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01", 12);
    // Makes 12 + 70000 + 2 = 70014 bytes, which is more than a 64 KB field can hold. The long run
    // of zero bytes would be cut short by code that treated the value as text.
    jpeg += QByteArray(70000, '\x00') + QByteArray("\xff\xd9", 2);
    const QString abstract = QString(5000, QChar(0x4e66)); // long memo text

    // The price is bound as text, so it reaches the database as written and does not pass through
    // a binary double first. The date is a real leap day. Columns left out here get their
    // defaults, which are checked below.
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, ?, ?, ?)")
                 .arg(q(QStringLiteral("书籍资料")), q(QStringLiteral("书籍编号")), q(QStringLiteral("书籍价格")),
                      q(QStringLiteral("入库时间")), q(QStringLiteral("选中")), q(QStringLiteral("bookimage")),
                      q(QStringLiteral("内容简介"))),
             {QStringLiteral("A0001"), QStringLiteral("12345678.05"), d.dateValue(QDate(2024, 2, 29)), true, jpeg,
              abstract});
    // The marker %10 is read as number ten, not as %1 followed by a zero. The first arg() call
    // fills markers 1 to 9 and leaves the tenth for the second call.
    const QVariantList book =
        rowOf(db, QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10")
                      .arg(q(QStringLiteral("书籍价格")), q(QStringLiteral("入库时间")), q(QStringLiteral("选中")),
                           q(QStringLiteral("bookimage")), q(QStringLiteral("内容简介")), q(QStringLiteral("在馆状态")),
                           q(QStringLiteral("藏书总量")), q(QStringLiteral("馆内剩余")), q(QStringLiteral("借出次数")))
                      .arg(q(QStringLiteral("书籍资料"))));
    // Formatted to two decimals so that the comparison is about the cents and not about the last
    // bits of a double.
    QCOMPARE(QString::number(book.at(0).toDouble(), 'f', 2), QStringLiteral("12345678.05"));
    QCOMPARE(book.at(1).toDate(), QDate(2024, 2, 29));
    QCOMPARE(book.at(2).toBool(), true);
    QCOMPARE(book.at(3).toByteArray(), jpeg);
    QCOMPARE(book.at(4).toString(), abstract);
    // Defaults a row gets when a writer leaves the column out.
    QCOMPARE(book.at(5).toString(), QStringLiteral("在馆"));
    QCOMPARE(book.at(6).toInt(), 1);
    QCOMPARE(book.at(7).toInt(), 1);
    QCOMPARE(book.at(8).toInt(), 0);

    // Marked rows are found by a bound boolean on both engines.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                .arg(q(QStringLiteral("书籍资料")), q(QStringLiteral("选中"))),
                        {true})
                 .toInt(),
             1);

    // A rent of 0.1 a day over three days, computed exactly and stored as a
    // decimal text, reads back as 0.3, and sums to 0.3 in SQL.
    const QString returns = QStringLiteral("书籍归还清单");
    // The amounts go in with 0.3 first, so the row with the lowest 序号 must read back as 0.3.
    for (const QString &amount : {QStringLiteral("0.3"), QStringLiteral("0.1"), QStringLiteral("0.2")}) {
        // The overdue days are given as the words 未超期, so that column has to take text although
        // its name suggests a number. The fine is bound as an integer 0.
        Db::exec(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, ?)")
                         .arg(q(returns), q(QStringLiteral("读者索引")), q(QStringLiteral("归还日期")),
                              q(QStringLiteral("租金金额")), q(QStringLiteral("罚款金额")), q(QStringLiteral("超期天数"))),
                 {QStringLiteral("R1"), d.dateValue(QDate(2024, 3, 1)), amount, 0, QStringLiteral("未超期")});
    }
    const QVariant first = Db::scalar(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                              .arg(q(QStringLiteral("租金金额")), q(returns), q(QStringLiteral("序号"))));
    QCOMPARE(first.toDouble(), 0.3);
    // All three rows have the same return date, so the bound date has to match each of them for
    // the total to be right.
    const QVariant total =
        Db::scalar(db, QStringLiteral("SELECT sum(%1) FROM %2 WHERE %3 = ?")
                           .arg(q(QStringLiteral("租金金额")), q(returns), q(QStringLiteral("归还日期"))),
                   {d.dateValue(QDate(2024, 3, 1))});
    // The rows add up to 0.3 + 0.1 + 0.2 = 0.6. Added as doubles, the sum can be off in its last
    // digits, hence the rounding to two decimals.
    QCOMPARE(QString::number(total.toDouble(), 'f', 2), QStringLiteral("0.60"));

    // Date ranges compare as dates on both engines (ISO text sorts as dates).
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 BETWEEN ? AND ?")
                                .arg(q(returns), q(QStringLiteral("归还日期"))),
                        {d.dateValue(QDate(2024, 2, 29)), d.dateValue(QDate(2024, 3, 1))})
                 .toInt(),
             3);

    // Deposits may fall below zero and add in SQL.
    Db::exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(q(QStringLiteral("读者资料")), q(QStringLiteral("读者编号"))),
             {QStringLiteral("R1")});
    // The reader was inserted without a deposit, so this also needs the column to default to 0: 0
    // + (-2.5) = -2.5. Had it been NULL, the sum would be NULL as well, and the check below would
    // read 0.
    Db::exec(db, QStringLiteral("UPDATE %1 SET %2 = %2 + ? WHERE %3 = ?")
                     .arg(q(QStringLiteral("读者资料")), q(QStringLiteral("押金金额")), q(QStringLiteral("读者编号"))),
             {QStringLiteral("-2.5"), QStringLiteral("R1")});
    const QVariantList reader = rowOf(
        db, QStringLiteral("SELECT %1, %2, %3, %4 FROM %5")
                .arg(q(QStringLiteral("押金金额")), q(QStringLiteral("读者状态")), q(QStringLiteral("无限制")),
                     q(QStringLiteral("借阅次数")), q(QStringLiteral("读者资料"))));
    QCOMPARE(reader.at(0).toDouble(), -2.5);
    QCOMPARE(reader.at(1).toString(), QStringLiteral("正常"));
    QCOMPARE(reader.at(2).toString(), QStringLiteral("是"));
    QCOMPARE(reader.at(3).toInt(), 0);

    // A comment's time keeps its time of day.
    Db::exec(db, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                     .arg(q(QStringLiteral("我的评论")), q(QStringLiteral("读者编号")), q(QStringLiteral("时间"))),
             {QStringLiteral("R1"), d.dateTimeValue(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9)))});
    // Compares down to the second, so a column that kept only the date or only minutes would fail.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT %1 FROM %2").arg(q(QStringLiteral("时间")), q(QStringLiteral("我的评论"))))
                 .toDateTime(),
             QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9)));
}

// Each row names one column and one value it has to refuse. PostgreSQL turns down many of these by
// type alone. An ordinary SQLite column stores text it cannot convert, so there the schema needs
// constraints of its own to refuse the same values.
void TestSchema::refusesValuesTheTypeCannotHold_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("price text") << QStringLiteral("书籍资料") << QStringLiteral("书籍价格") << QVariant(QStringLiteral("二十元"));
    QTest::newRow("empty price") << QStringLiteral("书籍资料") << QStringLiteral("书籍价格") << QVariant(QStringLiteral(""));
    QTest::newRow("count text") << QStringLiteral("书籍资料") << QStringLiteral("藏书总量") << QVariant(QStringLiteral("x"));
    // A fraction is a valid number but not a valid count. It must be refused, not rounded to 1 or
    // 2.
    QTest::newRow("count fraction") << QStringLiteral("书籍资料") << QStringLiteral("藏书总量")
                                    << QVariant(QStringLiteral("1.5"));
    // 2023 is not a leap year. The text has the right form for a date, so checking the form alone
    // would let it pass.
    QTest::newRow("no such day") << QStringLiteral("书籍资料") << QStringLiteral("入库时间")
                                 << QVariant(QStringLiteral("2023-02-29"));
    QTest::newRow("date as typed") << QStringLiteral("读者资料") << QStringLiteral("出生日期")
                                   << QVariant(QStringLiteral("1990年1月2日"));
    // With 51 characters refused, the limit for this column is 50 or lower.
    QTest::newRow("id number too long") << QStringLiteral("读者资料") << QStringLiteral("身份证号")
                                        << QVariant(QString(51, QLatin1Char('1')));
    QTest::newRow("empty dictionary value") << QStringLiteral("密级") << QStringLiteral("密级") << QVariant(QStringLiteral(""));
    // A QVariant that has a type but no value is bound as NULL.
    QTest::newRow("null dictionary value") << QStringLiteral("密级") << QStringLiteral("密级") << QVariant(QMetaType(QMetaType::QString));
}

void TestSchema::refusesValuesTheTypeCannotHold()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    const QSqlDatabase db = sharedDb(table);
    const int before = count(db, table);
    // 读者资料 needs its key; the other tables take a lone column.
    const bool reader = table == QStringLiteral("读者资料");
    // Without the reader number the insert would fail because of the missing key, and would say
    // nothing about the value under test.
    const QString sql = reader ? QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('R9', ?)")
                                     .arg(q(table), q(QStringLiteral("读者编号")), q(column))
                               : QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(q(table), q(column));
    QString error;
    // tryExec reports a refusal through its return value and an error text, where exec throws a
    // DbError. A refusal is what this test expects, so it must not end it.
    QVERIFY2(!Db::tryExec(db, sql, {value}, &error), "the value was stored");
    QVERIFY(!error.isEmpty());
    QCOMPARE(count(db, table), before);
}

void TestSchema::uniqueKeys_data()
{
    // Two rows inserted into one table; "refused" says whether the second fails.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::addColumn<bool>("refused");

    const QString reader = QStringLiteral("读者资料");
    const QStringList readerNo = {QStringLiteral("读者编号")};
    // Reader numbers must be unique without regard to case: r001 and R001 are the same number.
    QTest::newRow("reader number") << reader << readerNo << QVariantList{"R001"} << QVariantList{"R001"} << true;
    QTest::newRow("reader number, other case") << reader << readerNo << QVariantList{"r001"} << QVariantList{"R001"} << true;
    QTest::newRow("two readers") << reader << readerNo << QVariantList{"R001"} << QVariantList{"R002"} << false;
    // Fails for a different reason than the rows above: the number is required, so the first
    // insert is refused already. uniqueKeys has a branch of its own for that.
    QTest::newRow("reader without number") << reader << QStringList{QStringLiteral("读者姓名")}
                                           << QVariantList{QStringLiteral("张三")} << QVariantList{QStringLiteral("李四")}
                                           << true;
    QTest::newRow("reader type") << QStringLiteral("读者类型") << QStringList{QStringLiteral("类型名称")}
                                 << QVariantList{QStringLiteral("学生")} << QVariantList{QStringLiteral("学生")} << true;
    const QStringList condition = {QStringLiteral("表名称"), QStringLiteral("条件名称")};
    QTest::newRow("condition, same list") << QStringLiteral("查询条件") << condition
                                          << QVariantList{QStringLiteral("书籍资料"), QStringLiteral("新书")}
                                          << QVariantList{QStringLiteral("书籍资料"), QStringLiteral("新书")} << true;
    // 表名称 can hold several table names separated by commas and is compared as one text. The same
    // condition name is therefore free again under another list, even if the lists share a table.
    QTest::newRow("condition, other list") << QStringLiteral("查询条件") << condition
                                           << QVariantList{QStringLiteral("书籍资料"), QStringLiteral("新书")}
                                           << QVariantList{QStringLiteral("书籍资料,读者资料"), QStringLiteral("新书")}
                                           << false;
    QTest::newRow("operator") << QStringLiteral("管理员") << QStringList{QStringLiteral("用户名")}
                              << QVariantList{QStringLiteral("张三")} << QVariantList{QStringLiteral("张三")} << true;
    QTest::newRow("publisher") << QStringLiteral("出版社") << QStringList{QStringLiteral("ISBN")}
                               << QVariantList{QStringLiteral("7-111")} << QVariantList{QStringLiteral("7-111")} << true;

    const struct {
        const char *table;
        const char *column;
    } items[] = {{"书籍资料", "书籍编号"}, {"期刊资料", "期刊编号"}, {"音像制品", "编号"}};
    // Item numbers follow a looser rule than reader numbers: equal numbers are refused, again
    // without regard to case, but items with an empty number or none at all may repeat. The table
    // name in front keeps the row names of the three tables apart.
    for (const auto &i : items) {
        const QString table = QString::fromUtf8(i.table);
        const QStringList cols = {QString::fromUtf8(i.column)};
        const QByteArray tag = QByteArray(i.table) + ' ';
        QTest::newRow(tag + "same number") << table << cols << QVariantList{"A01"} << QVariantList{"A01"} << true;
        QTest::newRow(tag + "number in other case") << table << cols << QVariantList{"a01"} << QVariantList{"A01"} << true;
        QTest::newRow(tag + "two numbers") << table << cols << QVariantList{"A01"} << QVariantList{"A02"} << false;
        QTest::newRow(tag + "two empty numbers") << table << cols << QVariantList{""} << QVariantList{""} << false;
        QTest::newRow(tag + "two null numbers") << table << cols << QVariantList{QVariant(QMetaType(QMetaType::QString))}
                                                << QVariantList{QVariant(QMetaType(QMetaType::QString))} << false;
    }
}

void TestSchema::uniqueKeys()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(bool, refused);
    const QSqlDatabase db = sharedDb(table);
    QStringList cols;
    QStringList marks;
    for (const QString &c : columns) {
        cols << q(c);
        marks << QStringLiteral("?");
    }
    // Builds one marker per column, so the two columns of a search condition give VALUES (?,?).
    // The values are bound in the order of the columns.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(q(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    const int before = count(db, table);
    QString error;
    // A table whose key is not among the columns refuses the first row already.
    const bool firstStored = Db::tryExec(db, sql, first, &error);
    // Only allowed where the row expects a refusal. Nothing may have been stored, and trying the
    // second row would prove nothing more.
    if (!firstStored) {
        QVERIFY2(refused, qPrintable(error));
        QCOMPARE(count(db, table), before);
        return;
    }
    // The second insert must fail exactly when the row says so; one that fails unexpectedly is as
    // wrong as one that succeeds.
    QCOMPARE(!Db::tryExec(db, sql, second, &error), refused);
    // The first row stays in either case, so the count goes up by 1 after a refusal and by 2
    // otherwise.
    QCOMPARE(count(db, table), before + (refused ? 1 : 2));
}

void TestSchema::autoNumbersAreNotReused()
{
    TestDb t(TestDb::currentEngine());
    const QSqlDatabase db = t.db();
    // Loan and return rows keep pointing at a deleted book's ID, so a new
    // row must never get it again.
    const struct {
        // The key is the automatic number under test. The column is just one that can be filled
        // alone, so that the database picks the key.
        const char *table;
        const char *key;
        const char *column;
    } cases[] = {{"书籍资料", "ID", "书籍名称"}, {"读者预定", "序号", "读者编号"}, {"丢失罚款", "序号", "读者编号"},
                 {"书籍借阅清单", "序号", "读者索引"}, {"userlogin", "ID", "username"}};
    for (const auto &c : cases) {
        const QString table = QString::fromUtf8(c.table);
        const QString key = QString::fromUtf8(c.key);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(q(table), q(QString::fromUtf8(c.column)));
        const QString maxKey = QStringLiteral("SELECT max(%1) FROM %2").arg(q(key), q(table));
        Db::exec(db, insert, {QStringLiteral("a")});
        Db::exec(db, insert, {QStringLiteral("b")});
        // Taken from the table and not assumed to be 2, because a table may already hold rows from
        // the schema.
        const qint64 last = Db::scalar(db, maxKey).toLongLong();
        QVERIFY(last > 0);
        // Deleting the highest row is the critical case. With keys 1 and 2, SQLite without
        // AUTOINCREMENT takes the highest key left plus one and so gives out 2 again; here the
        // next row must get 3 or more.
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(table), q(key)), {last});
        Db::exec(db, insert, {QStringLiteral("c")});
        QVERIFY2(Db::scalar(db, maxKey).toLongLong() > last, c.table);
    }
}

// Columns by which records are looked up without regard to case. An index on the plain column does
// not serve such a search unless it ignores case as well.
void TestSchema::caseInsensitiveLookupUsesIndex_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("book number") << QStringLiteral("书籍资料") << QStringLiteral("书籍编号");
    QTest::newRow("book ISBN") << QStringLiteral("书籍资料") << QStringLiteral("标准ISBN");
    QTest::newRow("periodical number") << QStringLiteral("期刊资料") << QStringLiteral("期刊编号");
    QTest::newRow("item number") << QStringLiteral("音像制品") << QStringLiteral("编号");
    QTest::newRow("reader number") << QStringLiteral("读者资料") << QStringLiteral("读者编号");
    QTest::newRow("pre-catalogue ISBN") << QStringLiteral("书籍预编") << QStringLiteral("标准ISBN");
}

void TestSchema::caseInsensitiveLookupUsesIndex()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    const QSqlDatabase db = sharedDb(table);
    const Dialect d = Dialect::of(db);
    // Stored in mixed case and asked for below with every letter the other way round, so only a
    // comparison that ignores case finds it. The table was emptied by sharedDb, so the count is
    // exactly 1.
    Db::exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(q(table), q(column)), {QStringLiteral("Ab-01x")});

    // With one argument the condition contains a marker, for which the value is bound. The
    // PostgreSQL branch below passes a second argument, which takes the marker's place in the
    // text.
    const QString where = d.equalsIgnoreCase(q(column));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(q(table), where),
                        {QStringLiteral("aB-01X")})
                 .toInt(),
             1);

    // The planner must be able to answer it from an index. PostgreSQL cannot
    // prepare EXPLAIN with parameters, so the plan is asked for a constant.
    QString plan;
    if (d.isPostgres()) {
        // For a table with one row the planner would prefer to read the whole table, however well
        // the index fits. With this off, a sequential scan in the plan means that no index can
        // serve the condition. The setting stays on the shared connection, where it affects plans
        // but not results.
        Db::exec(db, QStringLiteral("SET enable_seqscan = off"));
        QSqlQuery p = Db::exec(db, QStringLiteral("EXPLAIN SELECT * FROM %1 WHERE %2")
                                       .arg(q(table), d.equalsIgnoreCase(q(column), QStringLiteral("'ab-01x'"))));
        while (p.next())
            plan += p.value(0).toString() + QLatin1Char('\n');
        // Both conditions are needed, since a plan has several lines and could mention an index
        // while still scanning a table.
        QVERIFY2(plan.contains(QStringLiteral("Index")) && !plan.contains(QStringLiteral("Seq Scan")), qPrintable(plan));
    } else {
        QSqlQuery p = Db::exec(db, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM %1 WHERE %2").arg(q(table), where),
                               {QStringLiteral("ab-01x")});
        // SQLite returns the readable description in the fourth column of the plan, after the node
        // numbers.
        while (p.next())
            plan += p.value(3).toString() + QLatin1Char('\n');
        // SELECT * asks for every column, so SQLite has to go from the index to the table and
        // writes USING INDEX. A query the index could answer alone would say USING COVERING INDEX
        // and not match this text.
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX")), qPrintable(plan));
    }
}

// Creates an application object without a GUI, which is enough for loading the SQL drivers and
// lets the test run without a display.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
