/*
 * Sets up SearchingPicker with the book definition and columns, so SelectedNo holds a 书籍编号.
 */
#include "catalogue/pickers/selbookldDlg.h"

#include "catalogue/pickers/PickerColumns.h"

TfrmSelBookLd::TfrmSelBookLd(QWidget *parent)
    : SearchingPicker(catalogue::bookPickerDefinition(), QStringLiteral("选择书籍"),
                      catalogue::selBookLdColumns(), parent)
{
    setObjectName(QStringLiteral("frmSelBookLd"));
}
