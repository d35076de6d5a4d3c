#include "catalogue/books/bookDlg.h"

#include "catalogue/pictures/showpicDlg.h"
#include "catalogue/trees/ClassTreeView.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridLayout.h"
#include "core/grid/TfrmDaoChu.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace catalogue;

namespace {

using Footer = GridColumn::Footer;

GridColumns bookColumns()
{
    auto c = [](const char *field, int width, const QString &title = QString()) {
        return GridColumn::of(QString::fromUtf8(field), title, width);
    };
    return {
        GridColumn::rowNumber(),
        c("选中", 40),
        c("在馆状态", 60),
        c("书籍编号", 90).withFooter(Footer::Text, QStringLiteral("本页合计")),
        c("书籍名称", 200).withFooter(Footer::Count),
        c("当前本数", 60, QStringLiteral("卷册号")),
        c("标准ISBN", 120),
        c("作者信息", 120),
        c("中图分类", 80, QStringLiteral("分类号")),
        c("分类名称", 100),
        c("种次号", 50),
        c("索书号", 90),
        c("书籍价格", 80).withFormat(QStringLiteral("￥,0.00")).withFooter(Footer::Sum),
        c("藏书总量", 60).withFooter(Footer::Sum),
        c("馆内剩余", 60).withFooter(Footer::Sum),
        c("出版社名", 140),
        c("出版地点", 80),
        c("出版日期", 80),
        c("书籍页码", 60),
        c("密级", 50),
        c("馆藏地", 80),
        c("存放位置", 80),
        c("书籍开本", 60),
        c("所属语种", 60),
        c("配送物品", 80),
        c("书籍版次", 60),
        c("所属丛书", 100),
        c("印刷版面", 60),
        c("借出次数", 60).withFooter(Footer::Sum),
        c("入库时间", 90),
        c("备注信息", 120),
        c("内容简介", 120).hidden(),
    };
}

GridColumns loanColumns(bool returned)
{
    GridColumns cols { GridColumn::rowNumber(),
                       GridColumn::of(QStringLiteral("读者编号")),
                       GridColumn::of(QStringLiteral("读者姓名")),
                       GridColumn::of(QStringLiteral("读者类型")),
                       GridColumn::of(QStringLiteral("单位部门"), QString(), 120),
                       GridColumn::of(QStringLiteral("借阅日期"), QString(), 90) };
    if (returned) {
        cols += { GridColumn::of(QStringLiteral("归还日期"), QString(), 90),
                  GridColumn::of(QStringLiteral("借出天数")),
                  GridColumn::of(QStringLiteral("租金金额")).withFormat(QStringLiteral("￥,0.00")),
                  GridColumn::of(QStringLiteral("罚款金额")).withFormat(QStringLiteral("￥,0.00")) };
    } else {
        cols += { GridColumn::of(QStringLiteral("应还日期"), QString(), 90),
                  GridColumn::of(QStringLiteral("已经续借")) };
    }
    cols += GridColumn::of(QStringLiteral("操作员"));
    return cols;
}

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(60);
    return l;
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

Tfrmbook *frmbook()
{
    return WindowRegistry::instance().get<Tfrmbook>(QStringLiteral("frmbook"));
}

Tfrmbook::Tfrmbook(QWidget *parent) : PagedListWindow(bookTable(), QStringLiteral("ID"), parent)
{
    setObjectName(QStringLiteral("frmbook"));
    setWindowTitle(QStringLiteral("书籍资料管理"));
    setWindowState(Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // Top: the toolbar, then the quick search.
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    auto *toolbar = new QWidget(top);
    buildToolbar(toolbar);
    topLayout->addWidget(toolbar);

    auto *search = new QWidget(top);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto radio = [search, searchLayout](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, search);
        r->setObjectName(QLatin1String(name));
        searchLayout->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("按书籍编号"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("按书名拼音"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("按书籍名称"));
    RadioButton4 = radio("RadioButton4", QStringLiteral("按ISBN"));
    RadioButton4->setChecked(true);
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
    topLayout->addWidget(search);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrmbook::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tfrmbook::SpeedButton1Click);

    // Left: the class tree.
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setAutoExpandDelay(300);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &Tfrmbook::TreeView1Click);

    // The grid with its totals, paging bar and detail panel.
    DBGridEh1->setDesignedColumns(bookColumns());
    DBGridEh1->setMarkTarget(bookTable(), QStringLiteral("ID"));
    DBGridEh1->setShowFooter(true);
    connect(DBGridEh1, &DBGridEh::currentRowChanged, this, &Tfrmbook::DataSource1DataChange);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A click on the mark box is not an edit.
        if (DBGridEh1->queryModel()->column(index.column()).field != QStringLiteral("选中"))
            SpeedButton15Click();
    });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu4->popup(DBGridEh1->viewport()->mapToGlobal(p)); });

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *totals = new QHBoxLayout(Panel4);
    totals->setContentsMargins(4, 2, 4, 2);
    auto pair = [this, totals](const QString &caption, const char *name) {
        totals->addWidget(new QLabel(caption, Panel4));
        QLabel *l = valueLabel(Panel4, name);
        totals->addWidget(l);
        return l;
    };
    Label4 = pair(QStringLiteral("总行数："), "Label4");
    Label17 = pair(QStringLiteral("馆藏总量："), "Label17");
    Label9 = pair(QStringLiteral("借出数量："), "Label9");
    Label12 = pair(QStringLiteral("剩余数量："), "Label12");
    Label14 = pair(QStringLiteral("书籍种类:"), "Label14");
    totals->addStretch(1);

    QHBoxLayout *paging = pagingLayout();
    Label6 = new QLabel(QStringLiteral("图书总价："), Panel7);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label7 = valueLabel(Panel7, "Label7");
    Label1 = new QLabel(QStringLiteral("总行数："), Panel7);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = valueLabel(Panel7, "Label2");
    paging->addSpacing(12);
    paging->addWidget(Label6);
    paging->addWidget(Label7);
    paging->addWidget(Label1);
    paging->addWidget(Label2);
    paging->addStretch(1);

    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *detail = new QHBoxLayout(Panel5);
    detail->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel5);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh2 = new DBGridEh(PageControl1);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDesignedColumns(loanColumns(false));
    DBGridEh2->setOddRowTint(false);
    DBGridEh3 = new DBGridEh(PageControl1);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setDesignedColumns(loanColumns(true));
    DBGridEh3->setOddRowTint(false);
    auto *tab1 = new QWidget(PageControl1);
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    (new QVBoxLayout(tab1))->addWidget(DBGridEh2);
    auto *tab2 = new QWidget(PageControl1);
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    (new QVBoxLayout(tab2))->addWidget(DBGridEh3);
    PageControl1->addTab(tab1, QStringLiteral("借阅人信息"));
    PageControl1->addTab(tab2, QStringLiteral("借阅历史"));
    Image1 = new QLabel(Panel5);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(130, 170);
    Image1->setScaledContents(true);
    Image1->setAttribute(Qt::WA_Hover);
    Image1->installEventFilter(this);
    detail->addWidget(PageControl1, 1);
    detail->addWidget(Image1);
    Panel5->setFixedHeight(190);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(DBGridEh1, 1);
    rightLayout->addWidget(Panel4);
    rightLayout->addWidget(Panel7);
    rightLayout->addWidget(Panel5);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(TreeView1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 200, 800 });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);

    buildMenus();
    resize(1000, 700);
}

Tfrmbook::~Tfrmbook() = default;

void Tfrmbook::buildToolbar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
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
    SpeedButton13 = button("SpeedButton13", QStringLiteral("设置列选"), QStyle::SP_FileDialogDetailedView);
    SpeedButton14 = button("SpeedButton14", QStringLiteral("添加新书"), QStyle::SP_FileIcon);
    SpeedButton15 = button("SpeedButton15", QStringLiteral("修改资料"), QStyle::SP_FileDialogContentsView);
    SpeedButton16 = button("SpeedButton16", QStringLiteral("删除书籍"), QStyle::SP_TrashIcon);
    SpeedButton17 = button("SpeedButton17", QStringLiteral("删除选中"), QStyle::SP_DialogDiscardButton);
    SpeedButton18 = button("SpeedButton18", QStringLiteral("选中操作"), QStyle::SP_DialogApplyButton);
    SpeedButton19 = button("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView);
    SpeedButton20 = button("SpeedButton20", QStringLiteral("显示全部"), QStyle::SP_BrowserReload);
    SpeedButton21 = button("SpeedButton21", QStringLiteral("打印条码"), QStyle::SP_FileDialogListView);
    SpeedButton22 = button("SpeedButton22", QStringLiteral("条码设计"), QStyle::SP_FileDialogNewFolder);
    SpeedButton23 = button("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_DriveHDIcon);
    SpeedButton24 = button("SpeedButton24", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton);
    SpeedButton25 = button("SpeedButton25", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton);
    row->addStretch(1);

    connect(SpeedButton13, &QToolButton::clicked, this, &Tfrmbook::SpeedButton13Click);
    connect(SpeedButton14, &QToolButton::clicked, this, &Tfrmbook::SpeedButton14Click);
    connect(SpeedButton15, &QToolButton::clicked, this, &Tfrmbook::SpeedButton15Click);
    connect(SpeedButton16, &QToolButton::clicked, this, &Tfrmbook::SpeedButton16Click);
    connect(SpeedButton17, &QToolButton::clicked, this, &Tfrmbook::SpeedButton17Click);
    connect(SpeedButton18, &QToolButton::clicked, this, [this] { popupBelow(SpeedButton18, PopupMenu3); });
    connect(SpeedButton19, &QToolButton::clicked, this, &Tfrmbook::SpeedButton19Click);
    connect(SpeedButton20, &QToolButton::clicked, this, &Tfrmbook::SpeedButton20Click);
    connect(SpeedButton21, &QToolButton::clicked, this, [this] { popupBelow(SpeedButton21, PopupMenu1); });
    connect(SpeedButton22, &QToolButton::clicked, this, [this] { popupBelow(SpeedButton22, PopupMenu2); });
    connect(SpeedButton23, &QToolButton::clicked, this, &Tfrmbook::SpeedButton23Click);
    connect(SpeedButton24, &QToolButton::clicked, this, [this] { popupBelow(SpeedButton24, PopupMenu5); });
    connect(SpeedButton25, &QToolButton::clicked, this, &Tfrmbook::SpeedButton25Click);
}

void Tfrmbook::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    N8 = action(PopupMenu3, "N8", QStringLiteral("【只显示选中记录】"));
    N10 = action(PopupMenu3, "N10", QStringLiteral("【选中全部记录】"));
    N12 = action(PopupMenu3, "N12", QStringLiteral("【把选中记录变为不选中】"));
    PopupMenu3->addSeparator();
    N14 = action(PopupMenu3, "N14", QStringLiteral("【批量获取书籍名称拼音简码】"));
    ISBN131 = action(PopupMenu3, "ISBN131", QStringLiteral("【批量修改ISBN为标准13位】"));
    connect(N8, &QAction::triggered, this, &Tfrmbook::N8Click);
    connect(N10, &QAction::triggered, this, &Tfrmbook::N10Click);
    connect(N12, &QAction::triggered, this, &Tfrmbook::N12Click);
    connect(N14, &QAction::triggered, this, &Tfrmbook::N14Click);
    connect(ISBN131, &QAction::triggered, this, &Tfrmbook::ISBN131Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const struct
    {
        const char *print;
        QString printCaption;
        const char *design;
        QString designCaption;
    } labels[] = {
        { "N1", QStringLiteral("打印书籍条形码"), "MenuItem1", QStringLiteral("设计书籍条形码") },
        { "N6", QStringLiteral("打印书标--方案1--分类号/种次号"), "MenuItem3",
          QStringLiteral("设计书标--方案1--分类号/种次号") },
        { "N5", QStringLiteral("打印书标--方案2--分类号/种次号/书籍编号"), "MenuItem7",
          QStringLiteral("设计书标--方案2--分类号/种次号/书籍编号") },
        { "N3", QStringLiteral("打印书标--方案3--分类号/种次号/书籍名称"), "MenuItem5",
          QStringLiteral("设计书标--方案3--分类号/种次号/书籍名称") },
        { "N4", QStringLiteral("自定义书标方案"), "MenuItem6", QStringLiteral("设计自定义书标方案") },
    };
    QAction **printActions[] = { &N1, &N6, &N5, &N3, &N4 };
    QAction **designActions[] = { &MenuItem1, &MenuItem3, &MenuItem7, &MenuItem5, &MenuItem6 };
    for (int i = 0; i < 5; ++i) {
        *printActions[i] = action(PopupMenu1, labels[i].print, labels[i].printCaption);
        *designActions[i] = action(PopupMenu2, labels[i].design, labels[i].designCaption);
        connect(*printActions[i], &QAction::triggered, this, [this, i] { printLabels(i); });
        connect(*designActions[i], &QAction::triggered, this, [this, i] { designLabels(i); });
    }

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    MenuItem13 = action(PopupMenu5, "MenuItem13", QStringLiteral("导出数据到Excel"));
    MenuItem18 = action(PopupMenu5, "MenuItem18", QStringLiteral("导出数据到Word"));
    N35 = action(PopupMenu5, "N35", QStringLiteral("导出数据到文本文件(.txt)"));
    N37 = action(PopupMenu5, "N37", QStringLiteral("导出数据到网页文件(.htm)"));
    int kind = 0;
    for (QAction *a : { MenuItem13, MenuItem18, N35, N37 }) {
        connect(a, &QAction::triggered, this, [this, kind] { exportRows(kind); });
        ++kind;
    }

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    N2 = action(PopupMenu4, "N2", QStringLiteral("查看图片"));
    N18 = action(PopupMenu4, "N18", QStringLiteral("查询借阅者"));
    N20 = action(PopupMenu4, "N20", QStringLiteral("查询历史借阅记录"));
    N22 = action(PopupMenu4, "N22", QStringLiteral("统计汇总"));
    connect(N2, &QAction::triggered, this, &Tfrmbook::N2Click);
    connect(N18, &QAction::triggered, this, &Tfrmbook::N18Click);
    connect(N20, &QAction::triggered, this, &Tfrmbook::N20Click);
    // The loan queries live in a later subsystem: on only when registered.
    N18->setEnabled(WindowRegistry::instance().hasWindow(QStringLiteral("frmbooklendFind")));
    N20->setEnabled(WindowRegistry::instance().hasWindow(QStringLiteral("frmbookreturnfind")));
    // The totals window lives with the statistics, above this subsystem.
    connect(N22, &QAction::triggered, this, [] { WindowRegistry::instance().run(QStringLiteral("frmbook.N22")); });
}

void Tfrmbook::popupBelow(QToolButton *button, QMenu *menu)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

QStringList Tfrmbook::labelTemplates()
{
    return { QStringLiteral("report/bookCode.frf"), QStringLiteral("report/suoshuhao.frf"),
             QStringLiteral("report/fenlei_bianhao.frf"), QStringLiteral("report/fenlei_name.frf"),
             QStringLiteral("report/fenlei_zdy.frf") };
}

void Tfrmbook::showEvent(QShowEvent *event)
{
    PagedListWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tfrmbook::applyMode()
{
    m_full = Tdm::exists() && Tdm::instance().fullListMode();
    try {
        pager().setSelectList(bookSelectList(database(), m_full));
    } catch (const DbError &e) {
        // Without the table's columns the light list cannot be chosen.
        pager().setSelectList(QStringLiteral("*"));
        Messages::instance().error(e.message());
    }
    Panel4->setVisible(m_full);
    Label6->setVisible(m_full);
    Label7->setVisible(m_full);
    Panel5->setVisible(m_full);
    Label1->setVisible(!m_full);
    Label2->setVisible(!m_full);
    DBGridEh1->setOddRowTint(m_full);
    DBGridEh1->setLentTint(true);
}

void Tfrmbook::FormShow()
{
    applyMode();
    LoadGridLayout(DBGridEh1, QStringLiteral("book"));
    LoadClassTree(TreeView1, database(), ClassKind::Book);
    TreeView1->expandToDepth(0);
    PageSize = readPageSize(database());
    KindCondition = LoginState::instance().kindCondition(database());
    N22->setEnabled(WindowRegistry::instance().hasCommand(QStringLiteral("frmbook.N22")));
    SpeedButton20Click();
    Edit1->clear();
}

qint64 Tfrmbook::computeTotals(const ListFilter &filter)
{
    const BookTotals t
        = bookTotals(database(), filter, m_full, LoginState::instance().oneToOne(database()), KindCondition);
    showTotals(t);
    if (!t.kindError.isEmpty())
        Messages::instance().error(t.kindError);
    return t.rows;
}

void Tfrmbook::showTotals(const BookTotals &t)
{
    if (!m_full) {
        Label2->setText(QString::number(t.rows));
        return;
    }
    Label4->setText(QString::number(t.rows));
    Label17->setText(textOf(t.copies));
    Label9->setText(textOf(t.lent));
    Label12->setText(textOf(t.remaining));
    Label14->setText(textOf(t.kinds));
    Label7->setText(priceTotalText(t.price));
}

void Tfrmbook::SpeedButton20Click()
{
    elseFind({});
}

void Tfrmbook::TreeView1Click()
{
    runClassNode(TreeView1, QStringLiteral("中图分类"), QStringLiteral("全部图书"));
}

void Tfrmbook::SpeedButton1Click()
{
    int radio = 3;
    if (RadioButton1->isChecked())
        radio = 0;
    else if (RadioButton2->isChecked())
        radio = 1;
    else if (RadioButton3->isChecked())
        radio = 2;
    runQuickSearch(Edit1, quickSearchColumn(radio), CheckBox1->isChecked());
}

void Tfrmbook::SpeedButton19Click()
{
    TfrmFindTy *f = frmFindTy();
    if (!f)
        return;
    f->setDatabase(database());
    f->TableNames = bookTable();
    f->exec();
    if (f->Accepted && !f->compiled().isEmpty())
        elseFind(ListFilter::of(f->compiled().sql, f->compiled().binds));
}

bool Tfrmbook::hasRows() const
{
    return DBGridEh1->loadedRows() > 0;
}

qint64 Tfrmbook::currentId() const
{
    return DBGridEh1->currentValue(QStringLiteral("ID")).toLongLong();
}

void Tfrmbook::selectId(qint64 id)
{
    for (int row = 0; row < DBGridEh1->loadedRows(); ++row) {
        if (DBGridEh1->value(row, QStringLiteral("ID")).toLongLong() == id) {
            DBGridEh1->setCurrentRow(row);
            return;
        }
    }
}

void Tfrmbook::listChanged()
{
    if (hasRows() && DBGridEh1->currentRow() < 0)
        DBGridEh1->setCurrentRow(0);
    DataSource1DataChange();
}

void Tfrmbook::clearDetail()
{
    DBGridEh2->close();
    DBGridEh3->close();
    Image1->clear();
    Image1->hide();
}

void Tfrmbook::showPicture(const QByteArray &data)
{
    QPixmap pixmap;
    if (data.isEmpty() || !pixmap.loadFromData(data)) {
        Image1->clear();
        Image1->hide();
        return;
    }
    Image1->setPixmap(pixmap);
    Image1->show();
}

void Tfrmbook::DataSource1DataChange()
{
    if (!m_full)
        return;
    if (!hasRows() || DBGridEh1->currentRow() < 0 || EditRow.isEditing()) {
        clearDetail();
        return;
    }
    showPicture(DBGridEh1->currentValue(QStringLiteral("bookimage")).toByteArray());
    const qint64 id = currentId();
    const BoundSql open = openLoansOf(id);
    const BoundSql returned = returnedLoansOf(id);
    if (!DBGridEh2->open(database(), open.sql, open.binds))
        Messages::instance().error(DBGridEh2->lastError());
    if (!DBGridEh3->open(database(), returned.sql, returned.binds))
        Messages::instance().error(DBGridEh3->lastError());
}

bool Tfrmbook::eventFilter(QObject *watched, QEvent *event)
{
    // Pointing at the cover shows it enlarged.
    if (watched == Image1 && event->type() == QEvent::Enter && m_full && Image1->isVisible()
        && !Image1->pixmap().isNull())
        N2Click();
    return PagedListWindow::eventFilter(watched, event);
}
