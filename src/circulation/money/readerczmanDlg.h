#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QFrame;
class QToolButton;

// "读者充押金": the deposit ledger. The management command shows the
// buttons that write ("充押金", "删除记录"); the query command hides them.
class TfrmReaderCzMan : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmReaderCzMan(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // "读者充扣押金管理" (true) or "读者充押扣金查询" (false).
    void setManageMode(bool manage);

    DBGridEh *DBGridEh1;
    QToolButton *ToolButton2; // 充押金
    QToolButton *ToolButton3; // 删除记录
    QFrame *ToolButton13; // separator
    QToolButton *ToolButton4; // 高级查询
    QToolButton *ToolButton5; // 显示全部
    QToolButton *ToolButton6; // 选择输出列
    QToolButton *ToolButton7; // 导出数据
    QToolButton *ToolButton8; // 报表打印
    QToolButton *ToolButton9; // 退出操作

public slots:
    void FormShow() override;
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void ToolButton8Click();

private:
    QSqlDatabase db() const;
    void open(const QString &where, const QVariantList &binds);

    QSqlDatabase m_db;
};
