#pragma once

#include "catalogue/items/BookRecord.h"
#include "catalogue/items/EditRowOwner.h"
#include "catalogue/items/PagedListWindow.h"
#include "catalogue/periodicals/QikanList.h"

class DBGridEh;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TfrmAddqikan;

// "期刊资料管理": the periodical list, page by page, filtered by the class
// tree, the quick search or the condition builder, with its totals, the
// current periodical's picture and loans, and the commands on the
// periodicals and their contents. Lives for the whole run.
class TfrmqiKan : public catalogue::PagedListWindow, public catalogue::EditRowOwner
{
    Q_OBJECT
public:
    explicit TfrmqiKan(QWidget *parent = nullptr);

    // The periodical row the edit dialog works on (insert or edit state).
    catalogue::BookRecord EditRow { catalogue::qikanTable() };
    catalogue::BookRecord &editRow() override { return EditRow; }
    QSqlDatabase database() const override { return PagedListWindow::database(); }

    QTreeWidget *TreeView1 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // 按期刊编号
    QRadioButton *RadioButton2 = nullptr; // 按期刊拼音
    QRadioButton *RadioButton3 = nullptr; // 按期刊名称
    QCheckBox *CheckBox1 = nullptr; // 模糊查询
    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;

    QToolButton *SpeedButton13 = nullptr; // 设置列选
    QToolButton *SpeedButton14 = nullptr; // 添加期刊
    QToolButton *SpeedButton15 = nullptr; // 修改资料
    QToolButton *SpeedButton16 = nullptr; // 删除期刊
    QToolButton *SpeedButton17 = nullptr; // 删除选中
    QToolButton *SpeedButton18 = nullptr; // 选中操作
    QToolButton *SpeedButton19 = nullptr; // 高级查询
    QToolButton *SpeedButton20 = nullptr; // 显示全部
    QToolButton *SpeedButton21 = nullptr; // 打印条码
    QToolButton *SpeedButton22 = nullptr; // 条码设计
    QToolButton *SpeedButton23 = nullptr; // 报表打印
    QToolButton *SpeedButton24 = nullptr; // 导出数据
    QToolButton *SpeedButton26 = nullptr; // 期刊目录
    QToolButton *SpeedButton25 = nullptr; // 退出操作

    QLabel *Label4 = nullptr; // 总行数
    QLabel *Label17 = nullptr; // 馆藏总量
    QLabel *Label9 = nullptr; // 借出数量
    QLabel *Label12 = nullptr; // 剩余数量
    QLabel *Label7 = nullptr; // 期刊总价

    QTabWidget *PageControl1 = nullptr;
    DBGridEh *DBGridEh2 = nullptr; // open loans
    DBGridEh *DBGridEh3 = nullptr; // returns
    QLabel *Image1 = nullptr;

    QMenu *PopupMenu3 = nullptr; // marks
    QMenu *PopupMenu4 = nullptr; // grid menu
    QMenu *PopupMenu5 = nullptr; // export
    QAction *N8 = nullptr, *N10 = nullptr, *N12 = nullptr, *N14 = nullptr;
    QAction *MenuItem13 = nullptr, *MenuItem18 = nullptr, *N35 = nullptr, *N37 = nullptr;
    QAction *N2 = nullptr; // 添加目录
    QAction *N3 = nullptr; // 目录管理

public slots:
    void FormShow();
    void TreeView1Click();
    void SpeedButton1Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    void DataSource1DataChange();

    // Commands (qikanCommands.cpp).
    void SpeedButton13Click();
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton17Click();
    void SpeedButton21Click();
    void SpeedButton22Click();
    void SpeedButton23Click();
    void SpeedButton26Click();
    void SpeedButton25Click();
    void N8Click();
    void N10Click();
    void N12Click();
    void N14Click();
    void N2Click();
    void N3Click();
    void exportRows(int kind);
    // "新增期刊" of the main window: an empty list, a new row and the dialog.
    void addFromMainWindow();

protected:
    qint64 computeTotals(const catalogue::ListFilter &filter) override;
    void listChanged() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildToolbar(QWidget *bar);
    void buildMenus();
    void clearDetail();
    TfrmAddqikan *qikanDialog();
    bool hasRows() const;
    qint64 currentId() const;
};

// The global periodical list (created on first use when the registry has none).
TfrmqiKan *frmqiKan();
