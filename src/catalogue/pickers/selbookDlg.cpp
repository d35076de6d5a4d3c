/*
 * Supplies the title, columns and object name; QueryPicker does the rest.
 */
#include "catalogue/pickers/selbookDlg.h"

#include "catalogue/pickers/PickerColumns.h"

TfrmSelBook::TfrmSelBook(QWidget *parent)
    : QueryPicker(QStringLiteral("选择书籍"), catalogue::selBookColumns(), parent)
{
    setObjectName(QStringLiteral("frmSelBook"));
}
