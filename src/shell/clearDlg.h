#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class DateField;

class QCheckBox;
class QPushButton;

// Deletes the return history of books and periodicals for a date range.
class TfrmClear : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmClear(QWidget *parent = nullptr);

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

private:
    DateField *DateTimePicker1;
    DateField *DateTimePicker2;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
