#pragma once

#include "reports/labels/LabelWindow.h"

// "打印读者条形码、读者借阅证": reader barcodes and library cards with the reader's photo.
class TfrmAllreader : public reports::LabelWindow
{
    Q_OBJECT
public:
    explicit TfrmAllreader(const QSqlDatabase &db = {}, QWidget *parent = nullptr);
};
