#pragma once

#include "core/ListWindow.h"

#include <QSqlDatabase>
#include <QVariantList>

namespace catalogue {
class GridRowEditor;
}
class QFrame;
class QLineEdit;
class QToolButton;

// "书籍发放管理": the hand-out rows. The managing command shows the buttons
// that write ("书籍发放", "删除记录"); the query command hides them.
class TfrmBookFFman : public ListWindow
{
    Q_OBJECT
public:
    explicit TfrmBookFFman(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // "书籍发放管理" (true) or "书籍发放查询" (false).
    void setManageMode(bool manage);
    catalogue::GridRowEditor *rowEditor() const { return m_editor; }

    QToolButton *ToolButton2; // 书籍发放
    QFrame *ToolButton4; // separator
    QToolButton *ToolButton3; // 删除记录
    QToolButton *ToolButton12; // 批量删除, never shown
    QFrame *ToolButton13; // separator
    QToolButton *ToolButton5; // 高级查询
    QToolButton *ToolButton6; // 显示全部
    QToolButton *ToolButton7; // 选择输出列
    QToolButton *ToolButton8; // 导出数据
    QToolButton *ToolButton9; // 报表打印
    QToolButton *ToolButton10; // 退出操作
    QLineEdit *Edit1; // 书籍编号或名称
    QLineEdit *Edit2; // 读者编号或名称
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;

public slots:
    void FormShow() override;
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void SpeedButton1Click();
    void SpeedButton2Click();

    void reject() override;

protected:
    QString reportHeading() const override { return QStringLiteral("书籍发放报表"); }

private:
    QSqlDatabase db() const;
    void open(const QString &where, const QVariantList &binds);
    // Opens the rows of the first condition, else those of the second.
    void search(const QString &first, const QString &second, const QString &text);

    QSqlDatabase m_db;
    catalogue::GridRowEditor *m_editor;
};
