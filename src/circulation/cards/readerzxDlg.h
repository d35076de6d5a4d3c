#pragma once

#include "circulation/cards/ReaderCardDialog.h"

// "读者注销": cancels a reader's card; the desks then refuse the reader.
class TfrmReaderZx : public ReaderCardDialog
{
    Q_OBJECT
public:
    explicit TfrmReaderZx(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

public slots:
    void BitBtn1Click() override;
};
