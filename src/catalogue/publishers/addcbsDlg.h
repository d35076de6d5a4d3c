#pragma once

#include "catalogue/publishers/Publishers.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

// "添加修改出版社": the entry dialog of one publisher row. It stores the row
// itself on "保存(&S)" and stays open, with the typed values, when the
// input or the database refuses it.
class TfrmAddCbs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddCbs(QWidget *parent = nullptr);

    QLineEdit *DBEdit1 = nullptr; // ISBN
    QLineEdit *DBEdit2 = nullptr; // 出版社名称
    QLineEdit *DBEdit3 = nullptr; // 出版地
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // True after a save; the list then reopens on Stored.
    bool Saved = false;
    catalogue::Publisher Stored;

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    // Add: empty fields; edit: the row's values, stored back under its key.
    void startAdd();
    void startEdit(const catalogue::Publisher &row);

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void reject() override;

private:
    QSqlDatabase m_db;
    bool m_editing = false;
    QString m_originalIsbn;
};
