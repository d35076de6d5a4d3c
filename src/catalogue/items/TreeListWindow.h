#pragma once

#include "catalogue/items/PagedList.h"
#include "catalogue/trees/ClassTree.h"
#include "core/ListWindow.h"

#include <QSqlDatabase>

#include <initializer_list>

class QAction;
class QLayout;
class QMenu;
class QTreeWidget;
struct CompiledCondition;

namespace catalogue {

// A list of one whole table beside its class tree (the pre-catalogue, the
// audio-visual items): the tree filter, the marks menu `PopupMenu1` (N1 the
// marked rows, N2 mark all, N3 mark none), the batch delete of the marked
// rows, the condition builder's result and the layout. A list adds its
// toolbar, quick search and commands, and says through the hooks when it may
// change data and what follows a new result.
class TreeListWindow : public ListWindow
{
    Q_OBJECT
public:
    struct Profile
    {
        const char *objectName;
        QString caption;
        ListQueries queries;
        ClassKind tree;
        QString classColumn; // the column the tree filters
        QString showAllWord; // the tree's node that shows every row
        QString heading; // the printed report's
        // A second question before the batch delete (none when empty).
        QString deleteMarkedAgain;
    };

    QTreeWidget *TreeView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr; // 【只显示选中记录】
    QAction *N2 = nullptr; // 【选中全部记录】
    QAction *N3 = nullptr; // 【把选中记录变为不选中】

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;

public slots:
    void TreeView1Click();
    void N1Click();
    void N2Click();
    void N3Click();

protected:
    explicit TreeListWindow(const Profile &profile, QWidget *parent);
    // The tree TreeView1 under its parent; made where the window's tab order
    // wants it, as the grid (makeGrid).
    QTreeWidget *makeTree(QWidget *parent);

    // Whether a command may write now (the query mode refuses, a pending
    // in-place edit must be saved first).
    virtual bool mayChange() { return leaveEdit(); }
    // Saves a pending in-place edit before the grid gets other rows.
    virtual bool leaveEdit() { return true; }
    // After the grid got other rows, or failed to.
    virtual void listChanged() { }
    QString reportHeading() const override { return m_profile.heading; }

    // The rows of a statement into the grid; a failure is shown unless quiet.
    bool open(const BoundSql &query, bool quiet = false);
    void showAll();
    void loadTree();
    // The marked rows deleted after the questions, then every row again.
    void deleteMarked();
    // The builder's condition when it was accepted: every row for none.
    void showCondition(bool accepted, const CompiledCondition &condition);
    // Toolbar, the tree (or the panel holding it) left of the quick search
    // above the grid, and what stands right of the grid.
    void layOut(std::initializer_list<QWidget *> toolbar, QLayout *search, QWidget *treeSide,
                QWidget *besideGrid = nullptr);

private:
    void markAll(bool marked);

    Profile m_profile;
    QSqlDatabase m_db;
};

} // namespace catalogue
