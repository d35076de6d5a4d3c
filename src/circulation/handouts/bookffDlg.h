#pragma once

#include "circulation/desks/DeskWindow.h"
#include "circulation/handouts/HandOuts.h"

#include <QList>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// "书籍发放": gives books to a reader for good. Books are collected with
// their quantities and recorded in one transaction, lowering the stock.
class TfrmBookFF : public DeskWindow
{
    Q_OBJECT
public:
    explicit TfrmBookFF(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QLineEdit *Edit1; // 读者编号
    QLineEdit *Edit2; // 读者名称
    QLineEdit *Edit4; // 读者类型
    QLineEdit *Edit7; // 书籍编号
    QLineEdit *Edit3; // 发放数量
    QToolButton *SpeedButton1; // hidden: the reader look-up
    QToolButton *SpeedButton2; // reader picker
    QToolButton *SpeedButton3; // add the book
    QPushButton *BitBtn5; // 高级查询(&E)
    QPushButton *BitBtn1; // 发放【F5】
    QPushButton *BitBtn2; // 删除【F6】
    QPushButton *BitBtn3; // 清空【F7】
    QPushButton *BitBtn4; // 关闭ESC
    QTreeWidget *ListView1;

    const QList<circulation::HandOutLine> &lines() const { return m_lines; }

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn5Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSqlDatabase db() const;
    void addLine(const circulation::ItemRow &book, int quantity);

    QSqlDatabase m_db;
    QList<circulation::HandOutLine> m_lines;
};
