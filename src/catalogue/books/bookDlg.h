#pragma once

#include "catalogue/books/BookList.h"
#include "catalogue/items/ItemListWindow.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QRadioButton;
class QToolButton;
class TfrmAddBook;
class TfrmDaoChu;

// "书籍资料管理": the book list, page by page, filtered by the class tree, the
// quick search or the condition builder, with its totals, the current book's
// cover and loans, and the commands on the books. Lives for the whole run.
// A profile of the item list; the full and light list modes, the label
// menus, the write-off deletes and the loan queries are the books' own.
class Tfrmbook : public catalogue::ItemListWindow
{
    Q_OBJECT
public:
    explicit Tfrmbook(QWidget *parent = nullptr);
    ~Tfrmbook() override;

    QString KindCondition;
    bool fullMode() const { return m_full; }

    QRadioButton *RadioButton4 = nullptr; // 按ISBN

    QLabel *Label14 = nullptr; // 书籍种类
    QLabel *Label6 = nullptr; // "图书总价："
    QLabel *Label1 = nullptr; // "总行数："
    QLabel *Label2 = nullptr;

    QMenu *PopupMenu1 = nullptr; // print labels
    QMenu *PopupMenu2 = nullptr; // design labels
    QAction *ISBN131 = nullptr;
    QAction *N1 = nullptr, *N6 = nullptr, *N5 = nullptr, *N3 = nullptr, *N4 = nullptr;
    QAction *MenuItem1 = nullptr, *MenuItem3 = nullptr, *MenuItem7 = nullptr, *MenuItem5 = nullptr,
            *MenuItem6 = nullptr;
    QAction *N2 = nullptr, *N18 = nullptr, *N20 = nullptr, *N22 = nullptr;

    // The report templates of the label commands, in menu order.
    static QStringList labelTemplates();

    // The commands (bookCommands.cpp).
    void addItem() override; // 添加新书: the dialog on a new row
    void editItem() override; // 修改资料: the dialog on the current book
    void deleteItem() override; // 删除书籍, into the write-offs
    void deleteMarked() override; // 删除选中, into the write-offs
    void fillInitials() override; // the initials of every title

public slots:
    void ISBN131Click();
    void N2Click();
    void N18Click();
    void N20Click();
    void printLabels(int templateIndex);
    void designLabels(int templateIndex);
    // "新增书籍" of the main window: a new row and the dialog, no reload.
    void addFromMainWindow();

protected:
    qint64 computeTotals(const catalogue::ListFilter &filter) override;
    bool pageBeforeTotals() const override { return m_full; }
    void beforeShow() override { applyMode(); }
    void beforeFind() override;
    bool detailShown() const override { return m_full; }
    void showCurrentPicture() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void enableLoanQueries();
    void applyMode();
    void showTotals(const catalogue::BookTotals &t);
    TfrmAddBook *bookDialog();

    bool m_full = false;
    std::unique_ptr<TfrmDaoChu> m_doneNotice; // "删除成功！" shown for a second
};

// The global book list (created on first use when the registry has none).
Tfrmbook *frmbook();
