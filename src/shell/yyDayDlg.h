#pragma once

#include "shell/SingleValueDialog.h"

// The number of days a reservation holds (used by the web catalogue).
class TfrmyyDay : public SingleValueDialog
{
    Q_OBJECT
public:
    explicit TfrmyyDay(QWidget *parent = nullptr);
};
