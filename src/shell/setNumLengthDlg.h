#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// Width, prefix, suffix and next value of the generated book, periodical
// and reader numbers, in the one row of [系统信息].
class TfrmSetNumLength : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmSetNumLength(QWidget *parent = nullptr);

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    QLineEdit *Edit[13] = {}; // Edit1..Edit12 by their numbers
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
};
