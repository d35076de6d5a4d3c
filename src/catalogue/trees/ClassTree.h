#pragma once

#include "core/Dialect.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The two classification trees (books: "图书类型", audio-visual items:
// "音像制品类型"), their node texts "code*name" and their cache files.
namespace catalogue {

enum class ClassKind { Book, AudioVisual };

QString classTable(ClassKind kind);
// Relative to the home folder: "excel/tree.txt", "excel/treeyx.txt".
QString classCacheFile(ClassKind kind);
QString classCachePath(ClassKind kind);

struct ClassNode
{
    QString text; // 分类号 + "*" + 分类名称
    qint64 id = 0; // the row's ID in the editors; 0 in every other tree
    QList<ClassNode> children;

    bool operator==(const ClassNode &other) const = default;
};
using ClassTree = QList<ClassNode>;

QString nodeText(const QString &code, const QString &name);
// Part 0 (the code) and part 1 (the name) of a node text split at "*";
// `ok` is false for an empty text. A text without "*" is all code.
struct NodeParts
{
    QString code;
    QString name;
    bool ok = false;
};
NodeParts splitNodeText(const QString &text);

// Why a code and name cannot be stored; empty when they can. Both must be
// non-empty after trimming and free of "*", which would make the node text
// split wrongly everywhere.
QString classInputError(const QString &code, const QString &name);

int nodeCount(const ClassTree &tree);

namespace ClassTrees {

// Builds the tree from the table: roots are the rows with 父号 0, children
// follow 父号, siblings in 分类号 order. One query; each row is placed at most
// once, so a cycle or a parent that does not exist cannot loop: such rows
// are reached by no tree. A NULL code or name shows as empty text.
ClassTree build(const QSqlDatabase &db, ClassKind kind, bool withIds);
// The subtrees below one row (the children of parentId with theirs).
ClassTree buildBelow(const QSqlDatabase &db, ClassKind kind, qint64 parentId, bool withIds);

// The cache form: GBK, one line per node in depth-first order, one TAB per
// level, CR LF after each line; no IDs. An empty tree is an empty file.
QByteArray toCacheBytes(const ClassTree &tree);

struct Loaded
{
    ClassTree tree; // what was read; on an error, the nodes before the bad line
    QString error; // empty when the whole file was read
    bool ok() const { return error.isEmpty(); }
};
// Reads the cache form: the depth of a line is its number of leading TABs or
// spaces. A line more than one level deeper than the line before stops the
// load with an error naming the level and the line.
Loaded fromCacheBytes(const QByteArray &bytes);

// Writes the file whole or not at all; the folder is created when missing.
bool saveCache(const QString &path, const ClassTree &tree, QString *error = nullptr);
Loaded loadCache(const QString &path);

// What a window that shows a tree does: reads the cache when the file exists
// (also when it is empty), otherwise builds the tree from the table and
// saves it as the cache. Throws DbError when the table cannot be read.
Loaded loadOrBuild(const QSqlDatabase &db, ClassKind kind, const QString &cachePath);

} // namespace ClassTrees

// Writes to the class tables for the editors. Each refuses input that
// classInputError refuses (DbError carrying that message) before any SQL.
namespace ClassRows {

// Inserts a class under parentId (0: top level); returns the new row's ID.
qint64 insert(const QSqlDatabase &db, ClassKind kind, qint64 parentId, const QString &code,
              const QString &name);
// Sets code and name of one row in one statement.
void update(const QSqlDatabase &db, ClassKind kind, qint64 id, const QString &code, const QString &name);
// The row and every row below it through 父号, cycle-safe.
QList<qint64> subtreeIds(const QSqlDatabase &db, ClassKind kind, qint64 id);
// Deletes the row and its whole subtree in one transaction; returns the
// number of rows deleted.
int removeSubtree(const QSqlDatabase &db, ClassKind kind, qint64 id);

} // namespace ClassRows

// What a click on a class node gives a list window.
struct ClassFilter
{
    enum class Action { None, ShowAll, Filter };
    Action action = Action::None;
    QString code;
    // "substr(column, 1, n) = ?" with the code as its one bound value; n is
    // the code's length in characters.
    QString where;
    QVariantList binds;
};
// column: the list's class column ("中图分类" or "分类号"); showAllWord: the
// node text that runs the window's show-all command ("全部图书", "全部期刊").
ClassFilter classFilter(const QString &nodeText, const QString &column, const QString &showAllWord,
                        const Dialect &dialect);

} // namespace catalogue
