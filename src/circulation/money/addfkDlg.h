#pragma once

#include "core/FormShowHook.h"
#include "core/Money.h"

#include <QDialog>
#include <QSqlDatabase>

class DateField;

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "丢失罚款": records the fine for a lost book, or hands the amount to the
// deposit dialog as a deduction ("从押金里扣").
class TfrmAddFk : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmAddFk(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QLineEdit *Edit1; // 读者编号
    QLineEdit *Edit2; // 读者姓名
    QLineEdit *Edit3; // 读者性别
    QLineEdit *Edit4; // 读者类型
    QLineEdit *Edit11; // 身份证号
    QLineEdit *Edit5; // 罚款金额
    QLineEdit *Edit6; // 书籍名称
    DateField *DateTimePicker1;
    QPlainTextEdit *Memo1;
    QLabel *Image1;
    QToolButton *SpeedButton1; // hidden: the look-up
    QToolButton *SpeedButton5; // reader picker
    QToolButton *SpeedButton13; // 读身份证
    QPushButton *Button1; // 从押金里扣
    QPushButton *BitBtn1; // 确定
    QPushButton *BitBtn4; // 关闭ESC

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton5Click();
    void SpeedButton13Click();
    void BitBtn1Click();
    void Button1Click();

private:
    QSqlDatabase db() const;
    // The checks that "确定" and "从押金里扣" share.
    bool checked(Money *amount);
    // The number a fine is stored under: the found reader's own number while
    // Edit1 still names that reader (in any letter case), else Edit1 as typed.
    QString fineReaderNo() const;

    QSqlDatabase m_db;
    QString m_foundNo; // the reader number the last look-up found
};
