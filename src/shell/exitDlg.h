#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class QPushButton;

// Asks what closing the main window means: exit, back up and exit, switch
// the operator, or stay.
class TfrmExit : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmExit(QWidget *parent = nullptr);

    // "直接退出", "备份退出", "切换用户" or "取消退出".
    QString ExitChoice;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    // Escape is "取消退出".
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void choose(QPushButton *button);

    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    QPushButton *BitBtn4;
    bool m_closing = false;
};
