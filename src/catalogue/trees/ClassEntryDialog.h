#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace catalogue {

// The entry dialog of a class (code and name) that both tree editors use.
// The editor sets the caption, fills or clears the edits, shows it modally
// and reads Accepted and the two edits.
class ClassEntryDialog : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    bool Accepted = false;

    QLineEdit *Edit1 = nullptr; // 分类号
    QLineEdit *Edit2 = nullptr; // 分类名
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    ClassEntryDialog(const QString &caption, QWidget *parent);
    void reject() override;

private:
    QGroupBox *m_group = nullptr;
};

} // namespace catalogue
