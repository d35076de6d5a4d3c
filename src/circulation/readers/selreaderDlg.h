#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

#include <optional>

class DBGridEh;
class QComboBox;
class QLineEdit;
class QToolButton;

// "选择读者": the reader picker of the desks and account windows. Search by
// one column; the chosen reader's number is handed back in SelectedNo.
class TfrmSelReader : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmSelReader(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // The picker road of every caller: the run's picker placed below the
    // caller's reader-number edit and shown modally; the chosen number, or
    // nothing when no reader was chosen.
    static std::optional<QString> pickBelow(QWidget *readerNumberEdit);
    // The same with a given picker (tests).
    std::optional<QString> pickBelowWith(QWidget *readerNumberEdit);

    bool Picked = false;
    QString SelectedNo;

    QComboBox *ComboBox1; // column
    QComboBox *ComboBox2; // operator
    QLineEdit *Edit1;
    QToolButton *SpeedButton3; // search
    QToolButton *SpeedButton1; // choose
    QToolButton *SpeedButton2; // cancel
    DBGridEh *DBGridEh1;

public slots:
    void FormShow() override;
    void SpeedButton3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();

private:
    QSqlDatabase db() const;
    void open(const QString &sql, const QVariantList &binds);

    QSqlDatabase m_db;
};
