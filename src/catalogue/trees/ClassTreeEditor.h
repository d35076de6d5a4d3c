#pragma once

#include "catalogue/trees/ClassTree.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace catalogue {

class ClassEntryDialog;

// The tree editor of one class table. Every node carries its row's ID; the
// tree is rebuilt from the table on each show and written to the cache file
// on each close, which is how the other windows learn of the changes.
class ClassTreeEditor : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    QTreeWidget *TreeView1 = nullptr;
    QPushButton *Button2 = nullptr; // sibling
    QPushButton *Button3 = nullptr; // child
    QPushButton *Button4 = nullptr; // edit
    QPushButton *Button5 = nullptr; // delete
    QPushButton *Button6 = nullptr; // close

    ClassKind kind() const { return m_kind; }
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;
    // The cache file; the kind's file in the home folder unless set.
    void setCachePath(const QString &path) { m_cachePath = path; }
    QString cachePath() const;
    // The text of the selected node; empty when none is selected.
    QString selectedText() const;

public slots:
    // The buttons that change the tree follow the right at every showing.
    void FormShow() override;
    void FormClose();
    // Clears the tree and builds it from the table.
    void showtw();
    // Adds the rows below parentId (with theirs) under parentNode.
    void AddClass(qint64 parentId, QTreeWidgetItem *parentNode);
    // Inserts the row of a new node under parentNode's row; the new ID is
    // kept with the node. False (and the error shown) when the insert fails.
    bool AddDataToDB(QTreeWidgetItem *newNode, QTreeWidgetItem *parentNode);
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

protected:
    ClassTreeEditor(ClassKind kind, const QString &caption, QWidget *parent);
    virtual ClassEntryDialog *entryDialog() = 0;
    void done(int result) override;
    QVBoxLayout *buttonColumn() const { return m_buttons; }

private:
    // Changing a tree is the menu's "图书类型设置" or "音像制品、电子资料、物品分类",
    // under its right, also where the editor is a picker.
    bool mayEdit() const;
    void addClass(bool child);
    QTreeWidgetItem *selectedNode() const;

    ClassKind m_kind;
    QSqlDatabase m_db;
    QString m_cachePath;
    QVBoxLayout *m_buttons = nullptr;
};

} // namespace catalogue
