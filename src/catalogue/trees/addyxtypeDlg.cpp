/*
 * Gives the class entry dialog its audio-visual caption and object name.
 */
#include "catalogue/trees/addyxtypeDlg.h"

TfrmAddYxType::TfrmAddYxType(QWidget *parent)
    : ClassEntryDialog(QStringLiteral("添加修改音像制品类型"), parent)
{
    setObjectName(QStringLiteral("frmAddYxType"));
}
