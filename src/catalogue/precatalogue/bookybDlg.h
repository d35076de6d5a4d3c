#pragma once

#include "catalogue/items/TreeListWindow.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace catalogue {
class GridRowEditor;
}

// "书籍预编管理": the pre-catalogue, edited in place in its grid, filtered by
// the book-type tree, searched, marked, deleted, printed and exported, with
// the batch repair of its ISBNs. Lives for the whole run.
class TfrmbookYb : public catalogue::TreeListWindow
{
    Q_OBJECT
public:
    explicit TfrmbookYb(QWidget *parent = nullptr);

    catalogue::GridRowEditor *rowEditor() const { return m_editor; }

    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // 按ISBN查询
    QRadioButton *RadioButton2 = nullptr; // 按书籍名称
    QCheckBox *CheckBox1 = nullptr; // 模糊查询
    QToolButton *SpeedButton14 = nullptr; // 添加预编
    QToolButton *SpeedButton15 = nullptr; // 保存资料
    QToolButton *SpeedButton16 = nullptr; // 删除书籍
    QToolButton *SpeedButton17 = nullptr; // 删除选中
    QToolButton *SpeedButton18 = nullptr; // 选中操作
    QToolButton *SpeedButton19 = nullptr; // 高级查询
    QToolButton *SpeedButton20 = nullptr; // 显示全部
    QToolButton *SpeedButton23 = nullptr; // 报表打印
    QToolButton *SpeedButton24 = nullptr; // 导出数据
    QToolButton *SpeedButton25 = nullptr; // 退出操作
    QAction *N4 = nullptr; // 【批量修改ISBN为标准13位】

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton17Click();
    void SpeedButton18Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    void SpeedButton23Click();
    void SpeedButton24Click();
    void N4Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool leaveEdit() override;

private:
    // Enter: on to the next column, or a new row after the last.
    void moveOn();
    bool hasRows() const;

    catalogue::GridRowEditor *m_editor = nullptr;
};
