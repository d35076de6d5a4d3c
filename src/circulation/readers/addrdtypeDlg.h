#pragma once

#include "circulation/readers/ReaderTypes.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLineEdit;
class QPushButton;

// "添加修改读者类型": one reader type's loan rules. The list window starts
// it for a new type or for its current row and reloads after a save.
class TfrmAddRdType : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmAddRdType(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // A new type: every number 0 and "否".
    void startAdd();
    void startEdit(const circulation::ReaderType &type);
    bool isAdding() const { return m_adding; }
    // The type as the fields hold it; false (after a message, focus on the
    // field) when a number does not read.
    bool readFields(circulation::ReaderType *type);

    QLineEdit *DBEdit1; // 类型名称
    // The numbers in the dialog's order, after the name.
    QList<QLineEdit *> numberEdits;
    QComboBox *DBComboBox1; // 无限制
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void fill(const circulation::ReaderType &type);

    QSqlDatabase m_db;
    bool m_adding = true;
    QString m_originalName;
};
