#pragma once

#include "catalogue/items/EditRowOwner.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/items/PagedList.h"
#include "catalogue/periodicals/QikanList.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TfrmAddQikanMulu;

// "期刊目录管理": the articles of periodical issues that its caller or its
// last command loaded, with search, print, export and the edit commands.
class TfrmqikanMulu : public FormShowHook<QDialog>, public catalogue::EditRowOwner
{
    Q_OBJECT
public:
    explicit TfrmqikanMulu(QWidget *parent = nullptr);

    // The contents row the contents dialog works on.
    catalogue::ItemRecord EditRow { catalogue::contentsTable() };
    catalogue::ItemRecord &editRow() override { return EditRow; }

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const override;

    // The rows of a filter in this order become the list; rows added here
    // later stay in it.
    bool loadRows(const catalogue::ListFilter &filter, const QString &orderBy);
    // "添加目录" of the periodical list: the dialog alone on a new row of
    // this issue; the window is not shown.
    void addAlone(const QString &title, const QString &issue);

    DBGridEh *DBGridEh1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // 按标题
    QRadioButton *RadioButton2 = nullptr; // 按关键词
    QRadioButton *RadioButton3 = nullptr; // 按作者
    QRadioButton *RadioButton4 = nullptr; // 按刊次
    QCheckBox *CheckBox1 = nullptr; // 模糊查询
    QToolButton *SpeedButton9 = nullptr; // search
    QToolButton *SpeedButton1 = nullptr; // 添加目录
    QToolButton *SpeedButton2 = nullptr; // 修改资料
    QToolButton *SpeedButton3 = nullptr; // 删除目录
    QToolButton *SpeedButton4 = nullptr; // 高级查询
    QToolButton *SpeedButton5 = nullptr; // 显示全部
    QToolButton *SpeedButton6 = nullptr; // 报表打印
    QToolButton *SpeedButton7 = nullptr; // 导出数据
    QToolButton *SpeedButton8 = nullptr; // 退出操作

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton9Click();
    // A row the dialog stored: it stays in the list.
    void rowStored(qint64 id) override;

private:
    TfrmAddQikanMulu *dialog(const QString &caption);
    void reload();

    QSqlDatabase m_db;
    catalogue::ListFilter m_filter;
    QString m_orderBy;
    QList<qint64> m_added;
};

TfrmqikanMulu *frmqikanMulu();
