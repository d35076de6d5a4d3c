#pragma once

#include "circulation/Readers.h"
#include "circulation/Returns.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "书籍归还": takes books back from a reader. The reader's loans are listed
// with the rent and fine of each; the ticked ones are returned in one
// transaction, and the amount due can be taken from the deposit. The desk
// acts only on the reader who passed its check.
class Tfrmbookreturn : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmbookreturn(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QLineEdit *Edit1; // 读者编号【F2】
    QLineEdit *Edit7; // 书籍编号【F3】
    QLineEdit *Edit2; // 读者姓名
    QLineEdit *Edit3; // 读者性别
    QLineEdit *Edit4; // 读者类型
    QLineEdit *Edit10; // 借阅数量
    QLineEdit *Edit11; // 身份证号
    QLabel *Image1;
    QTreeWidget *ListView1;
    QLabel *Label6; // 应收罚款
    QLabel *Label9; // 应收租金
    QLabel *Label15; // 合计
    QLabel *Label12; // operator
    QLabel *Label13; // clock
    QToolButton *SpeedButton1; // hidden: the reader check
    QToolButton *SpeedButton2; // 从押金里扣
    QToolButton *SpeedButton3; // scan the book
    QToolButton *SpeedButton5; // reader picker
    QToolButton *SpeedButton8; // hidden: contactless card
    QToolButton *SpeedButton13; // 读身份证
    QPushButton *BitBtn1; // 归还【F5】
    QPushButton *BitBtn2; // 选中全部
    QPushButton *BitBtn5; // 取消选中
    QPushButton *BitBtn3; // 清空【F7】
    QPushButton *BitBtn4; // 关闭ESC
    QTimer *Timer1;

    const std::optional<circulation::Reader> &reader() const { return m_reader; }
    // The listed loans, in list order.
    const QList<circulation::LoanRow> &rows() const { return m_rows; }

public slots:
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void SpeedButton13Click();
    void SpeedButton2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn5Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSqlDatabase db() const;
    void dropReader();
    void clearList();
    void appendLoan(const circulation::LoanRow &row);
    QList<circulation::LoanRow> tickedRows() const;
    void updateTotals();
    void setAllTicks(bool ticked);

    QSqlDatabase m_db;
    std::optional<circulation::Reader> m_reader;
    circulation::Rates m_rates;
    QList<circulation::LoanRow> m_rows;
    bool m_filling = false;
};
