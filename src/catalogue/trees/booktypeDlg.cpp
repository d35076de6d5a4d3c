/*
 * Sets the class tree editor up for book types and supplies its entry dialog: the registered
 * frmAddBookType window when there is one, otherwise a dialog of its own.
 */
#include "catalogue/trees/booktypeDlg.h"

#include "catalogue/trees/addbooktypeDlg.h"
#include "core/WindowRegistry.h"

TfrmbookType::TfrmbookType(QWidget *parent)
    : ClassTreeEditor(catalogue::ClassKind::Book, QStringLiteral("图书类型设置"), parent)
{
    setObjectName(QStringLiteral("frmbookType"));
}

catalogue::ClassEntryDialog *TfrmbookType::entryDialog()
{
    if (auto *shared = WindowRegistry::instance().get<TfrmAddBookType>(QStringLiteral("frmAddBookType")))
        return shared;
    // Created on first need and then reused; the QPointer turns null if the dialog is destroyed,
    // and a new one is made.
    if (!m_ownEntry)
        m_ownEntry = new TfrmAddBookType(this);
    return m_ownEntry;
}
