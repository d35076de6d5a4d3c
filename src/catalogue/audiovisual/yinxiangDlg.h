#pragma once

#include "catalogue/items/EditRowOwner.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/items/TreeListWindow.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TfrmAddYx;

// "音像制品管理": the audio-visual items beside their type tree. The managing
// mode shows the commands that change data; the query mode hides them and
// refuses them. Lives for the whole run.
class TfrmYinXiang : public catalogue::TreeListWindow, public catalogue::EditRowOwner
{
    Q_OBJECT
public:
    explicit TfrmYinXiang(QWidget *parent = nullptr);

    QSqlDatabase database() const override { return TreeListWindow::database(); }
    // Set by the main window before each showing.
    void setManageMode(bool manage);
    bool manageMode() const { return m_manage; }

    // The row the edit dialog works on (insert or edit state).
    catalogue::ItemRecord EditRow { QStringLiteral("音像制品") };
    catalogue::ItemRecord &editRow() override { return EditRow; }

    QToolButton *ToolButton14 = nullptr; // 隐藏类型
    QToolButton *ToolButton1 = nullptr; // 添加资料
    QToolButton *ToolButton3 = nullptr; // 修改资料
    QToolButton *ToolButton12 = nullptr; // 删除资料
    QToolButton *ToolButton13 = nullptr; // 删除选中
    QToolButton *ToolButton18 = nullptr; // 选中操作
    QFrame *ToolButton19 = nullptr;
    QFrame *ToolButton4 = nullptr;
    QToolButton *ToolButton5 = nullptr; // 高级查询
    QToolButton *ToolButton6 = nullptr; // 显示全部
    QToolButton *ToolButton2 = nullptr; // 选择输出列
    QToolButton *ToolButton16 = nullptr; // 打印条码
    QToolButton *ToolButton17 = nullptr; // 条码设计
    QToolButton *ToolButton9 = nullptr; // 报表打印
    QToolButton *ToolButton8 = nullptr; // 导出数据
    QToolButton *ToolButton11 = nullptr; // 退出操作
    QLineEdit *Edit1 = nullptr; // 编号
    QToolButton *SpeedButton1 = nullptr;
    QLineEdit *Edit2 = nullptr; // 名称
    QToolButton *SpeedButton2 = nullptr;
    QWidget *Panel2 = nullptr; // the tree panel
    QLabel *Image1 = nullptr;
    QMenu *PopupMenu2 = nullptr; // exports

public slots:
    void FormShow() override;
    void ToolButton14Click();
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton12Click();
    void ToolButton13Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton2Click();
    void ToolButton16Click();
    void ToolButton17Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void exportRows(int kind);
    void DataSource1DataChange();
    // After the dialog stored a row: the list again, on that row.
    void rowStored(qint64 id) override;

protected:
    bool mayChange() override { return m_manage; }
    void listChanged() override { DataSource1DataChange(); }

private:
    bool hasRows() const;
    TfrmAddYx *dialog();

    bool m_manage = true;
};

TfrmYinXiang *frmYinXiang();
