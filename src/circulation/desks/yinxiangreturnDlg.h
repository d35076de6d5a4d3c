#pragma once

#include "circulation/desks/DeskFrame.h"
#include "circulation/loans/AudioVisualLoans.h"

#include <QList>

// "音像、资料、物品归还": takes audio-visual items back from a reader; the
// checked loans are returned in one transaction. Nothing is charged.
class TfrmYinXiangReturn : public DeskFrame
{
    Q_OBJECT
public:
    explicit TfrmYinXiangReturn(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QLineEdit *Edit2; // 读者姓名
    QLineEdit *Edit10; // 借阅数量
    QToolButton *SpeedButton3; // item scan
    QPushButton *SpeedButton6; // 归还【F5】
    QPushButton *SpeedButton4; // check every row
    QPushButton *SpeedButton7; // uncheck every row

    const QList<circulation::AvLoan> &rows() const { return m_rows; }

public slots:
    void SpeedButton3Click();
    void SpeedButton6Click();
    void SpeedButton4Click();
    void SpeedButton7Click();

protected:
    std::function<void()> readReader(const circulation::Reader &reader) override;
    void readerDropped() override;
    void cleared() override;

private:
    void appendLoan(const circulation::AvLoan &loan, bool checked = true);
    void setAllChecks(bool checked);

    QList<circulation::AvLoan> m_rows;
};
