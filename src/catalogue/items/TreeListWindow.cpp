/*
 * Shows one whole table in a grid beside its class tree, without paging. The statements come from
 * the profile's queries, and tree clicks, the marks menu and the condition builder all reach the
 * grid through open, which first lets a pending edit be saved and afterwards calls listChanged.
 * Commands that write ask mayChange first, run in RowStore and then reload every row with showAll.
 * A derived window must create the grid and call makeTree before it uses layOut, loadTree or a
 * tree click.
 */
#include "catalogue/items/TreeListWindow.h"

#include "catalogue/items/CatalogueDb.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/trees/ClassTreeView.h"
#include "core/Db.h"
#include "core/ItemLoans.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/find/Condition.h"
#include "core/grid/DBGridEh.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace catalogue {

TreeListWindow::TreeListWindow(const Profile &profile, QWidget *parent)
    : ListWindow(profile.objectName, profile.caption, parent), m_profile(profile)
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("【只显示选中记录】"), this, &TreeListWindow::N1Click);
    N2 = PopupMenu1->addAction(QStringLiteral("【选中全部记录】"), this, &TreeListWindow::N2Click);
    N3 = PopupMenu1->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &TreeListWindow::N3Click);
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    N3->setObjectName(QStringLiteral("N3"));
}

QTreeWidget *TreeListWindow::makeTree(QWidget *parent)
{
    TreeView1 = new QTreeWidget(parent);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TreeListWindow::TreeView1Click);
    return TreeView1;
}

QSqlDatabase TreeListWindow::database() const
{
    return Tdm::orMain(m_db);
}

// Call this once per window, after the grid exists: it installs the window's top-level layout, and
// a widget can hold only one.
void TreeListWindow::layOut(std::initializer_list<QWidget *> toolbar, QLayout *search, QWidget *treeSide,
                            QWidget *besideGrid)
{
    auto *bar = new QHBoxLayout;
    for (QWidget *w : toolbar)
        bar->addWidget(w);
    bar->addStretch();
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(search);
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(DBGridEh1, 1);
    if (besideGrid)
        gridRow->addWidget(besideGrid, 0, Qt::AlignTop);
    rightLayout->addLayout(gridRow, 1);
    auto *split = new QSplitter(this);
    split->addWidget(treeSide);
    split->addWidget(right);
    // The first argument is the pane's index, the second its stretch: extra width goes to the grid
    // side and the tree keeps its own.
    split->setStretchFactor(1, 1);
    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(split, 1);
}

bool TreeListWindow::open(const BoundSql &query, bool quiet)
{
    // A refused leave keeps the current rows and skips listChanged, since the grid has not
    // changed. The false returned then means "not run", not a failed statement.
    if (!leaveEdit())
        return false;
    const bool ok = DBGridEh1->open(database(), query.sql, query.binds);
    if (!ok && !quiet)
        Messages::instance().error(DBGridEh1->lastError());
    // Runs after a failed statement too, even a quiet one, so overrides must not assume there are
    // rows.
    listChanged();
    return ok;
}

void TreeListWindow::showAll()
{
    open(m_profile.queries.all());
}

void TreeListWindow::loadTree()
{
    LoadClassTree(TreeView1, database(), m_profile.tree);
}

void TreeListWindow::TreeView1Click()
{
    const ClassFilter f = selectedClassFilter(TreeView1, m_profile.classColumn, m_profile.showAllWord,
                                              Dialect::of(database()));
    switch (f.action) {
    case ClassFilter::Action::None:
        return;
    case ClassFilter::Action::ShowAll:
        showAll();
        return;
    case ClassFilter::Action::Filter:
        // Quiet: a class filter that cannot be run shows no message, unlike the show-all case
        // above.
        open(m_profile.queries.where(f.where, f.binds), true);
        return;
    }
}

void TreeListWindow::N1Click()
{
    // This only reads, yet it asks mayChange like the marking commands, so a window that refuses
    // changes refuses this view too.
    if (mayChange())
        open(m_profile.queries.marked(database()));
}

void TreeListWindow::N2Click()
{
    markAll(true);
}

void TreeListWindow::N3Click()
{
    markAll(false);
}

// RowStore gets the table and no filter, so rows outside the current view are marked or unmarked
// as well. After an error the grid keeps its rows.
void TreeListWindow::markAll(bool marked)
{
    if (!mayChange())
        return;
    try {
        if (marked)
            RowStore::markAll(database(), m_profile.queries.table);
        else
            RowStore::unmarkAll(database(), m_profile.queries.table);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Reloads the whole table, so a class filter or the marked-rows view is not kept.
    showAll();
}

void TreeListWindow::deleteMarked()
{
    // An empty grid ends the command without a message. mayChange comes before the questions, so
    // nobody confirms a delete that is then refused.
    if (DBGridEh1->loadedRows() == 0 || !mayChange())
        return;
    Messages &m = Messages::instance();
    if (!m.confirm(QStringLiteral("是否确定批量删除所选中的记录？"), QStringLiteral("提示"),
                   Messages::Icon::Warning))
        return;
    if (!m_profile.deleteMarkedAgain.isEmpty()
        && !m.confirm(m_profile.deleteMarkedAgain, QStringLiteral("提示"), Messages::Icon::Information))
        return;
    try {
        // The delete goes by the marks in the table, not by the rows in the grid: marked rows
        // hidden by a filter are deleted too.
        RowStore::deleteMarked(database(), m_profile.queries.table, ItemLoans::Removal::now(database()));
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    showAll();
}

void TreeListWindow::showCondition(bool accepted, const CompiledCondition &condition)
{
    if (!accepted)
        return;
    // An accepted but empty condition means no restriction, so it lists every row; a cancelled
    // builder leaves the grid as it was.
    if (condition.isEmpty())
        showAll();
    else
        open(m_profile.queries.where(condition.sql, condition.binds));
}

} // namespace catalogue
