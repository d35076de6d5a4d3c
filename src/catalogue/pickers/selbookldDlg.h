#pragma once

#include "catalogue/pickers/SearchingPicker.h"

// "选择书籍": searches the books and hands back the chosen 书籍编号.
class TfrmSelBookLd : public catalogue::SearchingPicker
{
    Q_OBJECT
public:
    explicit TfrmSelBookLd(QWidget *parent = nullptr);
};
