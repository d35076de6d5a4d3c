#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QPushButton;

// The saved conditions of one table list "综合查询条件".
class TfrmZhtj : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmZhtj(QWidget *parent = nullptr);

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    DBGridEh *grid() const { return DBGridEh1; }
    // The chosen row's condition text.
    QString pickedText() const;

    QString TableName;
    bool Picked = false;

public slots:
    void FormShow() override;
    void BitBtn1Click(); // 打开
    void BitBtn2Click(); // 删除
    void BitBtn3Click(); // 关闭

private:
    DBGridEh *DBGridEh1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    QSqlDatabase m_db;
};
