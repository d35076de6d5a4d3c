#pragma once

#include "shell/SingleValueDialog.h"

// The library name, the main window's caption from the next log-in on.
class TfrmName : public SingleValueDialog
{
    Q_OBJECT
public:
    explicit TfrmName(QWidget *parent = nullptr);
};
