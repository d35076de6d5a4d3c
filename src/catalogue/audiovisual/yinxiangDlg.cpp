/*
 * Shows the audio-visual catalogue as a grid with a class tree, searches, exports, labels and a
 * picture preview, mostly by handing work to its TreeListWindow base. One window serves for
 * managing and for querying, and setManageMode decides which. To add or change a row, it prepares
 * EditRow, makes itself the owner of the item dialog and runs it; the dialog reports a save
 * through rowStored, which reloads the grid and finds the row again. The preview follows the
 * current row and is also refreshed directly after reloads.
 */
#include "catalogue/audiovisual/yinxiangDlg.h"

#include "catalogue/audiovisual/AudioVisual.h"
#include "catalogue/audiovisual/addyxDlg.h"
#include "catalogue/items/GridLabels.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Home.h"
#include "core/ItemLoans.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFind.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace catalogue;

namespace {

using F = GridColumn::Footer;

// Field names are written as UTF-8 literals, hence fromUtf8. Columns without an explicit width get
// 80.
GridColumn col(const char *field, int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), QString(), width);
}

// The footer row labels itself 合计 under 编号, counts rows under 名称 and sums the price and the two
// quantities. ID and 图片 are not columns here, yet the handlers read them from the current row by
// name, so the list's query must keep supplying them.
GridColumns avColumns()
{
    GridColumns c { GridColumn::rowNumber(),
                    col("选中", 40),
                    col("在馆状态", 60),
                    col("编号", 100).withFooter(F::Text, QStringLiteral("合计")),
                    col("名称", 160).withFooter(F::Count),
                    col("ISBN", 110),
                    col("密级", 60),
                    col("主演"),
                    col("导演"),
                    col("价格").withFooter(F::Sum),
                    col("分类号"),
                    col("分类名称"),
                    col("商品类型"),
                    col("总数量").withFooter(F::Sum),
                    col("剩余数量").withFooter(F::Sum) };
    for (const char *f : { "出版社名", "出版地点", "出版日期", "存放位置", "所属语种", "配送物品", "区域类型",
                           "印刷版面", "入库时间" })
        c.append(col(f));
    c.append(col("备注信息", 160));
    return c;
}

} // namespace

TfrmYinXiang *frmYinXiang()
{
    return WindowRegistry::instance().get<TfrmYinXiang>(QStringLiteral("frmYinXiang"));
}

// Creates the tools, search boxes, tree, grid and picture, then arranges and connects them. The
// toolbar order comes from the layOut call, not from the order of creation: ToolButton19, for
// example, is created seventh but placed second.
TfrmYinXiang::TfrmYinXiang(QWidget *parent)
    : TreeListWindow(
        { "frmYinXiang", QStringLiteral("音像制品管理"), AudioVisual::list(), ClassKind::AudioVisual,
          // The catalogue shares the periodical lists' show-all word.
          QStringLiteral("分类号"), QStringLiteral("全部期刊"), QStringLiteral("音像资料报表"), QString() },
        parent)
{
    ToolButton14 = tool("ToolButton14", QStringLiteral("隐藏类型"));
    ToolButton1 = tool("ToolButton1", QStringLiteral("添加资料"));
    ToolButton3 = tool("ToolButton3", QStringLiteral("修改资料"));
    ToolButton12 = tool("ToolButton12", QStringLiteral("删除资料"));
    ToolButton13 = tool("ToolButton13", QStringLiteral("删除选中"));
    ToolButton18 = tool("ToolButton18", QStringLiteral("选中操作"));
    ToolButton19 = separator("ToolButton19");
    ToolButton4 = separator("ToolButton4");
    ToolButton5 = tool("ToolButton5", QStringLiteral("高级查询"));
    ToolButton6 = tool("ToolButton6", QStringLiteral("显示全部"));
    ToolButton2 = tool("ToolButton2", QStringLiteral("选择输出列"));
    ToolButton16 = tool("ToolButton16", QStringLiteral("打印条码"));
    ToolButton17 = tool("ToolButton17", QStringLiteral("条码设计"));
    ToolButton9 = tool("ToolButton9", QStringLiteral("报表打印"));
    ToolButton8 = tool("ToolButton8", QStringLiteral("导出数据"));
    ToolButton11 = tool("ToolButton11", QStringLiteral("退出操作"));

    ToolButton18->setMenu(PopupMenu1);
    // With InstantPopup a click opens the menu directly, so this button has no click handler; the
    // export button works the same way.
    ToolButton18->setPopupMode(QToolButton::InstantPopup);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const QList<QPair<QString, ExportKind>> exports {
        { QStringLiteral("导出数据到Excel"), ExportKind::Excel },
        { QStringLiteral("导出数据到Word"), ExportKind::Word },
        { QStringLiteral("导出数据到文本文件(.txt)"), ExportKind::Text },
        { QStringLiteral("导出数据到网页文件(.htm)"), ExportKind::Web },
    };
    for (const auto &e : exports) {
        // The lambda captures its own copy of the number, because the loop variable is gone by the
        // time the action fires. exportRows turns it back into an ExportKind.
        const int kind = int(e.second);
        PopupMenu2->addAction(e.first, this, [this, kind] { exportRows(kind); });
    }
    ToolButton8->setMenu(PopupMenu2);
    ToolButton8->setPopupMode(QToolButton::InstantPopup);

    Edit1 = FormHelpers::edit(this, "Edit1");
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"));
    Edit2 = FormHelpers::edit(this, "Edit2");
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("查询"));

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *treeLayout = new QVBoxLayout(Panel2);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(makeTree(Panel2));

    makeGrid(avColumns(), true);
    // Lent out, or no copy left in the library.
    DBGridEh1->setStockField(QStringLiteral("剩余数量"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(130, 168);
    Image1->setScaledContents(true);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("编号："), this));
    search->addWidget(Edit1);
    search->addWidget(SpeedButton1);
    search->addWidget(new QLabel(QStringLiteral("名称："), this));
    search->addWidget(Edit2);
    search->addWidget(SpeedButton2);
    search->addStretch();
    layOut({ ToolButton14, ToolButton19, ToolButton1, ToolButton3, ToolButton12, ToolButton13, ToolButton18,
             ToolButton4, ToolButton5, ToolButton6, ToolButton2, ToolButton16, ToolButton17, ToolButton9,
             ToolButton8, ToolButton11 },
           search, Panel2, Image1);

    connect(ToolButton14, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton14Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton3Click);
    connect(ToolButton12, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton12Click);
    connect(ToolButton13, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton13Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton6Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton2Click);
    connect(ToolButton16, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton16Click);
    connect(ToolButton17, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton17Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TfrmYinXiang::ToolButton9Click);
    connect(ToolButton11, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmYinXiang::SpeedButton1Click);
    // Return in a search box runs the same search as the button beside it.
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmYinXiang::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmYinXiang::SpeedButton2Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &TfrmYinXiang::SpeedButton2Click);
    connect(DBGridEh1, &DBGridEh::currentRowChanged, this, &TfrmYinXiang::DataSource1DataChange);
    // A double click reaches the change handler without its button, in query mode too, so
    // ToolButton3Click has to check the mode itself.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { ToolButton3Click(); });
    // Manage mode is the starting state; whoever opens the window for querying must change it
    // before showing it.
    setManageMode(true);
}

// Hides and disables the editing tools along with their two separators. The flag is kept as well
// because the add, change and delete handlers test it, which covers calls that do not come from a
// button.
void TfrmYinXiang::setManageMode(bool manage)
{
    m_manage = manage;
    for (QWidget *w : std::initializer_list<QWidget *> { ToolButton1, ToolButton3, ToolButton12, ToolButton13,
                                                         ToolButton18, ToolButton19, ToolButton4 }) {
        w->setVisible(manage);
        w->setEnabled(manage);
    }
}

// Brings the window to a fresh state on showing: columns, tree, the full list and empty search
// boxes, so no earlier search text stands beside an unfiltered list.
void TfrmYinXiang::FormShow()
{
    // The setting is read again at each showing, so a change takes effect without rebuilding the
    // window. 在馆状态 is visible just when the value is 1.
    const int oneToOne = LoginState::instance().oneToOne(database());
    GridColumns cols = DBGridEh1->columns();
    for (GridColumn &c : cols) {
        if (c.field == QStringLiteral("在馆状态"))
            c.visible = oneToOne == 1;
    }
    DBGridEh1->applyColumns(cols);
    loadTree();
    ToolButton6Click();
    Edit1->clear();
    Edit2->clear();
}

// Needs a current row as well as loaded rows, because the callers go on to read values from the
// current row.
bool TfrmYinXiang::hasRows() const
{
    return DBGridEh1->loadedRows() > 0 && DBGridEh1->currentRow() >= 0;
}

void TfrmYinXiang::ToolButton6Click()
{
    showAll();
}

void TfrmYinXiang::ToolButton14Click()
{
    // The caption names what the next click will do, so it changes together with the panel.
    if (Panel2->isVisible()) {
        Panel2->hide();
        ToolButton14->setText(QStringLiteral("显示类型树"));
    } else {
        Panel2->show();
        ToolButton14->setText(QStringLiteral("隐藏类型树"));
    }
}

void TfrmYinXiang::SpeedButton1Click()
{
    // The text is used as typed, without trimming, so a stray space becomes part of the number
    // searched for.
    open(AudioVisual::byNumber(Edit1->text()));
}

void TfrmYinXiang::SpeedButton2Click()
{
    open(AudioVisual::byTitle(Edit2->text()));
}

// The result can be null, and both callers test it before they touch EditRow.
TfrmAddYx *TfrmYinXiang::dialog()
{
    return WindowRegistry::instance().get<TfrmAddYx>(QStringLiteral("frmAddYx"));
}

// The record, the owner and the caption are all set before exec, because the dialog fills its
// fields from the record as it is shown.
void TfrmYinXiang::ToolButton1Click()
{
    if (!m_manage)
        return;
    TfrmAddYx *d = dialog();
    if (!d)
        return;
    EditRow.beginInsert(AudioVisual::presets(Clock::today()));
    d->setList(this);
    d->setWindowTitle(QStringLiteral("添加"));
    d->exec();
}

// Also serves the double click, so it tests the mode, the button's visibility and the current row
// before doing anything.
void TfrmYinXiang::ToolButton3Click()
{
    if (!m_manage || !ToolButton3->isVisible() || !hasRows())
        return;
    TfrmAddYx *d = dialog();
    if (!d)
        return;
    // The row is loaded by its ID from the database, not taken from the grid. If loading fails,
    // the error is shown and the dialog does not open.
    try {
        EditRow.beginEdit(database(), DBGridEh1->currentValue(QStringLiteral("ID")).toLongLong());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    d->setList(this);
    d->setWindowTitle(QStringLiteral("修改"));
    d->exec();
}

// Called by the dialog after each successful save, including repeated adds while it stays open.
// Reopening the grid loses the position, so the row is looked up by ID.
void TfrmYinXiang::rowStored(qint64 id)
{
    DBGridEh1->reopen();
    // The grid loads rows in portions; without fetching the rest, a stored row further down would
    // not be found by the loop.
    DBGridEh1->queryModel()->fetchAll();
    // If the current filter excludes the stored row, nothing matches and the loop ends without
    // moving the selection.
    for (int r = 0; r < DBGridEh1->loadedRows(); ++r) {
        if (DBGridEh1->value(r, QStringLiteral("ID")).toLongLong() == id) {
            DBGridEh1->setCurrentRow(r);
            break;
        }
    }
    DataSource1DataChange();
}

// Asks with the item's title, then deletes by ID. A DbError is shown and leaves the grid as it
// was, since the reload comes after the try block.
void TfrmYinXiang::ToolButton12Click()
{
    if (!m_manage || !hasRows())
        return;
    const QString title = DBGridEh1->currentValue(QStringLiteral("名称")).toString();
    if (!Messages::instance().confirm(QStringLiteral("是否确定删除：《") + title + QStringLiteral("》？"),
                                      QStringLiteral("确认"), Messages::Icon::Question))
        return;
    try {
        RowStore::deleteRow(database(), AudioVisual::table(),
                            DBGridEh1->currentValue(QStringLiteral("ID")).toLongLong(),
                            ItemLoans::Removal::now(database()));
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    DBGridEh1->reopen();
    // Another row, or none, may now be current, so the preview is refreshed to stop showing the
    // deleted item's picture.
    DataSource1DataChange();
}

// Offers the table's columns to the search window in three groups: text, quantities and the date.
// The window's outcome and its compiled condition are both passed to showCondition.
void TfrmYinXiang::ToolButton5Click()
{
    TfrmFind *find = frmFind();
    if (!find)
        return;
    find->setDatabase(database());
    find->setWindowTitle(QStringLiteral("音像制品、电子出版物、物品查询"));
    QStringList text;
    for (const char *f :
         { "编号", "名称", "ISBN", "密级", "主演", "导演", "商品类型", "分类号", "分类名称", "出版社名",
           "出版地点", "出版日期", "存放位置", "所属语种", "区域类型", "配送物品", "印刷版面" })
        text.append(QString::fromUtf8(f));
    find->setFields(AudioVisual::table(), text, { QStringLiteral("总数量"), QStringLiteral("剩余数量") },
                    { QStringLiteral("入库时间") });
    find->exec();
    showCondition(find->Accepted, find->compiled());
}

void TfrmYinXiang::ToolButton13Click()
{
    deleteMarked();
}

void TfrmYinXiang::ToolButton2Click()
{
    chooseColumns();
}

void TfrmYinXiang::ToolButton16Click()
{
    // ToolButton17Click designs this same template file, so the two paths must stay equal for a
    // changed design to be printed.
    printGridLabels(DBGridEh1, QStringLiteral("report/yxCode.frf"));
}

void TfrmYinXiang::ToolButton17Click()
{
    designGridLabels(DBGridEh1, database(), AudioVisual::table(), QStringLiteral("report/yxCode.frf"));
}

void TfrmYinXiang::exportRows(int kind)
{
    exportList(ExportKind(kind));
}

// Shows the current row's picture. With no row, no picture name or an edit in progress, the label
// is hidden.
void TfrmYinXiang::DataSource1DataChange()
{
    const QString picture
        = hasRows() ? DBGridEh1->currentValue(QStringLiteral("图片")).toString() : QString();
    if (picture.isEmpty() || EditRow.isEditing()) {
        Image1->hide();
        return;
    }
    QPixmap pix(Home::path(QStringLiteral("bookpic/") + Home::safeBaseName(picture)));
    // A name whose file is missing or unreadable gets the placeholder no.jpg, whereas the item
    // dialog hides its label in that case.
    if (pix.isNull())
        pix.load(Home::path(QStringLiteral("bookpic/no.jpg")));
    Image1->setPixmap(pix);
    Image1->show();
}
