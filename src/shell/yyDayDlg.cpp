/*
 * Fills the shared single-value dialog with the name, caption, prompts and messages for the
 * reservation days; entry is handled there.
 */
#include "shell/yyDayDlg.h"

TfrmyyDay::TfrmyyDay(QWidget *parent)
    : SingleValueDialog({ QStringLiteral("frmyyDay"), QStringLiteral("预约天数设置"),
                          QStringLiteral("设置预约天数"), QStringLiteral("预约天数："),
                          QStringLiteral("预约天数"), QStringLiteral("请输入预约天数！"), true,
                          QStringLiteral("预约天数必须大于0！") },
                        parent)
{ }
