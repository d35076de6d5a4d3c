/*
 * Entry dialog for book types, adding only a constructor to ClassEntryDialog.
 */
#pragma once

#include "catalogue/trees/ClassEntryDialog.h"

class TfrmAddBookType : public catalogue::ClassEntryDialog
{
    Q_OBJECT
public:
    explicit TfrmAddBookType(QWidget *parent = nullptr);
};
