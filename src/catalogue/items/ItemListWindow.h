#pragma once

#include "catalogue/items/EditRowOwner.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/items/PagedListWindow.h"
#include "core/FormShowHook.h"
#include "core/ItemKinds.h"
#include "core/grid/GridColumn.h"

#include <QStyle>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace catalogue {

// The list window every catalogue item kind is made of (books,
// periodicals): the toolbar, the quick search, the class tree, the grid with
// its totals, paging bar and detail tabs (the current item's loans and
// picture), the marks and export menus, and the commands that are alike for
// every kind. A kind is a profile of it and adds only what differs.
class ItemListWindow : public FormShowHook<PagedListWindow>, public EditRowOwner
{
    Q_OBJECT
public:
    // A toolbar button a kind adds before "退出操作".
    struct Tool
    {
        const char *name;
        QString caption;
        QStyle::StandardPixmap icon;
    };
    // A totals figure a kind adds after "剩余数量".
    struct Figure
    {
        QString caption;
        const char *name;
    };

    // What the window shows of its kind.
    struct Profile
    {
        const char *objectName; // the global instance name ("frmbook")
        QString caption; // "书籍资料管理"
        // Its table and number column (the number orders the marked rows).
        const ItemKinds::Kind *kind = &ItemKinds::books();
        QString layoutName; // the grid layout file ("book")
        QString reportTitle; // "书籍资料报表"
        GridColumns columns;
        std::function<GridColumns(bool returned)> loanColumns;
        // The detail tabs: the current item's open loans and its returns.
        std::function<BoundSql(qint64 id)> openLoans;
        std::function<BoundSql(qint64 id)> returnedLoans;
        QStringList searchCaptions; // the quick search's radio buttons
        QStringList searchColumns; // their columns
        int searchChecked = 0;
        bool searchAsTyped = false; // search the text with its spaces
        // The quick search above the tree and the grid, or above the grid only.
        bool searchAboveTree = true;
        QString showAllWord; // the tree node that shows every row
        QString addCaption; // SpeedButton14
        QString deleteCaption; // SpeedButton16
        QString initialsCaption; // N14
        QString priceCaption; // before Label7 on the paging bar
        QList<Tool> tools;
        QList<Figure> figures;
        // The loan grids: footers, or untinted rows; each on a tab sheet of its own.
        bool loanFooters = false;
        bool loanSheets = false;
        int pictureHeight = 170;
        std::function<void(const QSqlDatabase &)> markAll;
        std::function<void(const QSqlDatabase &)> unmarkAll;
    };

    // The row the edit dialog works on (insert or edit state).
    ItemRecord EditRow;
    ItemRecord &editRow() override { return EditRow; }
    QSqlDatabase database() const override { return PagedListWindow::database(); }

    QTreeWidget *TreeView1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 模糊查询
    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;

    QToolButton *SpeedButton13 = nullptr; // 设置列选
    QToolButton *SpeedButton14 = nullptr; // add
    QToolButton *SpeedButton15 = nullptr; // 修改资料
    QToolButton *SpeedButton16 = nullptr; // delete
    QToolButton *SpeedButton17 = nullptr; // 删除选中
    QToolButton *SpeedButton18 = nullptr; // 选中操作
    QToolButton *SpeedButton19 = nullptr; // 高级查询
    QToolButton *SpeedButton20 = nullptr; // 显示全部
    QToolButton *SpeedButton21 = nullptr; // 打印条码
    QToolButton *SpeedButton22 = nullptr; // 条码设计
    QToolButton *SpeedButton23 = nullptr; // 报表打印
    QToolButton *SpeedButton24 = nullptr; // 导出数据
    QToolButton *SpeedButton25 = nullptr; // 退出操作

    QWidget *Panel4 = nullptr; // totals
    QLabel *Label4 = nullptr; // 总行数
    QLabel *Label17 = nullptr; // 馆藏总量
    QLabel *Label9 = nullptr; // 借出数量
    QLabel *Label12 = nullptr; // 剩余数量
    QLabel *Label7 = nullptr; // the price total

    QWidget *Panel5 = nullptr; // loans and picture
    QTabWidget *PageControl1 = nullptr;
    DBGridEh *DBGridEh2 = nullptr; // open loans
    DBGridEh *DBGridEh3 = nullptr; // returns
    QLabel *Image1 = nullptr;

    QMenu *PopupMenu3 = nullptr; // marks
    QMenu *PopupMenu4 = nullptr; // grid menu
    QMenu *PopupMenu5 = nullptr; // export
    QAction *N8 = nullptr, *N10 = nullptr, *N12 = nullptr, *N14 = nullptr;
    QAction *MenuItem13 = nullptr, *MenuItem18 = nullptr, *N35 = nullptr, *N37 = nullptr;

public slots:
    void FormShow() override;
    void TreeView1Click();
    void SpeedButton1Click();
    void SpeedButton19Click() { findByCondition(); }
    void SpeedButton20Click();
    void DataSource1DataChange();

    void SpeedButton13Click();
    void SpeedButton14Click() { addItem(); }
    void SpeedButton15Click() { editItem(); }
    void SpeedButton16Click() { deleteItem(); }
    void SpeedButton17Click() { deleteMarked(); }
    void SpeedButton23Click() { printReport(); }
    void SpeedButton25Click();
    void N8Click();
    void N10Click();
    void N12Click();
    void N14Click() { fillInitials(); }
    void exportRows(int kind);

public:
    // What a kind does for the toolbar and the marks menu.
    virtual void addItem() = 0; // SpeedButton14: the dialog on a new row
    virtual void editItem() = 0; // SpeedButton15: the dialog on the current row
    virtual void deleteItem() = 0; // SpeedButton16: the current row
    virtual void deleteMarked() = 0; // SpeedButton17: the marked rows
    virtual void fillInitials() = 0; // N14: the initials of every title
    // What every kind does alike.
    void findByCondition(); // SpeedButton19: the rows the condition builder gives
    void printReport(); // SpeedButton23: a report of the rows shown

protected:
    explicit ItemListWindow(const Profile &profile, QWidget *parent);

    // A kind's constructor adds its own widgets to these and then calls layOut().
    QHBoxLayout *totalsLayout() const { return m_totals; }
    QLabel *priceCaption() const { return m_priceCaption; }
    QToolButton *tool(const char *name) const;
    QLabel *figure(const char *name) const;
    void layOut();

    // Called by FormShow before the grid layout is loaded, and before the first find.
    virtual void beforeShow() { }
    virtual void beforeFind() { }
    // Whether the detail tabs follow the current row.
    virtual bool detailShown() const { return true; }
    // The current row's picture into Image1 (showPicture).
    virtual void showCurrentPicture() = 0;
    void showPicture(const QPixmap &pixmap);

    void listChanged() override;

    bool hasRows() const;
    // A row is current (not only loaded).
    bool hasCurrentRow() const;
    qint64 currentId() const;
    void selectId(qint64 id);
    void clearDetail();
    void popupBelow(QToolButton *button, QMenu *menu);

    // A label report of the rows shown: its preview, and its designer on the
    // shown fields of the kind's table.
    void printLabelTemplate(const QString &templateName);
    void designLabelTemplate(const QString &templateName);
    // A batch repair under the wait window, after the question; the list is not reloaded.
    static void runBatch(
        const QString &question,
        const std::function<int(const std::function<void(int)> &, const std::function<void(int)> &)> &job);

private:
    QWidget *buildToolbar();
    QWidget *buildSearch();
    void buildTotals();
    void buildDetail();
    void buildMenus();

    Profile m_profile;
    QList<QRadioButton *> m_radios;
    QWidget *m_toolbar = nullptr;
    QWidget *m_search = nullptr;
    QHBoxLayout *m_totals = nullptr;
    QLabel *m_priceCaption = nullptr;
};

} // namespace catalogue
