#pragma once

#include "reports/queries/LoanQueryWindow.h"

namespace reports {

// "音像、资料、物品借出查询": the open loans of audio-visual items.
class TfrmYinxiangLendFind : public LoanQueryWindow
{
    Q_OBJECT
public:
    explicit TfrmYinxiangLendFind(QWidget *parent = nullptr);

public slots:
    void SpeedButton20Click() override;
};

// "音像、资料、物品归还查询": their returns.
class TfrmYinXiangReturnFind : public LoanQueryWindow
{
    Q_OBJECT
public:
    explicit TfrmYinXiangReturnFind(QWidget *parent = nullptr);

public slots:
    void SpeedButton20Click() override;
};

// The windows and their commands under 【系统查询】.
void registerAudioVisualQueries();

} // namespace reports
