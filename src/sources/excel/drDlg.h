#pragma once

#include "core/FormShowHook.h"
#include "sources/excel/ExcelSheet.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// "数据导入": copies the first worksheet of an Excel workbook into one of
// five tables, matching the sheet's header row to the table's columns.
class TfrmDr : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmDr(QWidget *parent = nullptr);

    // The main database unless set.
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;

    // Opens a workbook by name (what Button1 does after its file dialog).
    bool openWorkbook(const QString &fileName);
    const sources::ExcelSheet &sheet() const { return m_sheet; }

    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr; // 打开Excel文件
    QComboBox *ComboBox1 = nullptr;
    QPushButton *BitBtn4 = nullptr; // 预览Excel数据
    QPushButton *BitBtn1 = nullptr; // 导入到数据库
    QPushButton *BitBtn2 = nullptr; // 关闭
    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QTreeWidget *ListView1 = nullptr;

public slots:
    void FormShow() override;
    void Button1Click();
    void ComboBox1Change();
    void BitBtn4Click();
    void BitBtn1Click();

private:
    QSqlDatabase m_db;
    sources::ExcelSheet m_sheet;
    QStringList m_headers;
};
