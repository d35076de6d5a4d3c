#pragma once

#include "core/FormShowHook.h"
#include "core/reportengine/ReportLayout.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QPushButton;

// "今日数据": the day's receipts, new readers, loans, returns and fines,
// read afresh at every showing, and their printout.
class TfrmToday : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmToday(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);

    QLabel *Label17;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QPushButton *BitBtn1, *BitBtn2;

    // The views of the stored layout filled from the boxes as they stand.
    ReportHooks frReport1BeforePrint() const;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

private:
    QSqlDatabase m_db;
};
