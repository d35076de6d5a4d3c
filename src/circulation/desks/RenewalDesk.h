#pragma once

#include "circulation/desks/DeskFrame.h"
#include "circulation/loans/Renewals.h"

#include <QList>

// What the book and periodical renewal desks share: after the reader check
// the reader's loans of the desk's kind are listed unticked; the ticked ones
// that have renewals left are renewed from today, in one transaction.
class RenewalDesk : public DeskFrame
{
    Q_OBJECT
public:
    QLineEdit *Edit2; // 读者姓名
    QLineEdit *Edit5; // 可借数量
    QLineEdit *Edit6; // 可借天数
    QLineEdit *Edit10; // 已借数量
    QLineEdit *Edit12; // 允许续借 … 次
    // Edit7 of the frame is 允许续借 … 天 here: the renewal days.
    QPushButton *BitBtn1; // 续借【F5】
    QPushButton *BitBtn2; // 选中全部
    QPushButton *BitBtn5; // 取消选中

    // The listed loans, in list order.
    const QList<circulation::RenewalRow> &rows() const { return m_rows; }
    void setTicked(int row, bool ticked);

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn5Click();

protected:
    RenewalDesk(const char *objectName, const QString &title, circulation::LoanKind kind,
                const QSqlDatabase &db, QWidget *parent);

    std::function<void()> readReader(const circulation::Reader &reader) override;
    void readerDropped() override;

private:
    void setAllTicks(bool ticked);

    circulation::LoanKind m_kind;
    int m_renewDays = 0;
    QList<circulation::RenewalRow> m_rows;
};
