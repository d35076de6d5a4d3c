#pragma once

#include "catalogue/pickers/QueryPicker.h"

// "选择书籍": one of several books the caller found.
class TfrmSelBook : public catalogue::QueryPicker
{
    Q_OBJECT
public:
    explicit TfrmSelBook(QWidget *parent = nullptr);
};
