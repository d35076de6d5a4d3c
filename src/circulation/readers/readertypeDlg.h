#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QPushButton;
class TfrmAddRdType;

// "读者类型设置": the reader types, also the type picker of the reader
// dialog (with its pick button shown).
class Tfrmreadertype : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit Tfrmreadertype(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    bool Picked = false;
    // The current row's 类型名称; empty when the list has none.
    QString currentName() const;

    DBGridEh *DBGridEh1;
    QPushButton *Button2; // add
    QPushButton *Button4; // edit
    QPushButton *Button5; // delete
    QPushButton *Button1; // pick
    QPushButton *Button6; // quit

public slots:
    void FormShow() override;
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Button1Click();
    void Button6Click();
    void DBGridEh1DblClick();

private:
    // Adding, changing and deleting types is the menu's "读者类型设置",
    // under its right, also where the list is a picker.
    static bool mayEdit();
    QSqlDatabase db() const;
    TfrmAddRdType *editor();
    void fitTitles();
    void reload(const QString &select = QString());

    QSqlDatabase m_db;
    TfrmAddRdType *m_editor = nullptr;
};
