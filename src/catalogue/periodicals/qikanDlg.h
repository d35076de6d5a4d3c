#pragma once

#include "catalogue/items/ItemListWindow.h"
#include "catalogue/periodicals/QikanList.h"

class QAction;
class QToolButton;
class TfrmAddqikan;

// "期刊资料管理": the periodical list, page by page, filtered by the class
// tree, the quick search or the condition builder, with its totals, the
// current periodical's picture and loans, and the commands on the
// periodicals and their contents. Lives for the whole run. A profile of the
// item list; the contents commands and the plain deletes are its own.
class TfrmqiKan : public catalogue::ItemListWindow
{
    Q_OBJECT
public:
    explicit TfrmqiKan(QWidget *parent = nullptr);

    QToolButton *SpeedButton26 = nullptr; // 期刊目录
    QAction *N2 = nullptr; // 添加目录
    QAction *N3 = nullptr; // 目录管理

    // The commands (qikanCommands.cpp).
    void addItem() override; // 添加期刊: the dialog on a new row
    void editItem() override; // 修改资料: the dialog on the current periodical
    void deleteItem() override; // 删除期刊
    void deleteMarked() override; // 删除选中
    void fillInitials() override; // the initials of every title

public slots:
    void SpeedButton21Click();
    void SpeedButton22Click();
    void SpeedButton26Click();
    void N2Click();
    void N3Click();
    // "新增期刊" of the main window: an empty list, a new row and the dialog.
    void addFromMainWindow();

protected:
    qint64 computeTotals(const catalogue::ListFilter &filter) override;
    void showCurrentPicture() override;

private:
    TfrmAddqikan *qikanDialog();
};

// The global periodical list (created on first use when the registry has none).
TfrmqiKan *frmqiKan();
