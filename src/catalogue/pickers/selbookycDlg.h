#pragma once

#include "catalogue/pickers/QueryPicker.h"

// "选择查询到的书籍": one of several catalogue-server records ("bookinfo").
class TfrmSelBookYc : public catalogue::QueryPicker
{
    Q_OBJECT
public:
    explicit TfrmSelBookYc(QWidget *parent = nullptr);
};
