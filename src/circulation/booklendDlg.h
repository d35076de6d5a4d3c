#pragma once

#include "circulation/DeskFrame.h"
#include "circulation/Lending.h"

#include <QDate>
#include <QList>

class QComboBox;

// "书籍借阅": lends books to one reader at a time. The reader passes the desk
// check, books join a pending list within the reader's quota, and one
// commit writes them all.
class TfrmbookLend : public DeskFrame
{
    Q_OBJECT
public:
    explicit TfrmbookLend(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QComboBox *ComboBox1; // reader names
    QLineEdit *Edit5; // 可借数量
    QLineEdit *Edit6; // 可借天数
    QLineEdit *Edit10; // 已借数量
    QLineEdit *Edit12; // 允许续借
    QLineEdit *Edit9; // 标准ISBN
    QLineEdit *Edit8; // 书籍名称
    QPushButton *BitBtn1; // 借阅【F5】
    QPushButton *BitBtn2; // 删除【F6】
    QToolButton *SpeedButton9; // book picker
    QToolButton *SpeedButton12; // current loans

    // The book IDs of the pending list, in list order.
    QList<qint64> pendingIds() const;

public slots:
    void ComboBox1Select();
    void SpeedButton12Click();
    void SpeedButton9Click();
    void Edit7Enter();
    void Edit8Enter();
    void Edit9Enter();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void beforeShow() override;
    std::function<void()> readReader(const circulation::Reader &reader) override;
    void readerDropped() override;
    void cleared() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending
    {
        circulation::BookRow book;
        QDate dueDate;
    };

    void addBook(circulation::BookField field);
    void appendPending(const circulation::BookRow &book);

    circulation::LoanRules m_rules;
    int m_loans = 0;
    QList<Pending> m_pending;
};
