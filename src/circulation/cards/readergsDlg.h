#pragma once

#include "circulation/cards/ReaderCardDialog.h"

class QRadioButton;

// "读者挂失": reports a card lost, or unlocks it ("解挂", back to "正常").
class TfrmReaderGs : public ReaderCardDialog
{
    Q_OBJECT
public:
    explicit TfrmReaderGs(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QRadioButton *RadioButton1; // 挂失
    QRadioButton *RadioButton2; // 解挂

public slots:
    void BitBtn1Click() override;
};
