#pragma once

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class DateField;
class QPushButton;
class QRadioButton;

// "书籍分类统计": titles, copies, value and share of each top-level class,
// over the whole catalogue or the books received in a period.
class TfrmBookZL : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBookZL(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);

    QRadioButton *RadioButton1, *RadioButton2;
    DateField *DateTimePicker1, *DateTimePicker2;
    QPushButton *BitBtn1, *Button1, *Button3, *BitBtn3;
    DBGridEh *DBGridEh1;

public slots:
    void BitBtn1Click();
    void Button1Click();
    void Button3Click();
    void BitBtn3Click();

private:
    QSqlDatabase m_db;
};
