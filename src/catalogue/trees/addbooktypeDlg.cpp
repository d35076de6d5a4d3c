/*
 * Gives the class entry dialog its book-type caption and object name.
 */
#include "catalogue/trees/addbooktypeDlg.h"

TfrmAddBookType::TfrmAddBookType(QWidget *parent)
    : ClassEntryDialog(QStringLiteral("添加修改图书类型"), parent)
{
    setObjectName(QStringLiteral("frmAddBookType"));
}
