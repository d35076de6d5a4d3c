/*
 * Declares the window that manages fines for lost books. Its widgets are public members, while the
 * connection and the one query routine behind the list stay private, so the list changes through
 * the slots.
 */
#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVariantList>

class DBGridEh;
class DateField;
class QLineEdit;
class QToolButton;

// "丢失罚款管理": lists, searches, prints, exports and deletes the fines.
class Tfrmfk : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit Tfrmfk(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    DBGridEh *DBGridEh1;
    QToolButton *ToolButton1; // 添加(F3)
    QToolButton *ToolButton2; // 删除(F6)
    QToolButton *ToolButton3; // 显示全部
    QToolButton *ToolButton4; // 报表打印
    QToolButton *ToolButton5; // 导出数据
    QToolButton *ToolButton6; // 退出操作
    QLineEdit *Edit1; // 编号
    QLineEdit *Edit2; // 读者姓名
    DateField *DateTimePicker1;
    DateField *DateTimePicker2;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;

public slots:
    void FormShow() override;
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSqlDatabase db() const;
    // Pass the condition without WHERE, or empty for all rows, with one bind for each placeholder.
    // byDate chooses newest first; false sorts by 序号 upwards.
    void open(const QString &where, const QVariantList &binds, bool byDate = true);

    // Use it through db(), which lets Tdm::orMain settle the connection.
    QSqlDatabase m_db;
};
