#pragma once

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace catalogue {
class GridRowEditor;
struct BoundSql;
} // namespace catalogue

// "书籍预编管理": the pre-catalogue, edited in place in its grid, filtered by
// the book-type tree, searched, marked, deleted, printed and exported, with
// the batch repair of its ISBNs. Lives for the whole run.
class TfrmbookYb : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmbookYb(QWidget *parent = nullptr);

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    catalogue::GridRowEditor *rowEditor() const { return m_editor; }

    QTreeWidget *TreeView1 = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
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
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr; // 【只显示选中记录】
    QAction *N2 = nullptr; // 【选中全部记录】
    QAction *N3 = nullptr; // 【把选中记录变为不选中】
    QAction *N4 = nullptr; // 【批量修改ISBN为标准13位】

public slots:
    void FormShow();
    void TreeView1Click();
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
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSqlDatabase database() const;
    bool open(const catalogue::BoundSql &query, bool quiet = false);
    bool hasRows() const;

    QSqlDatabase m_db;
    catalogue::GridRowEditor *m_editor = nullptr;
};
