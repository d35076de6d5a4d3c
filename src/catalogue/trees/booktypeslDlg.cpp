/*
 * Shows the book-type tree and lets the user pick a node. Each showing resets Picked and reloads
 * the tree; the select button or a double click sets Picked and closes the window, after which a
 * caller can read Picked and selectedText. The maintenance button runs the tree editor modally,
 * then reloads the tree from what the editor left.
 */
#include "catalogue/trees/booktypeslDlg.h"

#include "catalogue/trees/ClassTreeView.h"
#include "catalogue/trees/booktypeDlg.h"
#include "core/CommandGate.h"
#include "core/FormHelpers.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace catalogue;

Tfrmbooktypesl::Tfrmbooktypesl(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmbooktypesl"));
    setWindowTitle(QStringLiteral("选择图书类型"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click acts as the select button; the slot takes no arguments, so Qt drops the
    // signal's item and column.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &Tfrmbooktypesl::Button1Click);

    Button1 = FormHelpers::button(this, "Button1", QStringLiteral("选中当前类型(&S)"));
    Button6 = FormHelpers::button(this, "Button6", QStringLiteral("退出当前操作(&Q)"));
    Button2 = FormHelpers::button(this, "Button2", QStringLiteral("图书类别维护(&A)"));
    connect(Button1, &QPushButton::clicked, this, &Tfrmbooktypesl::Button1Click);
    connect(Button6, &QPushButton::clicked, this, &Tfrmbooktypesl::Button6Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmbooktypesl::Button2Click);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button6);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(buttons);
    resize(460, 460);
}

QString Tfrmbooktypesl::cachePath() const
{
    return m_cachePath.isEmpty() ? classCachePath(ClassKind::Book) : m_cachePath;
}

QString Tfrmbooktypesl::selectedText() const
{
    const QTreeWidgetItem *item = TreeView1->currentItem();
    // The current item may be unselected, and then it does not count as a choice.
    return item && item->isSelected() ? item->text(0) : QString();
}

void Tfrmbooktypesl::FormShow()
{
    // The window can be shown again, so a choice from an earlier showing must not count. Closing
    // it without choosing leaves this false.
    Picked = false;
    // The editor is the menu's "图书类型设置", under its right.
    Button2->setEnabled(CommandGate::mayRun(QStringLiteral("N4")));
    LoadClassTree(TreeView1, Tdm::orMain(m_db), ClassKind::Book, cachePath());
}

void Tfrmbooktypesl::Button1Click()
{
    // Picked records that the user confirmed, not that a node was selected; with none selected,
    // selectedText is empty.
    Picked = true;
    close();
}

void Tfrmbooktypesl::Button6Click()
{
    Picked = false;
    close();
}

TfrmbookType *Tfrmbooktypesl::editor()
{
    // The registered editor window comes first; a private one, owned by this picker, is created
    // only when there is none.
    if (auto *shared = WindowRegistry::instance().get<TfrmbookType>(QStringLiteral("frmbookType")))
        return shared;
    if (!m_ownEditor)
        m_ownEditor = new TfrmbookType(this);
    return m_ownEditor;
}

void Tfrmbooktypesl::Button2Click()
{
    // Asked again at the click, since the button's state dates from the last showing.
    if (!CommandGate::mayRun(QStringLiteral("N4")))
        return;
    TfrmbookType *dlg = editor();
    // Only a database or path set on this picker is handed on; otherwise the editor keeps the one
    // it has.
    if (m_db.isValid())
        dlg->setDatabase(m_db);
    if (!m_cachePath.isEmpty())
        dlg->setCachePath(m_cachePath);
    dlg->exec();
    // The editor rewrote the cache as it closed.
    LoadClassTree(TreeView1, Tdm::orMain(m_db), ClassKind::Book, cachePath());
}
