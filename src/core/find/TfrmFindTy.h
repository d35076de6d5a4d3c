#pragma once

#include "core/FormShowHook.h"
#include "core/find/Condition.h"

#include <QDialog>
#include <QSqlDatabase>

class DateField;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The general condition builder "查询": rows of field, operator and value
// over the caller's tables, saved conditions, and a value picker.
// The caller sets TableNames, shows it modally and, when Accepted, runs its
// select with compiled() in parentheses.
class TfrmFindTy : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmFindTy(QWidget *parent = nullptr);

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    const ConditionModel &model() const { return m_model; }
    // The accepted condition with its bound values.
    CompiledCondition compiled() const { return m_compiled; }

    QString TableNames;
    QString Condition;
    bool Accepted = false;

public slots:
    void FormShow() override;
    void showField();
    void ComboBox1Click();
    void ComboBox2Click();
    void SpeedButton1Click(); // add a row
    void SpeedButton2Click(); // value picker
    void SpeedButton5Click(); // accept
    void SpeedButton6Click(); // cancel
    void SpeedButton7Click(); // save the condition
    void SpeedButton8Click(); // load a saved condition
    void ListView1DblClick();
    void showIf();

private:
    QSqlDatabase database() const;
    FieldKind currentKind() const;
    void showEditors(FieldKind kind);

    QSqlDatabase m_db;
    ConditionModel m_model;
    CompiledCondition m_compiled;
    int m_field = -1; // the current field, an index of the catalog
    QString m_currentField;

    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Edit1;
    QPushButton *SpeedButton2;
    QLineEdit *Edit2;
    DateField *DateTimePicker1;
    QComboBox *ComboBox4;
    QPushButton *SpeedButton1;
    QTreeWidget *ListView1;
    QPlainTextEdit *Memo1;
    QPushButton *SpeedButton5;
    QPushButton *SpeedButton6;
    QPushButton *SpeedButton7;
    QPushButton *SpeedButton8;
};
