#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class DBGridEh;
class QPushButton;

// "查看读者预定": the readers' reservations and return requests from the web
// catalogue. Each showing first purges the reservations that have ended;
// deleting a reservation releases its book, deleting a request changes none.
class TfrmShowYd : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmShowYd(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    DBGridEh *DBGridEh1; // reservations
    DBGridEh *DBGridEh2; // return requests
    QPushButton *Button1; // 删除全部预定(&D)
    QPushButton *Button4; // 删除当前预定(&C)
    QPushButton *Button2; // 导出EXCEL
    QPushButton *Button3; // 打印报表
    QPushButton *BitBtn1; // 关闭ESC
    QPushButton *Button5; // 删除当前申请
    QPushButton *Button6; // 删除全部申请
    QPushButton *Button7; // 导出EXCEL
    QPushButton *Button8; // 打印报表

public slots:
    void FormShow() override;
    void Button1Click();
    void Button4Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();

private:
    QSqlDatabase db() const;
    void openReservations();
    void openRequests();
    bool run(const std::function<void()> &work);

    QSqlDatabase m_db;
};
