#include "core/SchemaUpgrade.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/PinyinCollation.h"
#include "core/Schema.h"
#include "core/SchemaModel.h"

#include <QDir>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace SchemaUpgrade {

namespace {

using Schema::Column;
using Schema::Table;

// One column and what must be written when it has just been added.
struct ColumnStep
{
    QString column;
    QString initialise; // an UPDATE run in the same unit; empty: the default suffices
};

struct Step
{
    QString table;
    QList<ColumnStep> columns; // empty: the table itself is made when missing
    std::function<void(const QSqlDatabase &, const Options &)> seed; // for a table just made
};

QList<Step> steps()
{
    const QString books = QStringLiteral("书籍资料");
    const QString writeOff = QStringLiteral("书籍注销");
    const QString contents = QStringLiteral("期刊目录");
    auto columns = [](const QStringList &names) {
        QList<ColumnStep> out;
        for (const QString &n : names)
            out.append({ n, {} });
        return out;
    };
    auto table = [](const char *name) { return Step { QString::fromUtf8(name), {}, {} }; };
    return {
        { QStringLiteral("参数设置"), columns({ QStringLiteral("还书") }), {} },
        { books, columns({ QStringLiteral("bookimage") }), {} },
        { contents,
          columns({ QStringLiteral("期刊名称"), QStringLiteral("期刊刊次"), QStringLiteral("标题"),
                    QStringLiteral("关键词"), QStringLiteral("作者"), QStringLiteral("备注"),
                    QStringLiteral("作者2"), QStringLiteral("作者3") }),
          {} },
        { writeOff, columns({ QStringLiteral("bookimage"), QStringLiteral("馆藏地") }), {} },
        table("申请归还"),
        table("音像借阅清单"),
        table("音像归还清单"),
        { books,
          { { QStringLiteral("收藏次数"), QStringLiteral(R"(UPDATE "书籍资料" SET "收藏次数" = 0)") },
            { QStringLiteral("类型"), {} },
            { QStringLiteral("年龄"), {} } },
          {} },
        { writeOff,
          columns({ QStringLiteral("收藏次数"), QStringLiteral("类型"), QStringLiteral("年龄") }),
          {} },
        table("我的收藏"),
        table("我的借书车"),
        table("我的评论"),
        table("关于我们"),
        table("加入我们"),
        { QStringLiteral("联系我们"),
          {},
          [](const QSqlDatabase &db, const Options &) {
              Db::exec(db, QStringLiteral(R"(INSERT INTO "联系我们" ("联系我们") VALUES (?))"),
                       { QStringLiteral("图书馆") });
          } },
        table("选书指南"),
        table("阅读讲堂"),
        table("常见问题"),
        { QStringLiteral("userlogin"),
          {},
          [](const QSqlDatabase &db, const Options &o) {
              Db::exec(db,
                       QStringLiteral(R"(INSERT INTO "userlogin" ("username", "userpass") VALUES (?, ?))"),
                       { QStringLiteral("超级用户"), o.initialWebPassword });
          } },
        { QStringLiteral("公告栏"), columns({ QStringLiteral("阅读次数") }), {} },
        { QStringLiteral("读者资料"), columns({ QStringLiteral("身份证号") }), {} },
        { QStringLiteral("读者类型"),
          { { QStringLiteral("书籍续借次数"), QStringLiteral(R"(UPDATE "读者类型" SET "书籍续借次数" = 1)") },
            { QStringLiteral("书籍续借天数"),
              QStringLiteral(R"(UPDATE "读者类型" SET "书籍续借天数" = "书籍借出天数")") },
            { QStringLiteral("期刊续借次数"), QStringLiteral(R"(UPDATE "读者类型" SET "期刊续借次数" = 1)") },
            { QStringLiteral("期刊续借天数"),
              QStringLiteral(R"(UPDATE "读者类型" SET "期刊续借天数" = "杂志借出天数")") } },
          {} },
        { QStringLiteral("书籍借阅清单"),
          { { QStringLiteral("允许续借"), QStringLiteral(R"(UPDATE "书籍借阅清单" SET "允许续借" = 1)") },
            { QStringLiteral("已经续借"), QStringLiteral(R"(UPDATE "书籍借阅清单" SET "已经续借" = 0)") } },
          {} },
        { QStringLiteral("期刊借阅清单"),
          { { QStringLiteral("允许续借"), QStringLiteral(R"(UPDATE "期刊借阅清单" SET "允许续借" = 1)") },
            { QStringLiteral("已经续借"), QStringLiteral(R"(UPDATE "期刊借阅清单" SET "已经续借" = 0)") } },
          {} },
        // The operators' insertion order, which log-in and the operator list read.
        { QStringLiteral("管理员"), columns({ QStringLiteral("ID") }), {} },
    };
}

// Plain indexes this version reads that older databases lack or made
// otherwise, each made in place of the narrower indexes it widens (those
// that are there).
struct IndexStep
{
    QString table;
    QStringList columns; // of the schema's index
    QList<QStringList> replaces = {}; // the columns of each index it widens
    bool pinyin = false; // the schema's index in the pinyin order
};

QList<IndexStep> indexSteps()
{
    const QString date = QStringLiteral("归还日期");
    const QString reader = QStringLiteral("读者索引");
    return {
        { QStringLiteral("书籍资料"), { QStringLiteral("书籍编号") } },
        { QStringLiteral("书籍资料"), { QStringLiteral("入库时间") } },
        { QStringLiteral("期刊资料"), { QStringLiteral("期刊编号") } },
        { QStringLiteral("书籍归还清单"), { date, QStringLiteral("书籍索引"), reader }, { { date } } },
        { QStringLiteral("期刊归还清单"), { date, QStringLiteral("期刊索引"), reader }, { { date } } },
        { QStringLiteral("书籍归还清单"), { QStringLiteral("罚款金额") } },
        { QStringLiteral("期刊归还清单"), { QStringLiteral("罚款金额") } },
        { QStringLiteral("音像归还清单"), { date } },
        // A title click's order of the texts that large lists are sorted by.
        { QStringLiteral("读者资料"), { QStringLiteral("读者姓名") }, {}, true },
        { QStringLiteral("书籍借阅清单"), { QStringLiteral("操作员") }, {}, true },
        { QStringLiteral("期刊借阅清单"), { QStringLiteral("操作员") }, {}, true },
        { QStringLiteral("音像借阅清单"), { QStringLiteral("操作员") }, {}, true },
        { QStringLiteral("书籍归还清单"), { QStringLiteral("操作员") }, {}, true },
        { QStringLiteral("期刊归还清单"), { QStringLiteral("操作员") }, {}, true },
        { QStringLiteral("音像归还清单"), { QStringLiteral("操作员") }, {}, true },
    };
}

// Whether indexes in the pinyin order can be made: the collation is there
// (run() makes it first; a server without ICU has none).
bool pinyinPossible(const QSqlDatabase &db)
{
    return Dialect::of(db).isSqlite() || PinyinCollation::existsOnPostgres(db, PinyinCollation::quotedName());
}

// The title-order indexes of 书籍资料 that earlier versions made for the
// rankings and the counts of titles, on the engine that had each: no
// statement reads them any more, and the wide ones held columns that every
// lend changes.
QStringList formerTitleIndexes(const Dialect &d)
{
    if (d.isSqlite())
        return {
            QStringLiteral(
                "ix_书籍资料_书籍名称_标准ISBN_作者信息_出版社名_在馆状态_藏书总量_馆内剩余_书籍价格"),
            QStringLiteral(
                "ix_书籍资料_书籍名称_标准ISBN_作者信息_出版社名_中图分类_分类名称_借出次数_在馆状态_"
                "藏书总量_馆内剩余_书籍价格"),
            QStringLiteral(
                "ix_书籍资料_书籍名称_标准ISBN_作者信息_出版社名_中图分类_分类名称_借出次数_在馆状态_"
                "藏书总量_馆内剩余_书籍价格_入库时间"),
        };
    return { QStringLiteral("ix_书籍资料_书名次序"), QStringLiteral("ix_书籍资料_书名过长") };
}

bool indexExists(const QSqlDatabase &db, const QString &name)
{
    const QString sql = Dialect::of(db).isSqlite()
        ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?")
        : QStringLiteral(
            "SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?");
    return Db::scalar(db, sql, { name }).toLongLong() > 0;
}

// Whether the index is there as the schema declares it. Earlier versions
// made the return dates' indexes on PostgreSQL with empty values last, an
// order no title click asks for.
bool indexAsDeclared(const QSqlDatabase &db, const QString &name, const Schema::Index &i)
{
    if (!i.emptyFirst || Dialect::of(db).isSqlite())
        return indexExists(db, name);
    const QString made = Db::scalar(db, QStringLiteral(R"(SELECT indexdef FROM pg_indexes
WHERE schemaname = current_schema() AND indexname = ?)"),
                                    { name })
                             .toString();
    return made.contains(QStringLiteral(" NULLS FIRST"));
}

const Column *columnOf(const Table &t, const QString &name)
{
    for (const Column &c : t.columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

void makeTable(const QSqlDatabase &db, const Table &t)
{
    const Dialect d = Dialect::of(db);
    Db::exec(db, Schema::createTableSql(d, t));
    Table indexed = t;
    if (!pinyinPossible(db))
        indexed.indexes.removeIf([](const Schema::Index &i) { return i.pinyin; });
    for (const QString &sql : Schema::createIndexSql(d, indexed))
        Db::exec(db, sql);
}

// SQLite cannot add a key column to a table: the table is made anew under
// its own name with the rows copied in their insertion order, which numbers
// them in that order.
void rebuildWithKey(const QSqlDatabase &db, const Table &t, const QString &key)
{
    QStringList kept;
    for (const QString &name : Db::columns(db, t.name)) {
        // A column this version does not know would be lost with the old table.
        if (!columnOf(t, name))
            throw DbError(QStringLiteral("表中有本版本不认识的列“%1”，不能重建").arg(name));
        kept << Dialect::quote(name);
    }
    const QString old = t.name + QStringLiteral("_升级前");
    Db::exec(db,
             QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Dialect::quote(t.name), Dialect::quote(old)));
    // Indexes keep their names on the renamed table; they go with it.
    for (const Schema::Index &i : t.indexes)
        Db::exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(Dialect::quote(Schema::indexName(t, i))));
    makeTable(db, t);
    const QString list = kept.join(QStringLiteral(", "));
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                 .arg(Dialect::quote(t.name), list, Dialect::quote(old)));
    Db::exec(db, QStringLiteral("DROP TABLE %1").arg(Dialect::quote(old)));
}

void addColumn(const QSqlDatabase &db, const Table &t, const Column &c)
{
    const Dialect d = Dialect::of(db);
    if (c.type == Schema::Type::AutoKey && d.isSqlite()) {
        rebuildWithKey(db, t, c.name);
        return;
    }
    Db::exec(
        db,
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Dialect::quote(t.name), Schema::columnSql(d, c)));
}

// The older program stored true as -1; this version's booleans are 0 and 1,
// which its readers compare with and SQLite's checks demand of a copied row.
// PostgreSQL's boolean type holds no -1.
QStringList booleansWithOldTrue(const QSqlDatabase &db, const Table &t, const QStringList &present)
{
    QStringList statements;
    if (!Dialect::of(db).isSqlite())
        return statements;
    for (const Column &c : t.columns) {
        if (c.type != Schema::Type::Boolean)
            continue;
        for (const QString &name : present) {
            if (name.compare(c.name, Qt::CaseInsensitive) == 0)
                statements << QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %2 = -1")
                                  .arg(Dialect::quote(t.name), Dialect::quote(name));
        }
    }
    return statements;
}

// A text column an older database declared narrower than this version does
// (密码 varchar(50), too short for a hash), with the type to widen it to.
// SQLite's declared widths limit nothing.
struct Widening
{
    QString column; // the database's spelling
    QString type;
};

QList<Widening> narrowerColumns(const QSqlDatabase &db, const Table &t)
{
    QList<Widening> out;
    const Dialect d = Dialect::of(db);
    if (!d.isPostgres())
        return out;
    QSqlQuery rows = Db::exec(db, QStringLiteral(R"(SELECT column_name, character_maximum_length
FROM information_schema.columns
WHERE table_schema = current_schema() AND table_name = ? AND character_maximum_length IS NOT NULL)"),
                              { t.name });
    while (rows.next()) {
        const QString name = rows.value(0).toString();
        const int length = rows.value(1).toInt();
        for (const Column &c : t.columns) {
            if (c.name.compare(name, Qt::CaseInsensitive) != 0
                || (c.type != Schema::Type::Text && c.type != Schema::Type::Memo))
                continue;
            const int width = c.type == Schema::Type::Text ? c.width : 0;
            if (width == 0 || length < width)
                out.append({ name, width == 0 ? d.memoType() : d.textType(width) });
        }
    }
    return out;
}

// What the tables have is made to fit this version before anything is
// added: each table's old booleans in one unit, each widening in its own,
// the operators' table (the log-in's hash) before the rest.
void fitOlderColumns(const QSqlDatabase &db, Result &result)
{
    auto inUnit = [&](const QString &what, const std::function<void()> &work) {
        try {
            Db::Transaction tx(db);
            work();
            tx.commit();
            return true;
        } catch (const DbError &e) {
            result.errors << what + QStringLiteral("：") + e.message();
            return false;
        }
    };
    QList<const Table *> tables;
    for (const Table &t : Schema::tables(Schema::Database::Main))
        tables.insert(t.name == QStringLiteral("管理员") ? 0 : tables.size(), &t);
    for (const Table *t : std::as_const(tables)) {
        QStringList booleans;
        QList<Widening> narrow;
        try {
            const QStringList present = Db::columns(db, t->name);
            if (present.isEmpty())
                continue;
            booleans = booleansWithOldTrue(db, *t, present);
            narrow = narrowerColumns(db, *t);
        } catch (const DbError &e) {
            result.errors << t->name + QStringLiteral("：") + e.message();
            continue;
        }
        if (!booleans.isEmpty())
            inUnit(t->name, [&] {
                for (const QString &sql : std::as_const(booleans))
                    Db::exec(db, sql);
            });
        for (const Widening &w : std::as_const(narrow)) {
            const QString what = t->name + QLatin1Char('.') + w.column;
            if (inUnit(what, [&] {
                    Db::exec(db,
                             QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                                 .arg(Dialect::quote(t->name), Dialect::quote(w.column), w.type));
                }))
                result.widened << what;
        }
    }
}

} // namespace

Result run(const QSqlDatabase &db, const Options &options)
{
    Result result;
    // Each addition and its initial values are one unit: a column is never
    // left without them, and a failed one leaves the table as it was.
    auto unit = [&](const QString &what, const std::function<void()> &work) {
        try {
            Db::Transaction tx(db);
            work();
            tx.commit();
            result.added << what;
        } catch (const DbError &e) {
            result.errors << what + QStringLiteral("：") + e.message();
        }
    };
    // Outside every unit: on PostgreSQL a failed CREATE would end the
    // unit's transaction.
    PinyinCollation::ensure(db);
    fitOlderColumns(db, result);
    for (const Step &step : steps()) {
        const Table *t = Schema::findTable(Schema::Database::Main, step.table);
        if (!t) {
            result.errors << step.table + QStringLiteral("：") + QStringLiteral("不认识的表");
            continue;
        }
        // What the table has is read first; a read that fails is this step's
        // failure, never taken for a table the database does not have.
        QStringList present;
        try {
            present = Db::columns(db, t->name);
        } catch (const DbError &e) {
            result.errors << t->name + QStringLiteral("：") + e.message();
            continue;
        }
        if (step.columns.isEmpty()) {
            if (present.isEmpty())
                unit(t->name, [&] {
                    makeTable(db, *t);
                    if (step.seed)
                        step.seed(db, options);
                });
            continue;
        }
        if (present.isEmpty())
            continue; // a table this database never had
        for (const ColumnStep &cs : step.columns) {
            const Column *c = columnOf(*t, cs.column);
            if (!c) {
                result.errors << t->name + QLatin1Char('.') + cs.column + QStringLiteral("：")
                        + QStringLiteral("不认识的列");
                continue;
            }
            if (present.contains(c->name, Qt::CaseInsensitive))
                continue;
            unit(t->name + QLatin1Char('.') + c->name, [&] {
                addColumn(db, *t, *c);
                if (!cs.initialise.isEmpty())
                    Db::exec(db, cs.initialise);
            });
        }
    }
    for (const QString &name : formerTitleIndexes(Dialect::of(db))) {
        try {
            if (indexExists(db, name))
                Db::exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(Dialect::quote(name)));
        } catch (const DbError &e) {
            result.errors << name + QStringLiteral("：") + e.message();
        }
    }
    for (const IndexStep &step : indexSteps()) {
        const Table *t = Schema::findTable(Schema::Database::Main, step.table);
        if (!t)
            continue;
        Table one = *t; // with the step's index only
        one.indexes.clear();
        for (const Schema::Index &i : t->indexes) {
            if (i.columns == step.columns && !i.unique && !i.lowerCase && i.pinyin == step.pinyin)
                one.indexes << i;
        }
        if (one.indexes.isEmpty() || (step.pinyin && !pinyinPossible(db)))
            continue;
        const QString name = Schema::indexName(one, one.indexes.first());
        try {
            // A table this database never had, a column it lacks, or made already.
            const QStringList present = Db::columns(db, one.name);
            const bool complete = std::all_of(step.columns.cbegin(), step.columns.cend(), [&](const QString &c) {
                return present.contains(c, Qt::CaseInsensitive);
            });
            if (!complete || indexAsDeclared(db, name, one.indexes.first()))
                continue;
        } catch (const DbError &e) {
            result.errors << name + QStringLiteral("：") + e.message();
            continue;
        }
        unit(name, [&] {
            Db::exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(Dialect::quote(name)));
            Db::exec(db, Schema::createIndexSql(Dialect::of(db), one).first());
            for (const QStringList &replaced : step.replaces) {
                Schema::Index old = one.indexes.first();
                old.columns = replaced;
                Db::exec(db,
                         QStringLiteral("DROP INDEX IF EXISTS %1")
                             .arg(Dialect::quote(Schema::indexName(one, old))));
            }
        });
    }
    if (!options.homeDir.isEmpty()) {
        const QString dir = QDir(options.homeDir).filePath(QStringLiteral("bookpic/x"));
        if (!QDir().mkpath(dir))
            result.errors << QStringLiteral("无法创建文件夹 ") + QDir::toNativeSeparators(dir);
    }
    // A table that cannot be read fails each pass over it the same way.
    result.errors.removeDuplicates();
    return result;
}

} // namespace SchemaUpgrade
