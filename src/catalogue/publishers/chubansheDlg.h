#pragma once

#include "catalogue/publishers/Publishers.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class DBGridEh;
class QLineEdit;
class QPushButton;
class TfrmAddCbs;

// "出版社设置": the publisher list, for maintenance and as the publisher
// picker (Button1 shown): Picked and the current row.
class Tfrmchubanshe : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit Tfrmchubanshe(QWidget *parent = nullptr);

    bool Picked = false;
    QLineEdit *Edit1 = nullptr; // ISBN filter
    QLineEdit *Edit2 = nullptr; // name filter
    DBGridEh *DBGridEh1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    // The current row (empty values when the list is empty).
    catalogue::Publisher current() const;

public slots:
    void FormShow() override;
    void Edit1Change();
    void Edit2Change();
    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void DBGridEh1DblClick();

private:
    // Adding, changing and deleting publishers is the menu's "出版社内容设置",
    // under its right, also where the list is a picker.
    static bool mayEdit();
    QSqlDatabase db() const;
    TfrmAddCbs *entryDialog();
    void openRows(catalogue::PublisherFilter by, const QString &text);
    void selectIsbn(const QString &isbn);

    QSqlDatabase m_db;
    QPointer<TfrmAddCbs> m_ownEntry;
};
