#pragma once

#include "core/FormShowHook.h"
#include "core/find/Condition.h"

#include <QDialog>
#include <QSqlDatabase>

class DateField;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The simple condition builder "查询": rows over the caller's fixed lists of
// text, number and date fields of one table.
class TfrmFind : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmFind(QWidget *parent = nullptr);

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    // Empties the three lists and fills them; names the table lacks are left out.
    void setFields(const QString &table, const QStringList &text, const QStringList &number,
                   const QStringList &date);
    const ConditionModel &model() const { return m_model; }
    CompiledCondition compiled() const { return m_compiled; }

    QString TableName;
    QString Condition;
    bool Accepted = false;

public slots:
    void FormShow() override;
    void Button1Click(); // text row
    void Button2Click(); // number row
    void Button5Click(); // date row
    void Button3Click(); // delete the selected row
    void Button4Click(); // delete every row
    void BitBtn1Click(); // 确定查询
    void BitBtn2Click(); // 取消返回

private:
    QSqlDatabase database() const;
    void addRow(QComboBox *fields, QComboBox *ops, const QVariant &value, QComboBox *relation);

    QSqlDatabase m_db;
    ConditionModel m_model;
    CompiledCondition m_compiled;

    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Edit1;
    QComboBox *ComboBox4;
    QPushButton *Button1;
    QComboBox *ComboBox3;
    QComboBox *ComboBox5;
    QLineEdit *Edit2;
    QComboBox *ComboBox6;
    QPushButton *Button2;
    QComboBox *ComboBox7;
    QComboBox *ComboBox8;
    DateField *DateTimePicker1;
    QComboBox *ComboBox9;
    QPushButton *Button5;
    QTreeWidget *ListView1;
    QPushButton *Button3;
    QPushButton *Button4;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
