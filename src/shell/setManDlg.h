#pragma once

#include "core/FormShowHook.h"
#include "shell/MenuGate.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The operators of [管理员]: names, passwords (stored hashed) and rights.
class TfrmSetMan : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmSetMan(QWidget *parent = nullptr);

    bool editing() const { return m_mode != Mode::Browsing; }
    // Selects the operator of that name in the list; false when there is none.
    bool locate(const QString &name);

public slots:
    void FormShow() override;
    void Button2Click(); // add
    void Button4Click(); // edit
    void Button5Click(); // delete
    void Button1Click(); // save
    void Button3Click(); // cancel
    void Button6Click(); // close

private:
    enum class Mode { Browsing, Adding, Editing };
    struct Row
    {
        QString name;
        OperatorRights rights;
    };
    void reload(const QString &select = QString());
    void setMode(Mode mode);
    void showRow();
    int currentRow() const;
    OperatorRights checkedRights() const;

    QTableView *DBGridEh1;
    QStandardItemModel *m_model;
    QLineEdit *DBEdit1;
    QLineEdit *DBEdit2;
    QCheckBox *DBCheckBox[7] = {}; // DBCheckBox1..6 by their numbers
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button4;
    QPushButton *Button5;
    QPushButton *Button6;
    QVector<Row> m_rows;
    Mode m_mode = Mode::Browsing;
    QString m_original; // the edited row's name before the change
};
