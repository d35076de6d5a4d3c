#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

// The log-in form: the first window and the application's main form.
class Tfrmlogin : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrmlogin(QWidget *parent = nullptr);

    QString OperatorName;

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
