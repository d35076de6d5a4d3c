#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QLineEdit;
class QPushButton;

// "自定义条码打印": runs of numbered barcodes for shelves or equipment,
// kept in [barcode] and printed with report/zdy.frf.
class TfrmpSelf : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmpSelf(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QLineEdit *Edit6; // 条码宽度
    QLineEdit *Edit1; // 起始数值
    QLineEdit *Edit5; // 产生数量
    QLineEdit *Edit2; // 前置字符
    QLineEdit *Edit7; // 后置字符
    QLineEdit *Edit3; // 上方标题
    QLineEdit *Edit4; // 下方描述
    QPushButton *BitBtn1; // 立即产生
    QPushButton *Button3; // 清空数据
    QPushButton *Button1; // 打印设计
    QPushButton *Button2; // 打印条码
    QPushButton *Button5; // 导出数据
    QPushButton *BitBtn2; // 关闭
    DBGridEh *DBGridEh1;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void Button3Click();
    void Button1Click();
    void Button2Click();
    void Button5Click();
    void BitBtn2Click();

private:
    QSqlDatabase database() const;
    void openRows();

    QSqlDatabase m_db;
};
