/*
 * Converts class trees between ClassNode values and QTreeWidget items, in both directions. Filling
 * walks the nodes depth first and stores a nonzero ID with its item; reading back walks the items
 * the same way and recovers text and ID. LoadClassTree puts a cached or freshly built tree on
 * screen, and selectedClassFilter turns the selected item into a list filter.
 */
#include "catalogue/trees/ClassTreeView.h"

#include "core/Db.h"
#include "core/Messages.h"

#include <QTreeWidget>

namespace catalogue {

namespace {
ClassNode nodeOf(const QTreeWidgetItem *item)
{
    ClassNode n;
    n.text = item->text(0);
    n.id = classId(item);
    for (int i = 0; i < item->childCount(); ++i)
        n.children.append(nodeOf(item->child(i)));
    return n;
}
} // namespace

QTreeWidgetItem *addClassItem(QTreeWidget *tree, QTreeWidgetItem *parent, const ClassNode &node)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node.text);
    // A node without an ID gets no role data; classId reads the missing value back as 0, so the
    // round trip keeps it.
    if (node.id != 0)
        item->setData(0, ClassIdRole, node.id);
    return item;
}

void addClassNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const ClassTree &nodes)
{
    for (const ClassNode &n : nodes) {
        QTreeWidgetItem *item = addClassItem(tree, parent, n);
        addClassNodes(tree, item, n.children);
    }
}

void fillClassTree(QTreeWidget *tree, const ClassTree &nodes)
{
    tree->clear();
    addClassNodes(tree, nullptr, nodes);
}

ClassTree classTreeOf(const QTreeWidget *tree)
{
    ClassTree nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes.append(nodeOf(tree->topLevelItem(i)));
    return nodes;
}

qint64 classId(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ClassIdRole).toLongLong() : 0;
}

void LoadClassTree(QTreeWidget *tree, const QSqlDatabase &db, ClassKind kind, const QString &cachePath)
{
    // Cleared before loading, so a database error leaves an empty tree rather than the previous
    // one.
    tree->clear();
    ClassTrees::Loaded loaded;
    try {
        loaded = ClassTrees::loadOrBuild(db, kind, cachePath.isEmpty() ? classCachePath(kind) : cachePath);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    fillClassTree(tree, loaded.tree);
    if (!loaded.ok())
        Messages::instance().error(loaded.error);
}

ClassFilter selectedClassFilter(const QTreeWidget *tree, const QString &column, const QString &showAllWord,
                                const Dialect &dialect)
{
    const QTreeWidgetItem *item = tree->currentItem();
    // The current item can be unselected, so both are checked before its text is used.
    if (!item || !item->isSelected())
        return {};
    return classFilter(item->text(0), column, showAllWord, dialect);
}

} // namespace catalogue
