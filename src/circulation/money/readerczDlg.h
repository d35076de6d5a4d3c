#pragma once

#include "core/FormShowHook.h"
#include "core/Money.h"

#include <QDialog>
#include <QSqlDatabase>

#include <optional>

class DateField;

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// "读者充扣押金": charges money to a reader's deposit or deducts it, one
// ledger row per operation. The return desks and the lost-item fines open
// it preset for a deduction; nothing is written unless the operator
// confirms.
class TfrmReaderCz : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmReaderCz(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // What a caller does before showing the dialog for a deduction: the
    // reader looked up, "扣押金" checked, the amount and the note filled in.
    void presetDeduction(const QString &readerNo, const QString &amount, const QString &note);
    // The whole deduction road of another window: presets the dialog of this
    // run, shows it modally and tells whether the operator confirmed it.
    static bool deduct(const QString &readerNo, const QString &amount, const QString &note);

    // The balance that the last confirmed operation left.
    std::optional<Money> lastBalance() const { return m_lastBalance; }

    QLineEdit *Edit1; // 读者编号
    QLineEdit *Edit2; // 读者姓名
    QLineEdit *Edit3; // 读者类型
    QLineEdit *Edit5; // 读者押金
    QLineEdit *Edit11; // 身份证号
    QLineEdit *Edit4; // 充扣金额
    QLineEdit *Edit6; // 操作员
    DateField *DateTimePicker2;
    QPlainTextEdit *memo1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QLabel *Image1;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton13;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton5Click();
    void SpeedButton13Click();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    QSqlDatabase db() const;
    void dropReader();
    void clearAfterSuccess();

    QSqlDatabase m_db;
    // The reader the last look-up found; a changed number drops it.
    QString m_readerNo;
    std::optional<Money> m_lastBalance;
    bool m_confirmed = false;
};
