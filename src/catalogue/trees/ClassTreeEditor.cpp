/*
 * Edits one class tree in a tree widget whose nodes carry the IDs of their table rows. FormShow
 * fills the widget from the table. Each add, change or delete is written to the table first and
 * shown in the widget only if that succeeded, so the two stay in step without a reload. Closing
 * goes through done, which writes the widget's tree to the cache file that ClassTrees::loadOrBuild
 * reads in place of the table.
 */
#include "catalogue/trees/ClassTreeEditor.h"

#include "catalogue/trees/ClassEntryDialog.h"
#include "catalogue/trees/ClassTreeView.h"
#include "core/CommandGate.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace catalogue {

ClassTreeEditor::ClassTreeEditor(ClassKind kind, const QString &caption, QWidget *parent)
    : FormShowHook(parent), m_kind(kind)
{
    setWindowTitle(caption);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem *current) {
        // The current item is null when the tree has been emptied.
        if (current)
            current->setExpanded(true);
    });

    Button2 = FormHelpers::button(this, "Button2", QStringLiteral("增加同级类别(&A)"));
    Button3 = FormHelpers::button(this, "Button3", QStringLiteral("增加下级类别(&N)"));
    Button4 = FormHelpers::button(this, "Button4", QStringLiteral("修改当前类别(&E)"));
    Button5 = FormHelpers::button(this, "Button5", QStringLiteral("删除当前类别(&D)"));
    Button6 = FormHelpers::button(this, "Button6", QStringLiteral("退出当前操作(&Q)"));
    connect(Button2, &QPushButton::clicked, this, &ClassTreeEditor::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &ClassTreeEditor::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &ClassTreeEditor::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &ClassTreeEditor::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &ClassTreeEditor::Button6Click);

    m_buttons = new QVBoxLayout;
    for (QPushButton *b : { Button2, Button3, Button4, Button5, Button6 })
        m_buttons->addWidget(b);
    m_buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(m_buttons);
    resize(520, 460);
}

QSqlDatabase ClassTreeEditor::database() const
{
    return Tdm::orMain(m_db);
}

QString ClassTreeEditor::cachePath() const
{
    return m_cachePath.isEmpty() ? classCachePath(m_kind) : m_cachePath;
}

QString ClassTreeEditor::selectedText() const
{
    const QTreeWidgetItem *item = selectedNode();
    return item ? item->text(0) : QString();
}

bool ClassTreeEditor::mayEdit() const
{
    // Each kind of tree has its own edit right.
    return CommandGate::mayRun(m_kind == ClassKind::Book ? QStringLiteral("N4") : QStringLiteral("N136"));
}

// The accept and reject of QDialog both end here, and Esc, the close box and close() lead to
// reject. Saving at this point therefore covers each of these ways out.
void ClassTreeEditor::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void ClassTreeEditor::FormShow()
{
    for (QPushButton *b : { Button2, Button3, Button4, Button5 })
        b->setEnabled(mayEdit());
    showtw();
}

// Takes the tree from the widget without reading the table again. A failed write is reported but
// does not keep the window open.
void ClassTreeEditor::FormClose()
{
    QString error;
    if (!ClassTrees::saveCache(cachePath(), classTreeOf(TreeView1), &error))
        Messages::instance().error(error);
}

void ClassTreeEditor::showtw()
{
    TreeView1->clear();
    AddClass(0, nullptr);
}

void ClassTreeEditor::AddClass(qint64 parentId, QTreeWidgetItem *parentNode)
{
    try {
        // The IDs are needed because later inserts, updates and deletes address the rows by the ID
        // held in the node.
        addClassNodes(TreeView1, parentNode, ClassTrees::buildBelow(database(), m_kind, parentId, true));
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

// Inserts the row for a node that is not in the tree yet. A null parentNode stands for the top
// level. On failure the error has already been shown, and the caller still owns the node.
bool ClassTreeEditor::AddDataToDB(QTreeWidgetItem *newNode, QTreeWidgetItem *parentNode)
{
    const NodeParts parts = splitNodeText(newNode->text(0));
    try {
        const qint64 id = ClassRows::insert(database(), m_kind, classId(parentNode), parts.code, parts.name);
        // Without the ID the new node could not be changed, deleted or given children until the
        // next reload.
        newNode->setData(0, ClassIdRole, id);
        return true;
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return false;
    }
}

QTreeWidgetItem *ClassTreeEditor::selectedNode() const
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    // In Qt an item can be current without being selected. Such an item counts as no selection, so
    // no command acts on a node that is not highlighted.
    return item && item->isSelected() ? item : nullptr;
}

void ClassTreeEditor::addClass(bool child)
{
    if (!mayEdit())
        return;
    ClassEntryDialog *dlg = entryDialog();
    dlg->setWindowTitle(child ? QStringLiteral("增加下级类型") : QStringLiteral("增加同级类型"));
    dlg->Edit1->clear();
    dlg->Edit2->clear();
    dlg->exec();
    if (!dlg->Accepted)
        return;
    const QString code = dlg->Edit1->text().trimmed();
    const QString name = dlg->Edit2->text().trimmed();
    // The dialog tests the untrimmed text, so an entry of blanks alone gets past it and ends here
    // without a change.
    if (code.isEmpty() || name.isEmpty())
        return;

    QTreeWidgetItem *selected = selectedNode();
    QTreeWidgetItem *parent = child ? selected : (selected ? selected->parent() : nullptr);
    // The row is stored first, so a refused insert leaves no node without a row.
    auto *node = new QTreeWidgetItem(QStringList { nodeText(code, name) });
    if (!AddDataToDB(node, parent)) {
        // The node belongs to no tree yet, so nothing else would free it.
        delete node;
        return;
    }
    // The node is put last among its siblings. It moves to its place in 分类号 order when showtw next
    // reads the table.
    if (parent)
        parent->addChild(node);
    else
        TreeView1->addTopLevelItem(node);
    // Makes the new class the starting point for the next command, so several siblings can be
    // added in a row.
    TreeView1->setCurrentItem(node);
}

void ClassTreeEditor::Button2Click()
{
    addClass(false);
}

void ClassTreeEditor::Button3Click()
{
    addClass(true);
}

void ClassTreeEditor::Button4Click()
{
    if (!mayEdit())
        return;
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    const NodeParts parts = splitNodeText(node->text(0));
    ClassEntryDialog *dlg = entryDialog();
    dlg->setWindowTitle(QStringLiteral("修改当前类型"));
    dlg->Edit1->setText(parts.code);
    dlg->Edit2->setText(parts.name);
    dlg->exec();
    if (!dlg->Accepted)
        return;
    const QString code = dlg->Edit1->text().trimmed();
    const QString name = dlg->Edit2->text().trimmed();
    if (code.isEmpty() || name.isEmpty())
        return;
    try {
        // The row is found by its ID, so changing the code does not lose it.
        ClassRows::update(database(), m_kind, classId(node), code, name);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Reached only after the update succeeded; a refused change leaves the old text. The node
    // keeps its position even if the new code sorts elsewhere.
    node->setText(0, nodeText(code, name));
}

void ClassTreeEditor::Button5Click()
{
    if (!mayEdit())
        return;
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否确定删除当前类别？子类别也将随之删除！"),
                                      QStringLiteral("警告"), Messages::Icon::Warning))
        return;
    try {
        // The subtree is looked up in the table, not in the widget, so classes added below this
        // one since the tree was loaded are deleted too.
        ClassRows::removeSubtree(database(), m_kind, classId(node));
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Deleting the item also takes it out of the widget together with its child items, matching
    // the rows just removed.
    delete node;
}

void ClassTreeEditor::Button6Click()
{
    // Leads through done, so the cache is written on this way out as well.
    close();
}

} // namespace catalogue
