/*
 * Entry dialog for audio-visual types, adding only a constructor to ClassEntryDialog.
 */
#pragma once

#include "catalogue/trees/ClassEntryDialog.h"

class TfrmAddYxType : public catalogue::ClassEntryDialog
{
    Q_OBJECT
public:
    explicit TfrmAddYxType(QWidget *parent = nullptr);
};
