#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The library's global rules in the one row of [参数设置], and the card
// reader switch of the settings file.
class TfrmsysSet : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmsysSet(QWidget *parent = nullptr);

public slots:
    void FormShow() override;
    void Button1Click();
    void CheckBox5Click();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void step(int delta);

    QLineEdit *Edit1;
    QWidget *UpDown1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QLineEdit *Edit4;
    QComboBox *ComboBox1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QLineEdit *Edit5;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QCheckBox *CheckBox3;
    QCheckBox *CheckBox4;
    QRadioButton *RadioButton3;
    QRadioButton *RadioButton4;
    QCheckBox *CheckBox5;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
