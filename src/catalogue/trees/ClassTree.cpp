/*
 * Converts the class trees between three forms: table rows linked by 父号, nested ClassNode lists,
 * and indented cache text. buildBelow reads the table and nests its rows, while toCacheBytes and
 * fromCacheBytes go to and from the text. loadOrBuild prefers an existing cache to the table. The
 * ClassRows functions write the table alone, so the cache keeps its old content until saveCache is
 * called. classFilter turns the text of a clicked node into a query condition.
 */
#include "catalogue/trees/ClassTree.h"

#include "core/Bast.h"
#include "core/Db.h"
#include "core/FileWrite.h"
#include "core/Gbk.h"
#include "core/Home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace catalogue {

namespace {

// The table's own spelling of its key ("ID" in the schema).
QString idColumn(const QSqlDatabase &db, const QString &table)
{
    // Callers quote this name, and a database that matches quoted names by case needs the exact
    // spelling.
    return Db::column(db, table, QStringLiteral("ID")).value_or(QStringLiteral("ID"));
}

// What a node needs from its table row. The parent is not kept here, since it is the key of the
// hash the rows are grouped in.
struct Row
{
    qint64 id = 0;
    QString text;
};

// All rows, grouped by parent, each group in 分类号 order.
QHash<qint64, QList<Row>> childrenByParent(const QSqlDatabase &db, ClassKind kind)
{
    const QString table = classTable(kind);
    const QString id = Dialect::quote(idColumn(db, table));
    // Rows without a 父号 are left out because toLongLong would read NULL as 0 and turn them into
    // roots. The ID as second sort key gives classes with equal codes a fixed order. Appending in
    // result order keeps that order within each group.
    QSqlQuery query = Db::exec(
        db,
        QStringLiteral(
            R"(SELECT %1, "父号", "分类号", "分类名称" FROM %2 WHERE "父号" IS NOT NULL ORDER BY "分类号", %1)")
            .arg(id, Dialect::quote(table)));
    QHash<qint64, QList<Row>> children;
    while (query.next()) {
        Row r;
        r.id = query.value(0).toLongLong();
        r.text = nodeText(query.value(2).toString(), query.value(3).toString());
        children[query.value(1).toLongLong()].append(r);
    }
    return children;
}

// Appends the children of parentId to the list, each with its own subtree, depth first. The placed
// set is shared by the whole recursion. If 5 is the parent of 7 and 7 the parent of 5, a build
// below 5 places 7, then finds 5 already placed and stops.
void addChildren(QList<ClassNode> &into, qint64 parentId, const QHash<qint64, QList<Row>> &children,
                 QSet<qint64> &placed, bool withIds)
{
    const auto it = children.constFind(parentId);
    if (it == children.constEnd())
        return;
    for (const Row &r : *it) {
        if (placed.contains(r.id))
            continue;
        // Marked before descending, so that a cycle leading back to this row ends inside its own
        // subtree.
        placed.insert(r.id);
        ClassNode node;
        node.text = r.text;
        // The == of ClassNode compares IDs too, so a tree meant to be compared with one read from
        // the cache must be built without them.
        node.id = withIds ? r.id : 0;
        addChildren(node.children, r.id, children, placed, withIds);
        into.append(std::move(node));
    }
}

// A node text must not change the line structure of the cache: TAB, CR and
// LF inside it become spaces, and leading blanks (read back as depth) go.
QString cacheLineText(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    // This runs after the replacement above, so a leading TAB that became a space is dropped as
    // well: TAB followed by "A*x" ends as "A*x".
    qsizetype start = 0;
    while (start < t.size() && t.at(start) == QLatin1Char(' '))
        ++start;
    return t.mid(start);
}

// Writes a node before its children and indents by depth alone, which is what fromCacheBytes needs
// to find each parent again.
void writeNodes(QByteArray &out, const QList<ClassNode> &nodes, int depth)
{
    for (const ClassNode &n : nodes) {
        out.append(QByteArray(depth, '\t'));
        out.append(Gbk::encode(cacheLineText(n.text)));
        out.append("\r\n");
        writeNodes(out, n.children, depth + 1);
    }
}

void countNodes(const QList<ClassNode> &nodes, int &n)
{
    for (const ClassNode &c : nodes) {
        ++n;
        countNodes(c.children, n);
    }
}

} // namespace

QString classTable(ClassKind kind)
{
    return kind == ClassKind::Book ? QStringLiteral("图书类型") : QStringLiteral("音像制品类型");
}

QString classCacheFile(ClassKind kind)
{
    return kind == ClassKind::Book ? QStringLiteral("excel/tree.txt") : QStringLiteral("excel/treeyx.txt");
}

QString classCachePath(ClassKind kind)
{
    return Home::path(classCacheFile(kind));
}

QString nodeText(const QString &code, const QString &name)
{
    // The "*" is there even when code and name are both empty. The node's cache line is then never
    // blank, and fromCacheBytes does not skip it.
    return code + QLatin1Char('*') + name;
}

NodeParts splitNodeText(const QString &text)
{
    NodeParts p;
    const QStringList parts = TBast::SplitString(text, QStringLiteral("*"));
    if (parts.isEmpty())
        return p;
    p.ok = true;
    p.code = parts.at(0);
    // Parts after the second are not used.
    p.name = parts.size() > 1 ? parts.at(1) : QString();
    return p;
}

QString classInputError(const QString &code, const QString &name)
{
    // Trimming serves the test only. The caller must trim the values itself if blanks should not
    // be stored.
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        return QStringLiteral("分类号和分类名必须填写！");
    if (code.contains(QLatin1Char('*')) || name.contains(QLatin1Char('*')))
        return QStringLiteral("分类号和分类名不能含有“*”！");
    return {};
}

int nodeCount(const ClassTree &tree)
{
    int n = 0;
    countNodes(tree, n);
    return n;
}

namespace ClassTrees {

ClassTree build(const QSqlDatabase &db, ClassKind kind, bool withIds)
{
    return buildBelow(db, kind, 0, withIds);
}

ClassTree buildBelow(const QSqlDatabase &db, ClassKind kind, qint64 parentId, bool withIds)
{
    // The whole table is read even for a small branch, so calling this once for each node would
    // repeat the full query every time.
    const QHash<qint64, QList<Row>> children = childrenByParent(db, kind);
    ClassTree tree;
    // The start row counts as placed: a row with ID 0 among the roots, or a
    // cycle back to the start, is not placed below itself.
    QSet<qint64> placed { parentId };
    addChildren(tree, parentId, children, placed, withIds);
    return tree;
}

QByteArray toCacheBytes(const ClassTree &tree)
{
    QByteArray out;
    writeNodes(out, tree, 0);
    return out;
}

Loaded fromCacheBytes(const QByteArray &bytes)
{
    Loaded result;
    // The last node at each depth of the current path; appending to a list
    // only moves the elements of that list, which the path then replaces.
    QList<ClassNode *> path;
    const QStringList lines = Gbk::decode(bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // A line ending in LF alone is read as well. The CR LF after the last line leaves one
        // empty piece, which is skipped below.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        int level = 0;
        while (level < line.size()
               && (line.at(level) == QLatin1Char('\t') || line.at(level) == QLatin1Char(' ')))
            ++level;
        const QString text = line.mid(level);
        if (text.isEmpty())
            continue;
        ClassNode node;
        node.text = text;
        // The first node becomes a root whatever its indentation, as there is no earlier line to
        // measure it against.
        if (path.isEmpty()) {
            result.tree.append(node);
            path.append(&result.tree.last());
            continue;
        }
        const int current = int(path.size()) - 1;
        // After a root, current is 0, so level 1 is a child and level 2 has no parent to go to.
        // The reported number counts blank lines too, so it matches the position in the file.
        if (level > current + 1) {
            result.error = QStringLiteral("第%1行的层级(%2)无效：%3").arg(i + 1).arg(level).arg(text);
            return result;
        }
        if (level == current + 1) {
            path.last()->children.append(node);
            path.append(&path.last()->children.last());
            continue;
        }
        // Same depth or shallower: the path is cut back to this level and its last entry replaced.
        // With A at level 0 and B at level 1 the path is A, B. A line C at level 1 joins A's
        // children and the path becomes A, C; a line D at level 0 then joins the roots and leaves
        // only D.
        path.resize(level + 1);
        QList<ClassNode> &siblings = level == 0 ? result.tree : path.at(level - 1)->children;
        siblings.append(node);
        path[level] = &siblings.last();
    }
    return result;
}

bool saveCache(const QString &path, const ClassTree &tree, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString reason;
    // The text is complete in memory before the file is touched.
    if (!FileWrite::replace(path, toCacheBytes(tree), &reason)) {
        if (error)
            *error = QStringLiteral("分类树文件“%1”无法写入：%2").arg(path, reason);
        return false;
    }
    return true;
}

Loaded loadCache(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Loaded result;
        result.error = file.errorString();
        return result;
    }
    return fromCacheBytes(file.readAll());
}

Loaded loadOrBuild(const QSqlDatabase &db, ClassKind kind, const QString &cachePath)
{
    // An existing cache that cannot be read gives an error, not a rebuild from the table.
    if (QFileInfo::exists(cachePath))
        return loadCache(cachePath);
    Loaded result;
    result.tree = build(db, kind, false);
    QString error;
    // The built tree is returned even when saving fails, so a Loaded with an error can still hold
    // a full tree.
    if (!saveCache(cachePath, result.tree, &error))
        result.error = error;
    return result;
}

} // namespace ClassTrees

namespace ClassRows {

namespace {
// Throws the message as a DbError, so the editors handle refused input and database errors in one
// catch.
void checkInput(const QString &code, const QString &name)
{
    const QString error = classInputError(code, name);
    if (!error.isEmpty())
        throw DbError(error);
}
} // namespace

qint64 insert(const QSqlDatabase &db, ClassKind kind, qint64 parentId, const QString &code,
              const QString &name)
{
    checkInput(code, name);
    const QString table = classTable(kind);
    // RETURNING delivers the ID with the insert itself. Searching for the new row by code could
    // hit another row with the same code.
    QSqlQuery query = Db::exec(
        db,
        QStringLiteral(R"(INSERT INTO %1 ("父号", "分类号", "分类名称") VALUES (?, ?, ?) RETURNING %2)")
            .arg(Dialect::quote(table), Dialect::quote(idColumn(db, table))),
        { parentId, code, name });
    if (!query.next())
        throw DbError(QStringLiteral("%1: 新记录没有返回ID").arg(table));
    return query.value(0).toLongLong();
}

// Children refer to their parent by ID, not by code, so a new code leaves the subtree attached.
void update(const QSqlDatabase &db, ClassKind kind, qint64 id, const QString &code, const QString &name)
{
    checkInput(code, name);
    const QString table = classTable(kind);
    Db::exec(db,
             QStringLiteral(R"(UPDATE %1 SET "分类号" = ?, "分类名称" = ? WHERE %2 = ?)")
                 .arg(Dialect::quote(table), Dialect::quote(idColumn(db, table))),
             { code, name, id });
}

QList<qint64> subtreeIds(const QSqlDatabase &db, ClassKind kind, qint64 id)
{
    const QString table = classTable(kind);
    QSqlQuery query = Db::exec(db,
                               QStringLiteral(R"(SELECT %1, "父号" FROM %2 WHERE "父号" IS NOT NULL)")
                                   .arg(Dialect::quote(idColumn(db, table)), Dialect::quote(table)));
    QHash<qint64, QList<qint64>> children;
    while (query.next())
        children[query.value(1).toLongLong()].append(query.value(0).toLongLong());
    QList<qint64> ids { id };
    QSet<qint64> seen { id };
    // The list grows while it is walked, so each ID found is later searched for children itself.
    // With 2 and 3 under 1 and 4 under 2, the result is 1, 2, 3, 4. Access by index stays valid
    // when append moves the elements.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        for (qint64 child : children.value(ids.at(i))) {
            if (!seen.contains(child)) {
                seen.insert(child);
                ids.append(child);
            }
        }
    }
    return ids;
}

int removeSubtree(const QSqlDatabase &db, ClassKind kind, qint64 id)
{
    const QString table = classTable(kind);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                            .arg(Dialect::quote(table), Dialect::quote(idColumn(db, table)));
    // Opened before the IDs are read, so the search and the deletes belong together. A DbError on
    // the way leaves before commit, and no partly deleted subtree is committed.
    Db::Transaction t(db);
    int deleted = 0;
    for (qint64 rowId : subtreeIds(db, kind, id))
        deleted += Db::execCount(db, sql, { rowId });
    t.commit();
    return deleted;
}

} // namespace ClassRows

ClassFilter classFilter(const QString &text, const QString &column, const QString &showAllWord,
                        const Dialect &dialect)
{
    ClassFilter f;
    if (text.isEmpty())
        return f;
    // Tested before splitting, because a word without "*" would otherwise be taken for a class
    // code.
    if (text == showAllWord) {
        f.action = ClassFilter::Action::ShowAll;
        return f;
    }
    const NodeParts parts = splitNodeText(text);
    if (!parts.ok)
        return f;
    f.action = ClassFilter::Action::Filter;
    f.code = parts.code;
    // Matches the class and whatever extends its code: "I2*x" gives the code "I2" and a length of
    // 2, which finds "I2" and "I247" but not "I3".
    f.where = dialect.startsWith(Dialect::quote(column), int(parts.code.size()));
    f.binds = { parts.code };
    return f;
}

} // namespace catalogue
