#pragma once

#include "core/FormShowHook.h"
#include "core/reportengine/ReportLayout.h"
#include "reports/statistics/FineTotals.h"

#include <QDialog>
#include <QSqlDatabase>

class DateField;
class QLineEdit;
class QPushButton;

// "租金罚款统计": the fines and rents of the returns and the lost-item fines
// of a period, in eight boxes and two pies, and their printout.
class TfrmFaKuan : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmFaKuan(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);

    DateField *DateTimePicker1, *DateTimePicker2;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
    QWidget *Chart1; // fines, Series1
    QWidget *Chart2; // rents, BarSeries1

    ReportHooks frReport1BeforePrint() const;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    QSqlDatabase m_db;
};
