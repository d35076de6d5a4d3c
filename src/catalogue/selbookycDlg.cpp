/*
 * Sets up QueryPicker for choosing among books found by a query.
 */
#include "catalogue/selbookycDlg.h"

#include "catalogue/PickerColumns.h"

TfrmSelBookYc::TfrmSelBookYc(QWidget *parent)
    : QueryPicker(QStringLiteral("选择查询到的书籍"), catalogue::selBookYcColumns(), parent)
{
    setObjectName(QStringLiteral("frmSelBookYc"));
}
