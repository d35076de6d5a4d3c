#pragma once

#include "catalogue/writeoffs/WriteOffs.h"
#include "core/ListWindow.h"
#include "core/grid/GridColumn.h"

#include <QSqlDatabase>

class QFrame;
class QLineEdit;
class QToolButton;

namespace catalogue {

class GridRowEditor;
class WriteOffDialog;

// The write-off lists of books and periodicals: browse, search, print and
// export the written-off items; in the managing mode also correct their
// reason and note, delete them for good and put them back on the shelf.
class WriteOffList : public ListWindow
{
    Q_OBJECT
public:
    enum class Mode { Manage, Query };

    QToolButton *ToolButton2 = nullptr; // 书籍注销 / 期刊注销
    QFrame *ToolButton4 = nullptr; // separator
    QToolButton *ToolButton14 = nullptr; // 单个上架 / 期刊上架
    QToolButton *ToolButton15 = nullptr; // 批量上架 (books)
    QToolButton *ToolButton3 = nullptr; // 删除记录
    QFrame *ToolButton13 = nullptr; // separator
    QToolButton *ToolButton5 = nullptr; // 高级查询
    QToolButton *ToolButton6 = nullptr; // 显示全部
    QToolButton *ToolButton7 = nullptr; // 选择输出列
    QToolButton *ToolButton8 = nullptr; // 导出数据
    QToolButton *ToolButton9 = nullptr; // 报表打印
    QToolButton *ToolButton11 = nullptr; // 退出操作
    QLineEdit *Edit1 = nullptr; // quick search
    QToolButton *SpeedButton1 = nullptr;

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    // Set by the main window before each showing.
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // The write-off dialog its first button shows (tests give their own).
    void setWriteOffDialog(WriteOffDialog *dialog) { m_dialog = dialog; }
    GridRowEditor *rowEditor() const { return m_editor; }

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void ToolButton2Click();
    void ToolButton14Click();
    void ToolButton15Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton6Click();

protected:
    struct Texts
    {
        const char *objectName;
        QString caption; // 书籍注销管理
        QString writeOffButton; // 书籍注销
        QString restoreButton; // 单个上架
        bool batchRestore = true;
        QString searchLabel; // 书籍编号或名称
        QString emptySearch; // 请输入书籍编号或书籍名称！
        QString restoreQuestion; // 是否确定把当前书籍上架？
        QString restored; // 书籍上架成功！
        QString findCaption; // 书籍注销查询
        QStringList findText; // the builder's text fields
        QString heading; // 书籍注销报表
        QString dialogName; // frmbookZx
    };
    WriteOffList(const WriteOffTables &tables, const Texts &texts, const GridColumns &columns, bool tint,
                 QWidget *parent);
    void reject() override;
    QString reportHeading() const override { return m_texts.heading; }

private:
    QSqlDatabase database() const;
    void open(const BoundSql &query);
    bool hasRow() const;
    bool managing() const { return m_mode == Mode::Manage; }

    const WriteOffTables &m_tables;
    Texts m_texts;
    QSqlDatabase m_db;
    Mode m_mode = Mode::Manage;
    WriteOffDialog *m_dialog = nullptr;
    GridRowEditor *m_editor = nullptr;
};

} // namespace catalogue

// "书籍注销管理" / "书籍注销查询".
class TfrmBookZxMan : public catalogue::WriteOffList
{
    Q_OBJECT
public:
    explicit TfrmBookZxMan(QWidget *parent = nullptr);
};

// "期刊注销管理" / "期刊注销查询".
class TfrmQikanZxMan : public catalogue::WriteOffList
{
    Q_OBJECT
public:
    explicit TfrmQikanZxMan(QWidget *parent = nullptr);
};
