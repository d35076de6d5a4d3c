/*
 * Gives QueryPicker its title and column layout; the caller supplies the rows.
 */
#include "catalogue/pickers/selbookycDlg.h"

#include "catalogue/pickers/PickerColumns.h"

TfrmSelBookYc::TfrmSelBookYc(QWidget *parent)
    : QueryPicker(QStringLiteral("选择查询到的书籍"), catalogue::selBookYcColumns(), parent)
{
    setObjectName(QStringLiteral("frmSelBookYc"));
}
