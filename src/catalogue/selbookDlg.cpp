/*
 * Sets up QueryPicker for choosing a book: caption, columns and object name.
 */
#include "catalogue/selbookDlg.h"

#include "catalogue/PickerColumns.h"

TfrmSelBook::TfrmSelBook(QWidget *parent)
    : QueryPicker(QStringLiteral("选择书籍"), catalogue::selBookColumns(), parent)
{
    setObjectName(QStringLiteral("frmSelBook"));
}
