/*
 * Declares a ClassEntryDialog subclass that adds a constructor of its own.
 */
#pragma once

#include "catalogue/ClassEntryDialog.h"

class TfrmAddYxType : public catalogue::ClassEntryDialog
{
    Q_OBJECT
public:
    explicit TfrmAddYxType(QWidget *parent = nullptr);
};
