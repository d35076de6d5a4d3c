#pragma once

#include "circulation/desks/DeskFrame.h"
#include "circulation/loans/AudioVisualDesks.h"

#include <QDate>
#include <QList>

class QComboBox;

// "音像、资料、物品借阅": lends audio-visual items, electronic material and
// goods to one reader at a time, up to 1000 items for 1000 days.
class TfrmYinXiangLend : public DeskFrame
{
    Q_OBJECT
public:
    explicit TfrmYinXiangLend(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QComboBox *ComboBox1; // reader names
    QLineEdit *Edit5; // 可借数量
    QLineEdit *Edit6; // 可借天数
    QLineEdit *Edit10; // 已借数量
    QToolButton *SpeedButton2; // hidden: add the item
    QPushButton *BitBtn1; // 借阅【F5】
    QPushButton *BitBtn2; // 删除【F6】

    // The item IDs of the pending list, in list order.
    QList<qint64> pendingIds() const;

public slots:
    void SpeedButton2Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    std::function<void()> readReader(const circulation::Reader &reader) override;
    void readerDropped() override;
    void cleared() override;

private:
    struct Pending
    {
        circulation::AvItem item;
        QDate dueDate;
    };

    int m_loans = 0;
    QList<Pending> m_pending;
};
