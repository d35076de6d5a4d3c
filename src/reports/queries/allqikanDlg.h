#pragma once

#include "reports/labels/LabelWindow.h"

// "打印期刊条形码": periodical barcodes, with the book-type tree.
class TfrmAllqikan : public reports::LabelWindow
{
    Q_OBJECT
public:
    explicit TfrmAllqikan(const QSqlDatabase &db = {}, QWidget *parent = nullptr);
};
