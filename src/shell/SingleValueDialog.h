#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// A dialog that edits one column of the one row of [系统信息].
class SingleValueDialog : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    struct Field
    {
        QString objectName;
        QString caption;
        QString group;
        QString label;
        QString column;
        QString emptyMessage;
        bool integer = false;
        // For an integer: the warning when it is not greater than 0.
        QString notPositiveMessage;
    };
    SingleValueDialog(const Field &field, QWidget *parent = nullptr);

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

private:
    Field m_field;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
