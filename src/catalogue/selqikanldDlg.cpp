/*
 * Sets up SearchingPicker for choosing a periodical, with its search definition, caption and
 * columns.
 */
#include "catalogue/selqikanldDlg.h"

#include "catalogue/PickerColumns.h"

TfrmSelQikanLd::TfrmSelQikanLd(QWidget *parent)
    : SearchingPicker(catalogue::periodicalPickerDefinition(), QStringLiteral("选择期刊"),
                      catalogue::selQikanLdColumns(), parent)
{
    setObjectName(QStringLiteral("frmSelQikanLd"));
}
