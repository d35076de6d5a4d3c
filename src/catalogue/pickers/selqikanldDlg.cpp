/*
 * Sets up SearchingPicker with the periodical definition and columns, so SelectedNo holds a 期刊编号.
 */
#include "catalogue/pickers/selqikanldDlg.h"

#include "catalogue/pickers/PickerColumns.h"

TfrmSelQikanLd::TfrmSelQikanLd(QWidget *parent)
    : SearchingPicker(catalogue::periodicalPickerDefinition(), QStringLiteral("选择期刊"),
                      catalogue::selQikanLdColumns(), parent)
{
    setObjectName(QStringLiteral("frmSelQikanLd"));
}
