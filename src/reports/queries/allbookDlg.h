#pragma once

#include "reports/labels/LabelWindow.h"

// "书籍条码书标打印": book barcodes and spine labels, with the book-type tree.
class TfrmAllBook : public reports::LabelWindow
{
    Q_OBJECT
public:
    explicit TfrmAllBook(const QSqlDatabase &db = {}, QWidget *parent = nullptr);
};
