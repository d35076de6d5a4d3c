#include "support/OlderDatabase.h"
#include "support/TestDb.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/FormHelpers.h"
#include "core/SchemaModel.h"
#include "core/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QVariant value(const QSqlDatabase &db, const QString &sql)
{
    return Db::scalar(db, sql);
}

// While it lives, reading one table on the test's connection fails as the
// engine fails it in use: SQLite refuses the read (an authorizer), PostgreSQL
// waits for a lock another workstation holds until its lock time-out.
class UnreadableTable
{
public:
    UnreadableTable(TestDb &t, const QString &table) : m_db(t.db()), m_table(table.toUtf8())
    {
        if (t.engine() == TestDb::Engine::SQLite) {
            const QVariant handle = m_db.driver()->handle();
            m_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
            sqlite3_set_authorizer(m_sqlite, &UnreadableTable::authorize, this);
            return;
        }
        m_other = TestDb::openAnother(t.engine(), t.databaseName(), t.connectionName() + u"_lock"_s);
        Db::exec(m_other, u"BEGIN"_s);
        Db::exec(m_other, u"LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE"_s.arg(Dialect::quote(table)));
        Db::exec(m_db, u"SET lock_timeout = '200ms'"_s);
    }
    ~UnreadableTable()
    {
        if (m_sqlite) {
            sqlite3_set_authorizer(m_sqlite, nullptr, nullptr);
            return;
        }
        Db::exec(m_db, u"RESET lock_timeout"_s);
        const QString name = m_other.connectionName();
        Db::exec(m_other, u"ROLLBACK"_s);
        m_other.close();
        m_other = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

private:
    static int authorize(void *self, int action, const char *table, const char *, const char *, const char *)
    {
        const auto *me = static_cast<UnreadableTable *>(self);
        return action == SQLITE_READ && table && me->m_table == table ? SQLITE_DENY : SQLITE_OK;
    }

    QSqlDatabase m_db;
    QByteArray m_table;
    sqlite3 *m_sqlite = nullptr;
    QSqlDatabase m_other;
};

bool indexExists(const QSqlDatabase &db, const QString &name)
{
    return Db::scalar(db,
                      Dialect::of(db).isSqlite()
                          ? u"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"_s
                          : u"SELECT count(*) FROM pg_indexes WHERE indexname = ?"_s,
                      { name })
               .toInt()
        > 0;
}

void createIndex(const QSqlDatabase &db, const QString &name, const QString &table, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << Dialect::quote(c);
    Db::exec(db, u"CREATE INDEX %1 ON %2 (%3)"_s.arg(Dialect::quote(name), Dialect::quote(table), quoted.join(u", "_s)));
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
        createOlderMainDatabase(db);
        SchemaUpgrade::Options o;
        o.initialWebPassword = u"abcde"_s;
        o.homeDir = t.dir();

        // The operators are listed in the order they were added, before the
        // upgrade gives them an ID (the log-in form must work to reach it) and after.
        auto operators = [&] {
            QStringList names;
            QSqlQuery q = Db::exec(
                db, u"SELECT \"用户名\" FROM \"管理员\""_s + FormHelpers::insertionOrder(db, u"管理员"_s));
            while (q.next())
                names << q.value(0).toString();
            return names;
        };
        QCOMPARE(operators(), (QStringList { u"zhang"_s, u"admin"_s }));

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
        QCOMPARE(FormHelpers::insertionOrder(db, u"管理员"_s), u" ORDER BY \"ID\""_s);
        QCOMPARE(operators(), (QStringList { u"zhang"_s, u"admin"_s }));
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

    // The operators' table as the older program left it, written by hand:
    // narrow texts, and on SQLite booleans that hold -1 for true (in a
    // catalogue table too). The upgrade gives the operators their key with
    // the rights as they were, every reader sees 1 for true, and on
    // PostgreSQL the narrow texts are widened so that a hash fits.
    void olderOperatorsTableWrittenByHand()
    {
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        const bool sqlite = TestDb::currentEngine() == TestDb::Engine::SQLite;
        createOlderMainDatabase(db);
        Db::exec(db, u"DROP TABLE \"管理员\""_s);
        Db::exec(db, u"DROP TABLE \"期刊资料\""_s);
        const QString flag = sqlite ? u"bit"_s : u"boolean"_s;
        Db::exec(db, uR"(CREATE TABLE "管理员" ("用户名" varchar(50), "密码" varchar(50), "系统设置" %1,
            "系统管理" %1, "基本操作" %1, "系统查询" %1, "统计分析" %1, "报表打印" %1))"_s.arg(flag));
        Db::exec(
            db,
            uR"(CREATE TABLE "期刊资料" ("期刊编号" varchar(50), "期刊名称" varchar(50), "选中" %1))"_s.arg(
                flag));
        const QString yes = sqlite ? u"-1"_s : u"true"_s;
        const QString no = sqlite ? u"0"_s : u"false"_s;
        Db::exec(db, uR"(INSERT INTO "管理员" VALUES ('zhang', 'x', %1, %2, %1, %1, %2, %1),
            ('admin', 'y', %1, %1, %1, %1, %1, %1))"_s.arg(yes, no));
        Db::exec(db,
                 uR"(INSERT INTO "期刊资料" VALUES ('Q1', '读者', %1), ('Q2', '知音', %2))"_s.arg(yes, no));

        const SchemaUpgrade::Result r = SchemaUpgrade::run(db, {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        QVERIFY(r.added.contains(u"管理员.ID"_s));
        QStringList names;
        QSqlQuery q = Db::exec(db, u"SELECT \"用户名\" FROM \"管理员\" ORDER BY \"ID\""_s);
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, (QStringList { u"zhang"_s, u"admin"_s }));
        // True is 1 (true) wherever it is read and compared.
        const QVariant t1 = sqlite ? QVariant(1) : QVariant(true);
        auto count = [&](const QString &where) {
            return Db::scalar(db, u"SELECT count(*) FROM "_s + where, { t1 }).toInt();
        };
        QCOMPARE(count(u"\"管理员\" WHERE \"系统管理\" = ?"_s), 1);
        QCOMPARE(count(u"\"管理员\" WHERE \"系统设置\" = ?"_s), 2);
        QCOMPARE(count(u"\"管理员\" WHERE \"统计分析\" = ?"_s), 1);
        QCOMPARE(count(u"\"期刊资料\" WHERE \"选中\" = ?"_s), 1);

        if (sqlite) {
            QCOMPARE(value(db, u"SELECT count(*) FROM \"管理员\" WHERE \"系统设置\" = -1"_s).toInt(), 0);
            QCOMPARE(r.widened, QStringList()); // a declared width limits nothing here
        } else {
            for (const QString &c : { u"管理员.密码"_s, u"管理员.用户名"_s, u"期刊资料.期刊名称"_s })
                QVERIFY2(r.widened.contains(c), qPrintable(r.widened.join(u' ')));
        }
        // A hash fits now.
        Db::exec(db, u"UPDATE \"管理员\" SET \"密码\" = ? WHERE \"用户名\" = 'admin'"_s,
                 { u"$argon2id$v=19$m=8,t=1,p=1$"_s + QString(80, u'a') });
        const SchemaUpgrade::Result again = SchemaUpgrade::run(db, {});
        QVERIFY2(again.ok(), qPrintable(again.errors.join(u'\n')));
        QCOMPARE(again.added, QStringList());
        QCOMPARE(again.widened, QStringList());
    }

    // A database this version made has nothing to upgrade.
    void currentDatabaseIsLeftAlone()
    {
        TestDb t(TestDb::currentEngine());
        const SchemaUpgrade::Result r = SchemaUpgrade::run(t.db(), {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        // 公告栏 exists here, and has its column.
        QCOMPARE(r.added, QStringList());
        QCOMPARE(r.widened, QStringList());
    }

    // The indexes the figures read replace the narrower ones an earlier
    // version made.
    void indexesReplaceTheNarrowerOnes()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        struct Case
        {
            QString table;
            QStringList now;
            QList<QStringList> before; // each made by an earlier version
        };
        const QList<Case> cases = {
            { u"书籍资料"_s, { u"书籍编号"_s }, {} },
            { u"书籍资料"_s, { u"入库时间"_s }, {} },
            { u"期刊资料"_s, { u"期刊编号"_s }, {} },
            { u"书籍归还清单"_s, { u"归还日期"_s, u"书籍索引"_s, u"读者索引"_s }, { { u"归还日期"_s } } },
            { u"期刊归还清单"_s, { u"归还日期"_s, u"期刊索引"_s, u"读者索引"_s }, { { u"归还日期"_s } } },
            { u"书籍归还清单"_s, { u"罚款金额"_s }, {} },
            { u"期刊归还清单"_s, { u"罚款金额"_s }, {} },
            { u"音像归还清单"_s, { u"归还日期"_s }, {} },
        };
        QStringList made;
        for (const Case &c : cases) {
            Schema::Table table;
            table.name = c.table;
            const QString now = Schema::indexName(table, { c.now });
            QVERIFY2(indexExists(db, now), qPrintable(now));
            Db::exec(db, u"DROP INDEX %1"_s.arg(Dialect::quote(now)));
            for (const QStringList &before : c.before)
                createIndex(db, Schema::indexName(table, { before }), c.table, before);
            made << now;
        }
        const SchemaUpgrade::Result r = SchemaUpgrade::run(db, {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        QCOMPARE(r.added, made);
        for (const Case &c : cases) {
            Schema::Table table;
            table.name = c.table;
            QVERIFY(indexExists(db, Schema::indexName(table, { c.now })));
            for (const QStringList &before : c.before)
                QVERIFY(!indexExists(db, Schema::indexName(table, { before })));
        }
        QCOMPARE(SchemaUpgrade::run(db, {}).added, QStringList());
    }

    // The return dates' indexes, which earlier versions made with empty
    // values last on PostgreSQL, are made again in a title click's order.
    void returnDateIndexesTakeTheTitleClickOrder()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        const bool sqlite = Dialect::of(db).isSqlite();
        const QList<QPair<QString, QStringList>> indexes = {
            { u"书籍归还清单"_s, { u"归还日期"_s, u"书籍索引"_s, u"读者索引"_s } },
            { u"期刊归还清单"_s, { u"归还日期"_s, u"期刊索引"_s, u"读者索引"_s } },
            { u"音像归还清单"_s, { u"归还日期"_s } },
        };
        QStringList names;
        for (const auto &[table, columns] : indexes) {
            Schema::Table one;
            one.name = table;
            const QString name = Schema::indexName(one, { columns });
            Db::exec(db, u"DROP INDEX %1"_s.arg(Dialect::quote(name)));
            createIndex(db, name, table, columns);
            names << name;
        }
        const SchemaUpgrade::Result r = SchemaUpgrade::run(db, {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        // SQLite puts empty values first in any index.
        QCOMPARE(r.added, sqlite ? QStringList() : names);
        for (const QString &name : std::as_const(names)) {
            QVERIFY(indexExists(db, name));
            if (!sqlite) {
                const QString made
                    = Db::scalar(db, u"SELECT indexdef FROM pg_indexes WHERE indexname = ?"_s, { name })
                          .toString();
                QVERIFY2(made.contains(u"\"归还日期\" NULLS FIRST"_s), qPrintable(made));
            }
        }
        QCOMPARE(SchemaUpgrade::run(db, {}).added, QStringList());
    }

    // An older database gets the indexes in the pinyin order, each in a unit
    // of its own; a connection opened afterwards writes to their tables and
    // a title click's first rows come from them.
    void pinyinIndexesAreMadeOnAnOlderDatabase()
    {
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        createOlderMainDatabase(db);
        const bool sqlite = Dialect::of(db).isSqlite();
        const QList<QPair<QString, QString>> indexes = {
            { u"读者资料"_s, u"读者姓名"_s },   { u"书籍借阅清单"_s, u"操作员"_s },
            { u"期刊借阅清单"_s, u"操作员"_s }, { u"音像借阅清单"_s, u"操作员"_s },
            { u"书籍归还清单"_s, u"操作员"_s }, { u"期刊归还清单"_s, u"操作员"_s },
            { u"音像归还清单"_s, u"操作员"_s },
        };
        QStringList names;
        for (const auto &[table, column] : indexes) {
            Schema::Table one;
            one.name = table;
            Schema::Index i;
            i.columns = { column };
            i.pinyin = true;
            names << Schema::indexName(one, i);
            QVERIFY(!indexExists(db, names.last()));
        }
        const SchemaUpgrade::Result r = SchemaUpgrade::run(db, {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        for (const QString &name : std::as_const(names)) {
            QVERIFY2(r.added.contains(name), qPrintable(name));
            QVERIFY(indexExists(db, name));
            if (!sqlite) {
                const QString made
                    = Db::scalar(db, u"SELECT indexdef FROM pg_indexes WHERE indexname = ?"_s, { name })
                          .toString();
                QVERIFY2(made.contains(u"COLLATE tsg_pinyin NULLS FIRST"_s), qPrintable(made));
            }
        }
        QCOMPARE(SchemaUpgrade::run(db, {}).added, QStringList());

        const QString other = t.connectionName() + u"_other"_s;
        {
            QSqlDatabase later = TestDb::openAnother(TestDb::currentEngine(), t.databaseName(), other);
            QVERIFY(later.isOpen());
            for (const QString &name : { u"张三"_s, u"阿Q"_s, u"北京"_s })
                Db::exec(
                    later,
                    u"INSERT INTO \"书籍归还清单\" (\"读者索引\", \"书籍索引\", \"操作员\") VALUES ('R1', 1, ?)"_s,
                    { name });
            QSqlQuery q = Db::exec(later,
                                   u"SELECT \"操作员\" FROM \"书籍归还清单\" "
                                   "ORDER BY \"操作员\" COLLATE \"tsg_pinyin\" DESC NULLS LAST"_s);
            QStringList names;
            while (q.next())
                names << q.value(0).toString();
            QCOMPARE(names, (QStringList { u"张三"_s, u"北京"_s, u"阿Q"_s }));
            later.close();
        }
        QSqlDatabase::removeDatabase(other);
    }

    // The title-order indexes that earlier versions made of the books go,
    // on the engine that had each.
    void formerTitleIndexesAreDropped()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        const QStringList kinds = { u"书籍名称"_s, u"标准ISBN"_s, u"作者信息"_s, u"出版社名"_s };
        const QStringList summed = { u"在馆状态"_s, u"藏书总量"_s, u"馆内剩余"_s, u"书籍价格"_s };
        const QStringList ranked = kinds + QStringList { u"中图分类"_s, u"分类名称"_s, u"借出次数"_s } + summed;
        Schema::Table books;
        books.name = u"书籍资料"_s;
        QList<QPair<QString, QStringList>> former; // name, columns
        if (Dialect::of(db).isSqlite()) {
            for (const QStringList &columns : { kinds + summed, ranked, ranked + QStringList { u"入库时间"_s } })
                former.append({ Schema::indexName(books, { columns }), columns });
        } else {
            former.append({ u"ix_书籍资料_书名次序"_s, kinds + QStringList { u"中图分类"_s, u"分类名称"_s } });
            former.append({ u"ix_书籍资料_书名过长"_s, { u"ID"_s } });
        }
        for (const auto &[name, columns] : former)
            createIndex(db, name, books.name, columns);
        const SchemaUpgrade::Result r = SchemaUpgrade::run(db, {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        QCOMPARE(r.added, QStringList());
        for (const auto &[name, columns] : former)
            QVERIFY2(!indexExists(db, name), qPrintable(name));
    }

    // An older catalogue without a column the title grouping names (here
    // 标准ISBN) upgrades all the same: no index step needs it.
    void olderBooksWithoutAnIsbnUpgrade()
    {
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        createOlderMainDatabase(db);
        Schema::Table books;
        books.name = u"书籍资料"_s;
        // SQLite drops no column an index names.
        Db::exec(db, u"DROP INDEX %1"_s.arg(Dialect::quote(Schema::indexName(books, { { u"标准ISBN"_s }, false, true }))));
        Db::exec(db, u"ALTER TABLE \"书籍资料\" DROP COLUMN \"标准ISBN\""_s);
        Db::exec(db, u"DROP INDEX %1"_s.arg(Dialect::quote(Schema::indexName(books, { { u"书籍编号"_s } }))));
        const SchemaUpgrade::Result r = SchemaUpgrade::run(db, {});
        QVERIFY2(r.ok(), qPrintable(r.errors.join(u'\n')));
        QVERIFY(r.added.contains(Schema::indexName(books, { { u"书籍编号"_s } })));
        QVERIFY(!Db::column(db, u"书籍资料"_s, u"标准ISBN"_s));
    }

    // What cannot be done is listed; the rest is done all the same.
    void failuresAreListedAndTheRestIsDone()
    {
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        const bool sqlite = TestDb::currentEngine() == TestDb::Engine::SQLite;
        // On SQLite the operators' table is made anew to get its key; a column
        // this version does not know must stop that rather than be dropped.
        createOlderMainDatabase(db, sqlite ? QStringList { u"旧列"_s } : QStringList());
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

    // A table whose columns cannot be read fails its step with the database's
    // text; it is not taken for a table the database does not have.
    void unreadableTableIsAFailureNotAMissingTable()
    {
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        createOlderMainDatabase(db);
        const QString types = u"读者类型"_s;
        SchemaUpgrade::Result r;
        {
            UnreadableTable blocked(t, types);
            QVERIFY_THROWS_EXCEPTION(DbError, Db::columns(db, types));
            QVERIFY_THROWS_EXCEPTION(DbError, Db::column(db, types, u"类型名称"_s));
            // A table that is not there is still an empty answer.
            QCOMPARE(Db::columns(db, u"公告栏"_s), QStringList());
            QVERIFY(!Db::tableExists(db, u"公告栏"_s));
            r = SchemaUpgrade::run(db, {});
        }
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors.first().startsWith(types + u"："_s), qPrintable(r.errors.first()));
        QVERIFY(r.errors.first().size() > types.size() + 1);
        QVERIFY(!Db::columns(db, types).contains(u"书籍续借次数"_s));
        // The other steps were done all the same.
        QVERIFY(r.added.contains(u"书籍借阅清单.允许续借"_s));

        const SchemaUpgrade::Result again = SchemaUpgrade::run(db, {});
        QVERIFY2(again.ok(), qPrintable(again.errors.join(u'\n')));
        QCOMPARE(again.added.size(), 4);
        QCOMPARE(value(db, u"SELECT \"书籍续借天数\" FROM \"读者类型\""_s).toInt(), 30);
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
