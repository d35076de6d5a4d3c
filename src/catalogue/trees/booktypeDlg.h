/*
 * Binds the class tree editor to the book types and to their entry dialog.
 */
#pragma once

#include "catalogue/trees/ClassTreeEditor.h"

#include <QPointer>

class TfrmAddBookType;

// "图书类型设置": the book-type tree editor.
class TfrmbookType : public catalogue::ClassTreeEditor
{
    Q_OBJECT
public:
    explicit TfrmbookType(QWidget *parent = nullptr);

protected:
    catalogue::ClassEntryDialog *entryDialog() override;

private:
    // Fallback entry dialog, a child of this window; null until no registered one is found.
    QPointer<TfrmAddBookType> m_ownEntry;
};
