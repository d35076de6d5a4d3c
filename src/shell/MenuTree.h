#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The main window's menu tree, toolbar and function keys as data, so the
// window, the gate and the tests share one list of object names.
namespace MenuTree {

struct Node
{
    enum class Kind { Group, Submenu, Item, Separator };
    Kind kind;
    QString name; // object name ("N1", "N20"); empty for a separator
    QString caption;
    QString parent; // object name of the group or submenu; empty for a group
    bool visible = true;
};

// Every group, submenu, item and separator in display order.
const QVector<Node> &mainMenu();
// The rankings pop-up of the toolbar button "借阅排行": item -> menu item it runs.
struct Alias
{
    QString name;
    QString caption;
    QString target;
};
const QVector<Alias> &rankingsPopup();

// The twelve commands of F1..F12, of SpeedButton1..12 and SpeedButton28..39.
const QStringList &functionKeyTargets();
// The captions of the hidden SpeedButton1..12 ("书籍借阅 【F1】").
QStringList functionKeyCaptions();

// Toolbar buttons SpeedButton13..27. target: the menu item run; special
// targets are "SpeedButton23" (its own command), "popup" and "close".
const QVector<Alias> &toolbarButtons();

// The node of an object name, nullptr when unknown.
const Node *find(const QString &name);
QStringList itemNames(); // every Item, in display order

} // namespace MenuTree
