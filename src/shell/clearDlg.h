#pragma once

#include <QDialog>

class DateField;

class QCheckBox;
class QPushButton;

// Deletes the return history of books and periodicals for a date range.
class TfrmClear : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmClear(QWidget *parent = nullptr);

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    DateField *DateTimePicker1;
    DateField *DateTimePicker2;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
