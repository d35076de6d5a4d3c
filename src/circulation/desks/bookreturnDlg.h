#pragma once

#include "circulation/desks/DeskFrame.h"
#include "circulation/loans/Returns.h"

#include <QList>

// "书籍归还": takes books back from a reader. The reader's loans are listed
// with the rent and fine of each; the ticked ones are returned in one
// transaction, and the amount due can be taken from the deposit. The
// periodical desk is the same desk over the periodical tables.
class Tfrmbookreturn : public DeskFrame
{
    Q_OBJECT
public:
    explicit Tfrmbookreturn(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // A return desk's window: its title and list columns for the kind.
    static Profile profileFor(const char *objectName, const circulation::ItemKind &items);

    QLineEdit *Edit2; // 读者姓名
    QLineEdit *Edit10; // 借阅数量
    QLabel *Label6; // 应收罚款
    QLabel *Label9; // 应收租金
    QLabel *Label15; // 合计
    QToolButton *SpeedButton2; // 从押金里扣
    QToolButton *SpeedButton3; // scan the item
    QPushButton *BitBtn1; // 归还【F5】
    QPushButton *BitBtn2; // 选中全部
    QPushButton *BitBtn5; // 取消选中

    // The listed loans, in list order.
    const QList<circulation::LoanRow> &rows() const { return m_rows; }

public slots:
    void SpeedButton3Click();
    void SpeedButton2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn5Click();

protected:
    Tfrmbookreturn(const circulation::ItemKind &items, const Profile &profile, const QSqlDatabase &db,
                   QWidget *parent);

    // Return mode 1: the reader of the loan of the scanned number; empty when
    // it is not lent, none when the scan stops (a message was shown).
    virtual std::optional<QString> borrowerOf(const QString &number);

    std::function<void()> readReader(const circulation::Reader &reader) override;
    void readerDropped() override;

private:
    void clearList();
    void appendLoan(const circulation::LoanRow &row, bool ticked = true);
    QList<circulation::LoanRow> tickedRows() const;
    void updateTotals();
    void setAllTicks(bool ticked);

    const circulation::ItemKind &m_items;
    circulation::Rates m_rates;
    QList<circulation::LoanRow> m_rows;
    bool m_filling = false;
};
