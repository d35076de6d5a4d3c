#pragma once

#include "catalogue/books/BookList.h"
#include "catalogue/items/BookRecord.h"
#include "catalogue/items/EditRowOwner.h"
#include "catalogue/items/PagedListWindow.h"

#include <memory>

class DBGridEh;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TfrmAddBook;
class TfrmDaoChu;

// "书籍资料管理": the book list, page by page, filtered by the class tree, the
// quick search or the condition builder, with its totals, the current book's
// cover and loans, and the commands on the books. Lives for the whole run.
class Tfrmbook : public catalogue::PagedListWindow, public catalogue::EditRowOwner
{
    Q_OBJECT
public:
    explicit Tfrmbook(QWidget *parent = nullptr);
    ~Tfrmbook() override;

    // The book row the edit dialog works on (insert or edit state).
    catalogue::BookRecord EditRow;
    catalogue::BookRecord &editRow() override { return EditRow; }
    QSqlDatabase database() const override { return PagedListWindow::database(); }
    QString KindCondition;
    bool fullMode() const { return m_full; }

    QTreeWidget *TreeView1 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // 按书籍编号
    QRadioButton *RadioButton2 = nullptr; // 按书名拼音
    QRadioButton *RadioButton3 = nullptr; // 按书籍名称
    QRadioButton *RadioButton4 = nullptr; // 按ISBN
    QCheckBox *CheckBox1 = nullptr; // 模糊查询
    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;

    QToolButton *SpeedButton13 = nullptr; // 设置列选
    QToolButton *SpeedButton14 = nullptr; // 添加新书
    QToolButton *SpeedButton15 = nullptr; // 修改资料
    QToolButton *SpeedButton16 = nullptr; // 删除书籍
    QToolButton *SpeedButton17 = nullptr; // 删除选中
    QToolButton *SpeedButton18 = nullptr; // 选中操作
    QToolButton *SpeedButton19 = nullptr; // 高级查询
    QToolButton *SpeedButton20 = nullptr; // 显示全部
    QToolButton *SpeedButton21 = nullptr; // 打印条码
    QToolButton *SpeedButton22 = nullptr; // 条码设计
    QToolButton *SpeedButton23 = nullptr; // 报表打印
    QToolButton *SpeedButton24 = nullptr; // 导出数据
    QToolButton *SpeedButton25 = nullptr; // 退出操作

    QWidget *Panel4 = nullptr; // totals
    QLabel *Label4 = nullptr; // 总行数
    QLabel *Label17 = nullptr; // 馆藏总量
    QLabel *Label9 = nullptr; // 借出数量
    QLabel *Label12 = nullptr; // 剩余数量
    QLabel *Label14 = nullptr; // 书籍种类
    QLabel *Label6 = nullptr; // "图书总价："
    QLabel *Label7 = nullptr;
    QLabel *Label1 = nullptr; // "总行数："
    QLabel *Label2 = nullptr;

    QWidget *Panel5 = nullptr; // cover and loans
    QTabWidget *PageControl1 = nullptr;
    DBGridEh *DBGridEh2 = nullptr; // open loans
    DBGridEh *DBGridEh3 = nullptr; // loan history
    QLabel *Image1 = nullptr;

    QMenu *PopupMenu1 = nullptr; // print labels
    QMenu *PopupMenu2 = nullptr; // design labels
    QMenu *PopupMenu3 = nullptr; // marks
    QMenu *PopupMenu4 = nullptr; // grid menu
    QMenu *PopupMenu5 = nullptr; // export
    QAction *N8 = nullptr, *N10 = nullptr, *N12 = nullptr, *N14 = nullptr, *ISBN131 = nullptr;
    QAction *N1 = nullptr, *N6 = nullptr, *N5 = nullptr, *N3 = nullptr, *N4 = nullptr;
    QAction *MenuItem1 = nullptr, *MenuItem3 = nullptr, *MenuItem7 = nullptr, *MenuItem5 = nullptr,
            *MenuItem6 = nullptr;
    QAction *MenuItem13 = nullptr, *MenuItem18 = nullptr, *N35 = nullptr, *N37 = nullptr;
    QAction *N2 = nullptr, *N18 = nullptr, *N20 = nullptr, *N22 = nullptr;

    // The report templates of the label commands, in menu order.
    static QStringList labelTemplates();

public slots:
    void FormShow();
    void TreeView1Click();
    void SpeedButton1Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    void DataSource1DataChange();

    // Commands (bookCommands.cpp).
    void SpeedButton13Click();
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton17Click();
    void SpeedButton23Click();
    void SpeedButton25Click();
    void N8Click();
    void N10Click();
    void N12Click();
    void N14Click();
    void ISBN131Click();
    void N2Click();
    void N18Click();
    void N20Click();
    void printLabels(int templateIndex);
    void designLabels(int templateIndex);
    void exportRows(int kind);
    // "新增书籍" of the main window: a new row and the dialog, no reload.
    void addFromMainWindow();

protected:
    qint64 computeTotals(const catalogue::ListFilter &filter) override;
    bool pageBeforeTotals() const override { return m_full; }
    void listChanged() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar(QWidget *bar);
    void buildMenus();
    void popupBelow(QToolButton *button, QMenu *menu);
    void applyMode();
    void showTotals(const catalogue::BookTotals &t);
    void clearDetail();
    void showPicture(const QByteArray &data);
    TfrmAddBook *bookDialog();
    bool hasRows() const;
    qint64 currentId() const;
    void selectId(qint64 id);

    bool m_full = false;
    std::unique_ptr<TfrmDaoChu> m_doneNotice; // "删除成功！" shown for a second
};

// The global book list (created on first use when the registry has none).
Tfrmbook *frmbook();
