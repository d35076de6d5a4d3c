/*
 * Builds a catalogue list window out of a profile and runs the commands that work alike for
 * different kinds of item. The constructor creates and connects the widgets but leaves them
 * unarranged; the derived constructor adds its own and then calls layOut(). On show, FormShow()
 * restores the grid layout, fills the class tree and runs the first unfiltered find. Searches,
 * tree clicks and mark commands replace the rows of the main grid, and a change of its current row
 * reaches DataSource1DataChange(), which refills the two loan grids and the picture. What differs
 * by kind, such as columns and loan queries, is read from m_profile.
 */
#include "catalogue/items/ItemListWindow.h"

#include "catalogue/items/GridLabels.h"
#include "catalogue/trees/ClassTreeView.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Messages.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridLayout.h"
#include "core/grid/GridReport.h"
#include "core/grid/TfrmDaoChu.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace catalogue {

namespace {

QLabel *valueLabel(QWidget *parent, const char *name)
{
    // The minimum width holds a place for a figure that has no text yet.
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(60);
    return l;
}

} // namespace

ItemListWindow::ItemListWindow(const Profile &profile, QWidget *parent)
    : FormShowHook(profile.kind->items, QStringLiteral("ID"), parent), EditRow(profile.kind->items),
      m_profile(profile)
{
    // EditRow is declared before m_profile and so is built first, which is why the initializers
    // read the parameter and not the member. The profile is copied, but its kind stays a pointer
    // that later handlers follow, so the Kind must outlive the window.
    setObjectName(QLatin1String(profile.objectName));
    setWindowTitle(profile.caption);
    setWindowState(Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // Both bars are children of the window only for now; layOut() gives them their final parents.
    m_toolbar = buildToolbar();
    m_search = buildSearch();

    // Left: the class tree.
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &ItemListWindow::TreeView1Click);

    DBGridEh1->setDesignedColumns(profile.columns);
    DBGridEh1->setMarkTarget(profile.kind->items, QStringLiteral("ID"));
    DBGridEh1->setShowFooter(true);
    connect(DBGridEh1, &DBGridEh::currentRowChanged, this, &ItemListWindow::DataSource1DataChange);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A click on the mark box is not an edit.
        if (DBGridEh1->queryModel()->column(index.column()).field != QStringLiteral("选中"))
            editItem();
    });
    // The position arrives in viewport coordinates, hence the mapping through viewport().
    // PopupMenu4 is read when the menu is asked for, so buildMenus() may create it after this
    // connection.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu4->popup(DBGridEh1->viewport()->mapToGlobal(p)); });

    buildTotals();
    buildDetail();
    buildMenus();
}

QWidget *ItemListWindow::buildToolbar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // Appends a button to the row, so the order of the calls below is the order on screen. The
    // object name is what tool() later searches for.
    auto button = [bar, row](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(bar->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    using S = QStyle;
    SpeedButton13 = button("SpeedButton13", QStringLiteral("设置列选"), S::SP_FileDialogDetailedView);
    SpeedButton14 = button("SpeedButton14", m_profile.addCaption, S::SP_FileIcon);
    SpeedButton15 = button("SpeedButton15", QStringLiteral("修改资料"), S::SP_FileDialogContentsView);
    SpeedButton16 = button("SpeedButton16", m_profile.deleteCaption, S::SP_TrashIcon);
    SpeedButton17 = button("SpeedButton17", QStringLiteral("删除选中"), S::SP_DialogDiscardButton);
    SpeedButton18 = button("SpeedButton18", QStringLiteral("选中操作"), S::SP_DialogApplyButton);
    SpeedButton19 = button("SpeedButton19", QStringLiteral("高级查询"), S::SP_FileDialogInfoView);
    SpeedButton20 = button("SpeedButton20", QStringLiteral("显示全部"), S::SP_BrowserReload);
    SpeedButton21 = button("SpeedButton21", QStringLiteral("打印条码"), S::SP_FileDialogListView);
    SpeedButton22 = button("SpeedButton22", QStringLiteral("条码设计"), S::SP_FileDialogNewFolder);
    SpeedButton23 = button("SpeedButton23", QStringLiteral("报表打印"), S::SP_DriveHDIcon);
    SpeedButton24 = button("SpeedButton24", QStringLiteral("导出数据"), S::SP_DialogSaveButton);
    // The profile's buttons land just before the exit button. They get no handler here; a kind
    // fetches them with tool() and connects them itself.
    for (const Tool &t : m_profile.tools)
        button(t.name, t.caption, t.icon);
    SpeedButton25 = button("SpeedButton25", QStringLiteral("退出操作"), S::SP_DialogCloseButton);
    row->addStretch(1);

    connect(SpeedButton13, &QToolButton::clicked, this, &ItemListWindow::SpeedButton13Click);
    connect(SpeedButton14, &QToolButton::clicked, this, &ItemListWindow::SpeedButton14Click);
    connect(SpeedButton15, &QToolButton::clicked, this, &ItemListWindow::SpeedButton15Click);
    connect(SpeedButton16, &QToolButton::clicked, this, &ItemListWindow::SpeedButton16Click);
    connect(SpeedButton17, &QToolButton::clicked, this, &ItemListWindow::SpeedButton17Click);
    // The lambda reads PopupMenu3 at the click, not now: the menu does not exist until
    // buildMenus() runs later in the constructor.
    connect(SpeedButton18, &QToolButton::clicked, this, [this] { popupBelow(SpeedButton18, PopupMenu3); });
    connect(SpeedButton19, &QToolButton::clicked, this, &ItemListWindow::SpeedButton19Click);
    connect(SpeedButton20, &QToolButton::clicked, this, &ItemListWindow::SpeedButton20Click);
    connect(SpeedButton23, &QToolButton::clicked, this, &ItemListWindow::SpeedButton23Click);
    connect(SpeedButton24, &QToolButton::clicked, this, [this] { popupBelow(SpeedButton24, PopupMenu5); });
    connect(SpeedButton25, &QToolButton::clicked, this, &ItemListWindow::SpeedButton25Click);
    return bar;
}

QWidget *ItemListWindow::buildSearch()
{
    auto *search = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    // The buttons share one parent, so Qt keeps them exclusive. Names count from 1 while m_radios
    // counts from 0: the second caption becomes RadioButton2 at index 1.
    for (const QString &caption : m_profile.searchCaptions) {
        auto *r = new QRadioButton(caption, search);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(++i));
        searchLayout->addWidget(r);
        m_radios.append(r);
    }
    // value() gives nullptr past the end, so with two captions RadioButton3 stays null and must be
    // tested before use.
    RadioButton1 = m_radios.value(0);
    RadioButton2 = m_radios.value(1);
    RadioButton3 = m_radios.value(2);
    // searchChecked must be a valid index into searchCaptions, because the pointer is used without
    // a test.
    m_radios.value(m_profile.searchChecked)->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("模糊查询"), search);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Edit1 = new QLineEdit(search);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton1 = new QToolButton(search);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("查询"));
    searchLayout->addWidget(CheckBox1);
    searchLayout->addWidget(Edit1, 1);
    searchLayout->addWidget(SpeedButton1);
    connect(SpeedButton1, &QToolButton::clicked, this, &ItemListWindow::SpeedButton1Click);
    // Enter in the text box runs the same search as the button.
    connect(Edit1, &QLineEdit::returnPressed, this, &ItemListWindow::SpeedButton1Click);
    return search;
}

void ItemListWindow::buildTotals()
{
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    m_totals = new QHBoxLayout(Panel4);
    m_totals->setContentsMargins(4, 2, 4, 2);
    // Adds a caption and its value label side by side and returns the value label, the one whose
    // text changes later.
    auto pair = [this](const QString &caption, const char *name) {
        m_totals->addWidget(new QLabel(caption, Panel4));
        QLabel *l = valueLabel(Panel4, name);
        m_totals->addWidget(l);
        return l;
    };
    Label4 = pair(QStringLiteral("总行数："), "Label4");
    Label17 = pair(QStringLiteral("馆藏总量："), "Label17");
    Label9 = pair(QStringLiteral("借出数量："), "Label9");
    Label12 = pair(QStringLiteral("剩余数量："), "Label12");
    // The returned pointers are dropped on purpose here: figure() finds these labels again by
    // object name.
    for (const Figure &f : m_profile.figures)
        pair(f.caption, f.name);
    // The stretch is already in place when a kind adds to totalsLayout(), so widgets it appends
    // there stand at the right end of the row.
    m_totals->addStretch(1);

    // The price total on the paging bar.
    QHBoxLayout *paging = pagingLayout();
    // These labels sit on Panel7, not Panel4, and are reached through priceCaption() and Label7.
    m_priceCaption = new QLabel(m_profile.priceCaption, Panel7);
    Label7 = valueLabel(Panel7, "Label7");
    paging->addSpacing(12);
    paging->addWidget(m_priceCaption);
    paging->addWidget(Label7);
}

void ItemListWindow::buildDetail()
{
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *detail = new QHBoxLayout(Panel5);
    detail->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel5);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Makes one loan grid; returned picks the column set, false for open loans and true for the
    // history. Without footers the grid also loses its odd row tint. loanColumns must be set in
    // the profile, since calling an empty std::function throws.
    auto loans = [this](const char *name, bool returned) {
        auto *g = new DBGridEh(PageControl1);
        g->setObjectName(QLatin1String(name));
        g->setDesignedColumns(m_profile.loanColumns(returned));
        if (m_profile.loanFooters)
            g->setShowFooter(true);
        else
            g->setOddRowTint(false);
        return g;
    };
    DBGridEh2 = loans("DBGridEh2", false);
    DBGridEh3 = loans("DBGridEh3", true);
    // Gives the widget to use as the tab page: the grid itself, or a named sheet whose layout
    // takes the grid over as its child.
    auto sheet = [this](DBGridEh *grid, const char *name) -> QWidget * {
        if (!m_profile.loanSheets)
            return grid;
        auto *tab = new QWidget(PageControl1);
        tab->setObjectName(QLatin1String(name));
        (new QVBoxLayout(tab))->addWidget(grid);
        return tab;
    };
    PageControl1->addTab(sheet(DBGridEh2, "TabSheet1"), QStringLiteral("借阅人信息"));
    PageControl1->addTab(sheet(DBGridEh3, "TabSheet2"), QStringLiteral("借阅历史"));
    Image1 = new QLabel(Panel5);
    Image1->setObjectName(QStringLiteral("Image1"));
    // With scaled contents a picture is stretched to this fixed size whatever its proportions. The
    // panel is 190 high, so pictureHeight has to stay below that; the default of 170 leaves 20.
    Image1->setFixedSize(130, m_profile.pictureHeight);
    Image1->setScaledContents(true);
    detail->addWidget(PageControl1, 1);
    detail->addWidget(Image1);
    Panel5->setFixedHeight(190);
}

void ItemListWindow::buildMenus()
{
    // slot is a template parameter, so the helper takes member functions for the mark commands as
    // well as the capturing lambdas for the exports.
    auto action = [this](QMenu *menu, const char *name, const QString &caption, auto slot) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    N8 = action(PopupMenu3, "N8", QStringLiteral("【只显示选中记录】"), &ItemListWindow::N8Click);
    N10 = action(PopupMenu3, "N10", QStringLiteral("【选中全部记录】"), &ItemListWindow::N10Click);
    N12 = action(PopupMenu3, "N12", QStringLiteral("【把选中记录变为不选中】"), &ItemListWindow::N12Click);
    PopupMenu3->addSeparator();
    N14 = action(PopupMenu3, "N14", m_profile.initialsCaption, &ItemListWindow::N14Click);

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    // The numbers passed by these four actions are indexes into the table in exportRows(), so both
    // must keep the same order.
    MenuItem13
        = action(PopupMenu5, "MenuItem13", QStringLiteral("导出数据到Excel"), [this] { exportRows(0); });
    MenuItem18
        = action(PopupMenu5, "MenuItem18", QStringLiteral("导出数据到Word"), [this] { exportRows(1); });
    N35 = action(PopupMenu5, "N35", QStringLiteral("导出数据到文本文件(.txt)"), [this] { exportRows(2); });
    N37 = action(PopupMenu5, "N37", QStringLiteral("导出数据到网页文件(.htm)"), [this] { exportRows(3); });

    // This menu starts empty and is public, so entries can be added to it after construction; the
    // grid's context menu request pops it up.
    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
}

// Gives nullptr for an unknown name. The search starts at the toolbar, so it works both before and
// after layOut() moves the bar.
QToolButton *ItemListWindow::tool(const char *name) const
{
    return m_toolbar->findChild<QToolButton *>(QLatin1String(name));
}

// Searches Panel4 alone and gives nullptr when no label there has the name.
QLabel *ItemListWindow::figure(const char *name) const
{
    return Panel4->findChild<QLabel *>(QLatin1String(name));
}

// To be called once, at the end of a kind's constructor: it adds the closing stretch to the paging
// bar and installs the window's own layout, and a widget can have only one.
void ItemListWindow::layOut()
{
    pagingLayout()->addStretch(1);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    // When the search goes above the grid only, the toolbar itself serves as the top panel and
    // gets the name Panel1 below.
    QWidget *top = m_toolbar;
    if (m_profile.searchAboveTree) {
        // Top: the toolbar, then the quick search.
        top = new QWidget(this);
        auto *topLayout = new QVBoxLayout(top);
        topLayout->setContentsMargins(2, 2, 2, 2);
        m_toolbar->setParent(top);
        m_search->setParent(top);
        topLayout->addWidget(m_toolbar);
        topLayout->addWidget(m_search);
    } else {
        m_search->setParent(right);
        rightLayout->addWidget(m_search);
    }
    top->setObjectName(QStringLiteral("Panel1"));
    rightLayout->addWidget(DBGridEh1, 1);
    rightLayout->addWidget(Panel4);
    rightLayout->addWidget(Panel7);
    rightLayout->addWidget(Panel5);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(TreeView1);
    splitter->addWidget(right);
    // Extra width goes to the right side, so the tree keeps its width when the window grows from
    // the 200 to 800 split.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 200, 800 });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);
    // The constructor asks for a maximized window, so this is the size it has once restored.
    resize(1000, 700);
}

// Opens the menu with its top left corner at the button's bottom left. popup() returns at once;
// the chosen action arrives later through its own signal.
void ItemListWindow::popupBelow(QToolButton *button, QMenu *menu)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// The order matters to derived classes: beforeShow() runs ahead of the layout load, and
// beforeFind() after the page size is read but ahead of the first find. The tree is filled with
// the Book classes whatever the kind, opened one level deep.
void ItemListWindow::FormShow()
{
    beforeShow();
    LoadGridLayout(DBGridEh1, m_profile.layoutName);
    LoadClassTree(TreeView1, database(), ClassKind::Book);
    TreeView1->expandToDepth(0);
    PageSize = readPageSize(database());
    beforeFind();
    SpeedButton20Click();
    Edit1->clear();
}

void ItemListWindow::SpeedButton20Click()
{
    // An empty filter puts no condition on the rows.
    elseFind({});
}

void ItemListWindow::TreeView1Click()
{
    runClassNode(TreeView1, QStringLiteral("中图分类"), m_profile.showAllWord);
}

void ItemListWindow::SpeedButton1Click()
{
    // Starts from the profile's default in case no button is checked. The index then picks the
    // column, so searchColumns must run parallel to searchCaptions: the button at index 1 searches
    // searchColumns[1], and a missing entry would give an empty column name.
    int radio = m_profile.searchChecked;
    for (int i = 0; i < m_radios.size(); ++i) {
        if (m_radios.at(i)->isChecked()) {
            radio = i;
            break;
        }
    }
    runQuickSearch(Edit1, m_profile.searchColumns.value(radio), CheckBox1->isChecked(),
                   m_profile.searchAsTyped);
}

void ItemListWindow::findByCondition()
{
    TfrmFindTy *f = frmFindTy();
    if (!f)
        return;
    // The dialog gets its database and table before exec(), which blocks until it closes. A
    // dismissed dialog or an empty condition leaves the list as it was.
    f->setDatabase(database());
    f->TableNames = m_profile.kind->items;
    f->exec();
    if (f->Accepted && !f->compiled().isEmpty())
        elseFind(ListFilter::of(f->compiled().sql, f->compiled().binds));
}

bool ItemListWindow::hasRows() const
{
    return DBGridEh1->loadedRows() > 0;
}

bool ItemListWindow::hasCurrentRow() const
{
    return hasRows() && DBGridEh1->currentRow() >= 0;
}

qint64 ItemListWindow::currentId() const
{
    // An empty or non-numeric value converts to 0, so check hasCurrentRow() before using the
    // result as a key.
    return DBGridEh1->currentValue(QStringLiteral("ID")).toLongLong();
}

void ItemListWindow::selectId(qint64 id)
{
    // Looks through the loaded rows only. If the id is not among them, the current row stays where
    // it was.
    for (int row = 0; row < DBGridEh1->loadedRows(); ++row) {
        if (DBGridEh1->value(row, QStringLiteral("ID")).toLongLong() == id) {
            DBGridEh1->setCurrentRow(row);
            return;
        }
    }
}

void ItemListWindow::listChanged()
{
    // A list with rows but no current one gets its first row selected. The direct call afterwards
    // is still needed: with an empty list no row is set, and this call is what clears the old
    // details.
    if (hasRows() && DBGridEh1->currentRow() < 0)
        DBGridEh1->setCurrentRow(0);
    DataSource1DataChange();
}

void ItemListWindow::clearDetail()
{
    DBGridEh2->close();
    DBGridEh3->close();
    Image1->clear();
    Image1->hide();
}

void ItemListWindow::showPicture(const QPixmap &pixmap)
{
    // A null pixmap hides the label, so an item without a picture does not keep showing the
    // previous one.
    if (pixmap.isNull()) {
        Image1->clear();
        Image1->hide();
        return;
    }
    Image1->setPixmap(pixmap);
    Image1->show();
}

void ItemListWindow::DataSource1DataChange()
{
    // When the tabs do not follow the row they are left untouched, not cleared.
    if (!detailShown())
        return;
    // While EditRow is being edited the details are emptied as well, as if no row were current.
    if (!hasCurrentRow() || EditRow.isEditing()) {
        clearDetail();
        return;
    }
    showCurrentPicture();
    const qint64 id = currentId();
    const BoundSql open = m_profile.openLoans(id);
    const BoundSql returned = m_profile.returnedLoans(id);
    // The two grids are opened independently: if the open loans fail, the error is shown and the
    // history is still tried.
    if (!DBGridEh2->open(database(), open.sql, open.binds))
        Messages::instance().error(DBGridEh2->lastError());
    if (!DBGridEh3->open(database(), returned.sql, returned.binds))
        Messages::instance().error(DBGridEh3->lastError());
}

void ItemListWindow::SpeedButton13Click()
{
    // Stored under the same layoutName that FormShow() loads from.
    SaveGridLayout(DBGridEh1, m_profile.layoutName);
}

void ItemListWindow::printReport()
{
    PrintGridReport(DBGridEh1, m_profile.reportTitle);
}

void ItemListWindow::SpeedButton25Click()
{
    close();
}

void ItemListWindow::exportRows(int kind)
{
    // Indexed by the number the export menu passes, for example 2 for the text file. Other numbers
    // do nothing.
    static const ExportKind kinds[]
        = { ExportKind::Excel, ExportKind::Word, ExportKind::Text, ExportKind::Web };
    if (kind >= 0 && kind < 4)
        ExportGridToFile(DBGridEh1, kinds[kind]);
}

void ItemListWindow::N8Click()
{
    // Opens the rows directly instead of going through elseFind(). The mark is a bound value, and
    // "ID" after the number column gives rows with equal numbers a fixed order.
    openRows(pager().allRows(ListFilter::of(QStringLiteral(R"("选中" = ?)"), { true }),
                             Dialect::quote(m_profile.kind->number) + QStringLiteral(R"(, "ID")")));
}

void ItemListWindow::N10Click()
{
    // On a database error the list stays as it is. On success it is reloaded without a filter, so
    // an earlier search is dropped and the new marks show.
    try {
        m_profile.markAll(database());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    elseFind({});
}

void ItemListWindow::N12Click()
{
    try {
        m_profile.unmarkAll(database());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    elseFind({});
}

void ItemListWindow::printLabelTemplate(const QString &templateName)
{
    printGridLabels(DBGridEh1, templateName);
}

void ItemListWindow::designLabelTemplate(const QString &templateName)
{
    designGridLabels(DBGridEh1, database(), m_profile.kind->items, templateName);
}

// The job gets two callbacks, first for the total and then for the progress: with 50 rows it would
// call the first with 50 and the second with 1 up to 50. Both refer to the local wait window, so
// the job must not keep them after it returns. Its int result is ignored.
void ItemListWindow::runBatch(
    const QString &question,
    const std::function<int(const std::function<void(int)> &, const std::function<void(int)> &)> &job)
{
    Messages &msg = Messages::instance();
    if (!msg.confirm(question, QStringLiteral("提示"), Messages::Icon::Information))
        return;
    // Without a wait window the job is not run at all.
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    wait->show();
    try {
        job([&wait](int total) { wait->setSteps(QStringLiteral("系统正在执行操作... "), total); },
            [&wait](int done) { wait->reportStep(done); });
    } catch (const DbError &e) {
        // The wait window is dropped before the message so that it does not stay up behind the
        // error. On success it goes when the function ends.
        wait.reset();
        msg.error(e.message());
    }
}

} // namespace catalogue
