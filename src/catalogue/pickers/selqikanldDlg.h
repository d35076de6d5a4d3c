#pragma once

#include "catalogue/pickers/SearchingPicker.h"

// "选择期刊": searches the periodicals and hands back the chosen 期刊编号.
class TfrmSelQikanLd : public catalogue::SearchingPicker
{
    Q_OBJECT
public:
    explicit TfrmSelQikanLd(QWidget *parent = nullptr);
};
