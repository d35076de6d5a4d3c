/*
 * Builds the old database by subtraction: it takes the current schema model, strikes out the
 * tables and columns listed here, and creates what is left before adding a few rows. A column
 * added to the model therefore appears in the old database too unless it is also listed here.
 */
#include "OlderDatabase.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/SchemaModel.h"

#include <QMap>

#include <algorithm>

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
} // namespace

void createOlderMainDatabase(const QSqlDatabase &db, const QStringList &extraOperatorColumns)
{
    const Dialect d = Dialect::of(db);
    // Taken by value, since the columns and indexes are cut down below and the model must stay
    // whole.
    for (Schema::Table t : Schema::tables(Schema::Database::Main)) {
        if (kMissingTables.contains(t.name))
            continue;
        const QStringList missing = kMissingColumns.value(t.name);
        t.columns.removeIf([&](const Schema::Column &c) { return missing.contains(c.name); });
        // An index over a removed column could not be created, so it goes as soon as one of its
        // columns is missing, even if the others remain.
        t.indexes.removeIf([&](const Schema::Index &i) {
            return i.pinyin // indexes an older version did not make
                || std::any_of(i.columns.begin(), i.columns.end(),
                               [&](const QString &c) { return missing.contains(c); });
        });
        for (const QString &extra : extraOperatorColumns) {
            // Extra columns go to the operator table alone, behind those left from the model.
            if (t.name == u"管理员"_s)
                t.columns.append({ extra });
        }
        Db::exec(db, Schema::createTableSql(d, t));
        for (const QString &sql : Schema::createIndexSql(d, t))
            Db::exec(db, sql);
    }
    // The inserts name only a few columns and leave the rest to their defaults, so a column that
    // becomes mandatory without a default in the model would make them fail.
    Db::exec(
        db,
        u"INSERT INTO \"读者类型\" (\"类型名称\", \"书籍借出天数\", \"杂志借出天数\") VALUES ('学生', 30, 10)"_s);
    Db::exec(db, u"INSERT INTO \"书籍借阅清单\" (\"读者索引\", \"书籍索引\") VALUES ('R001', 1)"_s);
    Db::exec(db, u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\") VALUES ('B001', '红楼梦')"_s);
    // Operators in the order they were added, not in name order.
    for (const QString &name : { u"zhang"_s, u"admin"_s })
        Db::exec(db, u"INSERT INTO \"管理员\" (\"用户名\", \"密码\") VALUES (?, 'x')"_s, { name });
}
