/*
 * Configures the shared single-value dialog with the texts for the library name and adds no logic.
 */
#include "shell/nameDlg.h"

TfrmName::TfrmName(QWidget *parent)
    : SingleValueDialog({ QStringLiteral("frmName"), QStringLiteral("图书馆名称设置"),
                          QStringLiteral("设置图书馆名称"), QStringLiteral("图书馆名称："),
                          QStringLiteral("图书馆名称"), QStringLiteral("请输入图书馆名称！"), false },
                        parent)
{ }
