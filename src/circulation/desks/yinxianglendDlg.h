#pragma once

#include "circulation/desks/LendingDesk.h"
#include "circulation/loans/AudioVisualLoans.h"

#include <QDate>
#include <QList>

// "音像、资料、物品借阅": lends audio-visual items, electronic material and
// goods to one reader at a time, up to 1000 items for 1000 days.
class TfrmYinXiangLend : public LendingDesk
{
    Q_OBJECT
public:
    explicit TfrmYinXiangLend(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // The frame's SpeedButton5 is named SpeedButton8 here (the reader
    // picker), its SpeedButton8 SpeedButton9 (the hidden card read).
    QToolButton *AddButton; // SpeedButton5: adds the item, as Enter in Edit7 does
    QToolButton *SpeedButton2; // hidden: add the item

    // The item IDs of the pending list, in list order.
    QList<qint64> pendingIds() const;

public slots:
    void SpeedButton2Click();
    void BitBtn1Click() override;
    void BitBtn2Click() override;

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
