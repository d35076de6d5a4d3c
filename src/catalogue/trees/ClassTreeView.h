#pragma once

#include "catalogue/trees/ClassTree.h"

#include <QSqlDatabase>

class QTreeWidget;
class QTreeWidgetItem;

// Class trees in a QTreeWidget: one column, the node text as caption, the
// row ID (editors only) in ClassIdRole.
namespace catalogue {

constexpr int ClassIdRole = Qt::UserRole + 1;

QTreeWidgetItem *addClassItem(QTreeWidget *tree, QTreeWidgetItem *parent, const ClassNode &node);
// Adds the nodes with their subtrees under parent (top level when null).
void addClassNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const ClassTree &nodes);
void fillClassTree(QTreeWidget *tree, const ClassTree &nodes);
ClassTree classTreeOf(const QTreeWidget *tree);
qint64 classId(const QTreeWidgetItem *item);

// What the list windows run when they are shown: clears the tree, loads the
// cache file, or builds it from the table and saves it when the file is
// missing. A bad cache line or a database error is shown through the
// messages seam; the nodes read before a bad line stay. An empty cachePath
// means the kind's file in the home folder.
void LoadClassTree(QTreeWidget *tree, const QSqlDatabase &db, ClassKind kind, const QString &cachePath = {});

// The filter that a click on the tree's selected node gives (Action::None
// when nothing is selected).
ClassFilter selectedClassFilter(const QTreeWidget *tree, const QString &column, const QString &showAllWord,
                                const Dialect &dialect);

} // namespace catalogue
