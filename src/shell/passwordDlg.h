#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The logged-in operator changes their own password, after giving the
// current one.
class TfrmPassword : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmPassword(QWidget *parent = nullptr);

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

private:
    QLineEdit *Edit1; // current password
    QLineEdit *Edit2; // new password
    QLineEdit *Edit3; // new password again
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
