#pragma once

#include "catalogue/items/ItemRecord.h"
#include "catalogue/items/RecordFields.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The contents dialog: one article of the contents window's edit row. The
// caption "添加期刊目录" is the add mode (its save offers to go on).
class TfrmAddQikanMulu : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmAddQikanMulu(QWidget *parent = nullptr);

    void setRecord(catalogue::ItemRecord *record) { m_record = record; }
    catalogue::ItemRecord *record() const;
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;

    QLineEdit *DBEdit1 = nullptr; // 期刊名称
    QLineEdit *DBEdit2 = nullptr; // 期刊刊次
    QLineEdit *DBEdit3 = nullptr; // 标题
    QLineEdit *DBEdit4 = nullptr; // 关键词
    QLineEdit *DBEdit5 = nullptr; // 作者
    QPlainTextEdit *DBMemo1 = nullptr; // 备注
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

signals:
    void rowStored(qint64 id);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cancelRow();

    catalogue::ItemRecord *m_record = nullptr;
    QSqlDatabase m_db;
    catalogue::RecordFields m_fields;
};

TfrmAddQikanMulu *frmAddQikanMulu();
