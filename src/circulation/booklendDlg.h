#pragma once

#include "circulation/Lending.h"
#include "circulation/Readers.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;

// "书籍借阅": lends books to one reader at a time. The reader passes the desk
// check, books join a pending list within the reader's quota, and one
// commit writes them all. The desk acts only on the reader who passed the
// check; changing the reader number drops that reader.
class TfrmbookLend : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmbookLend(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QLineEdit *Edit1; // 读者编号【F2】
    QComboBox *ComboBox1; // reader names
    QLineEdit *Edit3; // 读者性别
    QLineEdit *Edit4; // 读者类型
    QLineEdit *Edit11; // 身份证号
    QLineEdit *Edit5; // 可借数量
    QLineEdit *Edit6; // 可借天数
    QLineEdit *Edit10; // 已借数量
    QLineEdit *Edit12; // 允许续借
    QLabel *Image1;
    QLineEdit *Edit7; // 书籍编号【F3】
    QLineEdit *Edit9; // 标准ISBN
    QLineEdit *Edit8; // 书籍名称
    QTreeWidget *ListView1;
    QLabel *Label12; // operator
    QLabel *Label13; // clock
    QPushButton *BitBtn1; // 借阅【F5】
    QPushButton *BitBtn2; // 删除【F6】
    QPushButton *BitBtn3; // 清空【F7】
    QPushButton *BitBtn4; // 关闭ESC
    QToolButton *SpeedButton1; // hidden: the reader check
    QToolButton *SpeedButton5; // reader picker
    QToolButton *SpeedButton8; // hidden: contactless card
    QToolButton *SpeedButton9; // book picker
    QToolButton *SpeedButton12; // current loans
    QToolButton *SpeedButton13; // 读身份证
    QTimer *Timer1;

    // The reader who passed the check, if any.
    const std::optional<circulation::Reader> &reader() const { return m_reader; }
    // The book IDs of the pending list, in list order.
    QList<qint64> pendingIds() const;

public slots:
    void FormShow();
    void SpeedButton1Click();
    void ComboBox1Select();
    void SpeedButton5Click();
    void SpeedButton13Click();
    void SpeedButton12Click();
    void SpeedButton9Click();
    void Edit7Enter();
    void Edit8Enter();
    void Edit9Enter();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending
    {
        circulation::BookRow book;
        QDate dueDate;
    };

    QSqlDatabase db() const;
    void dropReader();
    void addBook(circulation::BookField field);
    void appendPending(const circulation::BookRow &book);

    QSqlDatabase m_db;
    std::optional<circulation::Reader> m_reader;
    circulation::LoanRules m_rules;
    int m_loans = 0;
    QList<Pending> m_pending;
};
