#pragma once

#include "catalogue/writeoffs/WriteOffs.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVariantMap>

class DateField;

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace catalogue {

// The write-off dialog of books and periodicals: find one item by its
// number and move it into the write-off table with the date, reason and
// note. The date, reason and note stay for the next item.
class WriteOffDialog : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    QLineEdit *Edit1 = nullptr; // the number
    QPushButton *Button1 = nullptr; // 查找(&E)
    // 名称, ISBN/ISSN, 作者/主编, 价格, 出版社名, 中图分类, 分类名称, 存放位置, 页码/刊次
    QList<QLineEdit *> Fields;
    DateField *DateTimePicker1 = nullptr;
    QLineEdit *Edit11 = nullptr; // 注销原因
    QPlainTextEdit *Memo1 = nullptr; // 备注
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 关闭ESC

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    // The item of the last search (empty when none).
    const QVariantMap &found() const { return m_found; }

public slots:
    void FormShow() override;
    void Button1Click(); // the picker, then the search
    void Edit1Enter(); // the search
    void BitBtn1Click();

protected:
    struct Texts
    {
        const char *objectName;
        QString caption; // 书籍注销
        QString group; // 书籍信息
        QString numberLabel; // 书籍编号:
        QStringList fieldLabels; // the nine captions
        QStringList fieldColumns; // their columns
        QString notFound; // 没有找到该书籍编号！
        QString lentQuestion; // 此书已经被借出！是否继续注销？
        QString nothingFound; // 请查找要注销的书籍！
        QString confirm; // 是否确定注销当前书籍？
        QString done; // 书籍注销成功！
        QString picker; // frmSelBookLd
        bool chooseAmongSeveral = true; // books: TfrmSelBook over several rows
    };
    WriteOffDialog(const WriteOffTables &tables, const Texts &texts, QWidget *parent);

private:
    QSqlDatabase database() const;
    bool search();
    void clearItem();

    const WriteOffTables &m_tables;
    Texts m_texts;
    QSqlDatabase m_db;
    QVariantMap m_found;
};

} // namespace catalogue

// "书籍注销" (F10).
class TfrmbookZx : public catalogue::WriteOffDialog
{
    Q_OBJECT
public:
    explicit TfrmbookZx(QWidget *parent = nullptr);
};

// "期刊注销" (F11).
class TfrmQikanZx : public catalogue::WriteOffDialog
{
    Q_OBJECT
public:
    explicit TfrmQikanZx(QWidget *parent = nullptr);
};
