#include "support/TestDb.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/SchemaModel.h"
#include "core/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a database of an older version lacks: columns by table, and tables.
const QMap<QString, QStringList> kMissingColumns = {
    { u"参数设置"_s, { u"还书"_s } },
    { u"书籍资料"_s, { u"bookimage"_s, u"收藏次数"_s, u"类型"_s, u"年龄"_s } },
    { u"期刊目录"_s, { u"标题"_s, u"作者3"_s } },
    { u"读者资料"_s, { u"身份证号"_s } },
    { u"读者类型"_s, { u"书籍续借次数"_s, u"书籍续借天数"_s, u"期刊续借次数"_s, u"期刊续借天数"_s } },
    { u"书籍借阅清单"_s, { u"允许续借"_s, u"已经续借"_s } },
    { u"期刊借阅清单"_s, { u"允许续借"_s, u"已经续借"_s } },
    { u"管理员"_s, { u"ID"_s } },
};
const QStringList kMissingTables
    = { u"申请归还"_s, u"我的评论"_s, u"联系我们"_s, u"userlogin"_s, u"公告栏"_s };

// Makes the main database as an older version left it.
void createOlder(const QSqlDatabase &db, const QStringList &extraOperatorColumns = {})
{
    const Dialect d = Dialect::of(db);
    for (Schema::Table t : Schema::tables(Schema::Database::Main)) {
        if (kMissingTables.contains(t.name))
            continue;
        const QStringList missing = kMissingColumns.value(t.name);
        t.columns.removeIf([&](const Schema::Column &c) { return missing.contains(c.name); });
        t.indexes.removeIf([&](const Schema::Index &i) {
            return std::any_of(i.columns.begin(), i.columns.end(),
                               [&](const QString &c) { return missing.contains(c); });
        });
        for (const QString &extra : extraOperatorColumns) {
            if (t.name == u"管理员"_s)
                t.columns.append({ extra });
        }
        Db::exec(db, Schema::createTableSql(d, t));
        for (const QString &sql : Schema::createIndexSql(d, t))
            Db::exec(db, sql);
    }
    Db::exec(
        db,
        u"INSERT INTO \"读者类型\" (\"类型名称\", \"书籍借出天数\", \"杂志借出天数\") VALUES ('学生', 30, 10)"_s);
    Db::exec(db, u"INSERT INTO \"书籍借阅清单\" (\"读者索引\", \"书籍索引\") VALUES ('R001', 1)"_s);
    Db::exec(db, u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\") VALUES ('B001', '红楼梦')"_s);
    // Operators in the order they were added, not in name order.
    for (const QString &name : { u"zhang"_s, u"admin"_s })
        Db::exec(db, u"INSERT INTO \"管理员\" (\"用户名\", \"密码\") VALUES (?, 'x')"_s, { name });
}

QVariant value(const QSqlDatabase &db, const QString &sql)
{
    return Db::scalar(db, sql);
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void olderDatabaseUpgradesOnceAndOnlyOnce()
    {
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        createOlder(db);
        SchemaUpgrade::Options o;
        o.initialWebPassword = u"abcde"_s;
        o.homeDir = t.dir();

        const SchemaUpgrade::Result first = SchemaUpgrade::run(db, o);
        QVERIFY2(first.ok(), qPrintable(first.errors.join(u'\n')));
        for (const QString &what : { u"书籍资料.收藏次数"_s, u"期刊目录.作者3"_s, u"管理员.ID"_s,
                                     u"申请归还"_s, u"userlogin"_s, u"读者类型.期刊续借天数"_s })
            QVERIFY2(first.added.contains(what), qPrintable(what));
        QVERIFY(!first.added.contains(u"公告栏"_s)); // never made by the upgrade
        QVERIFY(!db.tables().contains(u"公告栏"_s));
        QVERIFY(QDir(t.dir() + u"/bookpic/x"_s).exists());

        // The initial values came with their columns.
        QCOMPARE(value(db, u"SELECT \"书籍续借次数\" FROM \"读者类型\""_s).toInt(), 1);
        QCOMPARE(value(db, u"SELECT \"书籍续借天数\" FROM \"读者类型\""_s).toInt(), 30);
        QCOMPARE(value(db, u"SELECT \"期刊续借次数\" FROM \"读者类型\""_s).toInt(), 1);
        QCOMPARE(value(db, u"SELECT \"期刊续借天数\" FROM \"读者类型\""_s).toInt(), 10);
        QCOMPARE(value(db, u"SELECT \"允许续借\" FROM \"书籍借阅清单\""_s).toInt(), 1);
        QCOMPARE(value(db, u"SELECT \"已经续借\" FROM \"书籍借阅清单\""_s).toInt(), 0);
        QCOMPARE(value(db, u"SELECT \"收藏次数\" FROM \"书籍资料\""_s).toInt(), 0);
        // An added column has its type: it refuses what a made one refuses.
        QVERIFY_THROWS_EXCEPTION(DbError, Db::exec(db, u"UPDATE \"书籍资料\" SET \"收藏次数\" = 'abc'"_s));
        QCOMPARE(value(db, u"SELECT \"联系我们\" FROM \"联系我们\""_s).toString(), u"图书馆"_s);
        QCOMPARE(
            value(db, u"SELECT \"userpass\" FROM \"userlogin\" WHERE \"username\" = '超级用户'"_s).toString(),
            u"abcde"_s);
        // Operators keep their order and their rows; new ones number on.
        QStringList order;
        QSqlQuery q = Db::exec(db, u"SELECT \"用户名\" FROM \"管理员\" ORDER BY \"ID\""_s);
        while (q.next())
            order << q.value(0).toString();
        QCOMPARE(order, (QStringList { u"zhang"_s, u"admin"_s }));
        Db::exec(db, u"INSERT INTO \"管理员\" (\"用户名\") VALUES ('li')"_s);
        QCOMPARE(value(db, u"SELECT \"用户名\" FROM \"管理员\" ORDER BY \"ID\" DESC"_s).toString(), u"li"_s);

        // A second run finds nothing to add and resets nothing.
        Db::exec(db, u"UPDATE \"书籍借阅清单\" SET \"已经续借\" = 1"_s);
        Db::exec(db, u"UPDATE \"读者类型\" SET \"书籍续借次数\" = 3"_s);
        const SchemaUpgrade::Result second = SchemaUpgrade::run(db, o);
        QVERIFY2(second.ok(), qPrintable(second.errors.join(u'\n')));
        QCOMPARE(second.added, QStringList());
        QCOMPARE(value(db, u"SELECT \"已经续借\" FROM \"书籍借阅清单\""_s).toInt(), 1);
        QCOMPARE(value(db, u"SELECT \"书籍续借次数\" FROM \"读者类型\""_s).toInt(), 3);
        QCOMPARE(value(db, u"SELECT count(*) FROM \"联系我们\""_s).toInt(), 1);
        QCOMPARE(value(db, u"SELECT count(*) FROM \"userlogin\""_s).toInt(), 1);
    }

    // A database this version made has nothing to upgrade.
    void currentDatabaseIsLeftAlone()
    {
        TestDb t(TestDb::currentEngine());
        const SchemaUpgrade::Result r = SchemaUpgrade::run(t.db(), {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        // 公告栏 exists here, and has its column.
        QCOMPARE(r.added, QStringList());
    }

    // The indexes the rankings read replace the narrower ones an earlier
    // version made.
    void rankingIndexesReplaceTheNarrowerOnes()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        const bool sqlite = Dialect::of(db).isSqlite();
        auto exists = [&](const QString &name) {
            return Db::scalar(db,
                              sqlite ? u"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"_s
                                     : u"SELECT count(*) FROM pg_indexes WHERE indexname = ?"_s,
                              { name })
                       .toInt()
                > 0;
        };
        const QStringList kinds = { u"书籍名称"_s, u"标准ISBN"_s, u"作者信息"_s, u"出版社名"_s };
        const QStringList summed = { u"在馆状态"_s, u"藏书总量"_s, u"馆内剩余"_s, u"书籍价格"_s };
        struct Case
        {
            QString table;
            QStringList now, before;
        };
        QList<Case> cases;
        if (sqlite) // PostgreSQL groups by hashing; the title index is SQLite's
            cases.append({ u"书籍资料"_s,
                           kinds + QStringList { u"中图分类"_s, u"分类名称"_s, u"借出次数"_s } + summed,
                           kinds + summed });
        cases.append({ u"书籍归还清单"_s, { u"归还日期"_s, u"书籍索引"_s, u"读者索引"_s }, { u"归还日期"_s } });
        cases.append({ u"期刊归还清单"_s, { u"归还日期"_s, u"期刊索引"_s, u"读者索引"_s }, { u"归还日期"_s } });
        QStringList made;
        for (const Case &c : cases) {
            Schema::Table table;
            table.name = c.table;
            const QString now = Schema::indexName(table, { c.now });
            const QString before = Schema::indexName(table, { c.before });
            QVERIFY2(exists(now), qPrintable(now));
            Db::exec(db, u"DROP INDEX %1"_s.arg(Dialect::quote(now)));
            QStringList cols;
            for (const QString &col : c.before)
                cols << Dialect::quote(col);
            Db::exec(db, u"CREATE INDEX %1 ON %2 (%3)"_s.arg(Dialect::quote(before), Dialect::quote(c.table),
                                                              cols.join(u", "_s)));
            made << now;
        }
        const SchemaUpgrade::Result r = SchemaUpgrade::run(db, {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        QCOMPARE(r.added, made);
        for (const Case &c : cases) {
            Schema::Table table;
            table.name = c.table;
            QVERIFY(exists(Schema::indexName(table, { c.now })));
            QVERIFY(!exists(Schema::indexName(table, { c.before })));
        }
        QCOMPARE(SchemaUpgrade::run(db, {}).added, QStringList());
    }

    // What cannot be done is listed; the rest is done all the same.
    void failuresAreListedAndTheRestIsDone()
    {
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        const bool sqlite = TestDb::currentEngine() == TestDb::Engine::SQLite;
        // On SQLite the operators' table is made anew to get its key; a column
        // this version does not know must stop that rather than be dropped.
        createOlder(db, sqlite ? QStringList { u"旧列"_s } : QStringList());
        QFile blocker(t.dir() + u"/bookpic"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
        blocker.close();
        SchemaUpgrade::Options o;
        o.homeDir = t.dir();
        const SchemaUpgrade::Result r = SchemaUpgrade::run(db, o);
        QVERIFY(!r.ok());
        QCOMPARE(r.errors.size(), sqlite ? 2 : 1);
        QVERIFY(r.errors.last().contains(u"bookpic"_s));
        if (sqlite) {
            QVERIFY(r.errors.first().startsWith(u"管理员.ID："_s));
            QCOMPARE(value(db, u"SELECT count(*) FROM \"管理员\""_s).toInt(), 2);
            QVERIFY(!db.tables().contains(u"管理员_升级前"_s));
        }
        QCOMPARE(value(db, u"SELECT \"允许续借\" FROM \"书籍借阅清单\""_s).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
