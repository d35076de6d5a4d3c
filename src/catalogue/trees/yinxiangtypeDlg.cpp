/*
 * Makes the audio-visual class tree editor serve as a picker too. A select button joins the base
 * class's button column; it and a double click set Picked and close the window, while each showing
 * clears Picked before the base class does its own work.
 */
#include "catalogue/trees/yinxiangtypeDlg.h"

#include "catalogue/trees/addyxtypeDlg.h"
#include "core/WindowRegistry.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmYinXiangType::TfrmYinXiangType(QWidget *parent)
    : ClassTreeEditor(catalogue::ClassKind::AudioVisual, QStringLiteral("音像制品、电子出版物分类"), parent)
{
    setObjectName(QStringLiteral("frmYinXiangType"));
    Button1 = new QPushButton(QStringLiteral("选中当前类型(&S)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // In a dialog a push button is auto-default, so Enter could otherwise press it and close the
    // window as picked.
    Button1->setAutoDefault(false);
    buttonColumn()->insertWidget(0, Button1);
    connect(Button1, &QPushButton::clicked, this, &TfrmYinXiangType::Button1Click);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TfrmYinXiangType::Button1Click);
}

void TfrmYinXiangType::FormShow()
{
    Picked = false;
    ClassTreeEditor::FormShow();
}

void TfrmYinXiangType::Button1Click()
{
    Picked = true;
    close();
}

catalogue::ClassEntryDialog *TfrmYinXiangType::entryDialog()
{
    if (auto *shared = WindowRegistry::instance().get<TfrmAddYxType>(QStringLiteral("frmAddYxType")))
        return shared;
    // Used only when no shared dialog is registered; created once and owned by this window.
    if (!m_ownEntry)
        m_ownEntry = new TfrmAddYxType(this);
    return m_ownEntry;
}
