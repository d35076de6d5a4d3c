#pragma once

#include "circulation/cards/ReaderCardDialog.h"

// "读者退卡": takes a card back and deletes the reader. The deposit shown is
// paid back outside the system; a reader with open loans keeps the card.
class TfrmReaderTk : public ReaderCardDialog
{
    Q_OBJECT
public:
    explicit TfrmReaderTk(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QLineEdit *Edit4; // 退还押金

public slots:
    void BitBtn1Click() override;

protected:
    void readerShown(const circulation::Reader &reader) override;
    void readerCleared() override;
};
