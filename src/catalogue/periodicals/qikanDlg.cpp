#include "catalogue/periodicals/qikanDlg.h"

#include "catalogue/books/BookList.h"
#include "catalogue/trees/ClassTreeView.h"
#include "core/Home.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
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

GridColumn col(const char *field, int width)
{
    return GridColumn::of(QString::fromUtf8(field), QString(), width);
}

GridColumns qikanColumns()
{
    GridColumns cols {
        GridColumn::rowNumber(),
        col("选中", 40),
        col("在馆状态", 60),
        col("期刊编号", 120).withFooter(Footer::Text, QStringLiteral("本页合计")),
        col("期刊名称", 200).withFooter(Footer::Count),
        col("标准ISSN", 100),
        col("主编信息", 100),
        col("期刊价格", 100).withFormat(QStringLiteral("￥,0.00")).withFooter(Footer::Sum),
        col("中图分类", 80),
        col("分类名称", 80),
        col("馆藏总量", 80).withFooter(Footer::Sum),
        col("馆内剩余", 80).withFooter(Footer::Sum),
        col("期刊刊次", 100),
    };
    for (const char *c : { "出版社名", "出版地点", "所属语种", "配送物品", "存放位置", "期刊开本", "期刊刊期",
                           "总刊次数", "期刊页数" })
        cols.append(col(c, 80));
    cols += { col("借出次数", 70).withFooter(Footer::Sum), col("入库时间", 80), col("备注信息", 120) };
    return cols;
}

GridColumns loanColumns(bool returned)
{
    GridColumns cols { col("读者编号", 80).withFooter(Footer::Text, QStringLiteral("合计")),
                       col("读者姓名", 80),
                       col("读者类型", 80),
                       col("期刊编号", 80).hidden().withFooter(Footer::Count),
                       col("期刊名称", 120).hidden(),
                       col("中图分类", 80).hidden(),
                       col("借阅日期", 90),
                       col(returned ? "归还日期" : "应还日期", 90),
                       col("期刊价格", 80).withFooter(Footer::Sum) };
    for (const char *c : { "主编信息", "分类名称", "出版社名", "期刊刊次", "期刊页数" })
        cols.append(col(c, 80));
    if (returned)
        cols += { col("超期天数", 60), col("罚款金额", 70).withFooter(Footer::Sum) };
    cols.append(col("操作员", 70));
    return cols;
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

TfrmqiKan *frmqiKan()
{
    return WindowRegistry::instance().get<TfrmqiKan>(QStringLiteral("frmqiKan"));
}

TfrmqiKan::TfrmqiKan(QWidget *parent) : PagedListWindow(qikanTable(), QStringLiteral("ID"), parent)
{
    setObjectName(QStringLiteral("frmqiKan"));
    setWindowTitle(QStringLiteral("期刊资料管理"));
    setWindowState(Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("Panel1"));
    buildToolbar(toolbar);

    auto *right = new QWidget(this);
    auto *search = new QWidget(right);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto radio = [search, searchLayout](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, search);
        r->setObjectName(QLatin1String(name));
        searchLayout->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("按期刊编号"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("按期刊拼音"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("按期刊名称"));
    RadioButton1->setChecked(true);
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
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmqiKan::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmqiKan::SpeedButton1Click);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TfrmqiKan::TreeView1Click);

    DBGridEh1->setDesignedColumns(qikanColumns());
    DBGridEh1->setMarkTarget(qikanTable(), QStringLiteral("ID"));
    DBGridEh1->setShowFooter(true);
    DBGridEh1->setOddRowTint(true);
    DBGridEh1->setLentTint(true);
    connect(DBGridEh1, &DBGridEh::currentRowChanged, this, &TfrmqiKan::DataSource1DataChange);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (DBGridEh1->queryModel()->column(index.column()).field != QStringLiteral("选中"))
            SpeedButton15Click();
    });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu4->popup(DBGridEh1->viewport()->mapToGlobal(p)); });

    // The statistics bar, then the paging bar with the value.
    auto *Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *totals = new QHBoxLayout(Panel4);
    totals->setContentsMargins(4, 2, 4, 2);
    auto pair = [](QWidget *panel, QHBoxLayout *row, const QString &caption, const char *name) {
        row->addWidget(new QLabel(caption, panel));
        auto *l = new QLabel(panel);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(60);
        row->addWidget(l);
        return l;
    };
    Label4 = pair(Panel4, totals, QStringLiteral("总行数："), "Label4");
    Label17 = pair(Panel4, totals, QStringLiteral("馆藏总量："), "Label17");
    Label9 = pair(Panel4, totals, QStringLiteral("借出数量："), "Label9");
    Label12 = pair(Panel4, totals, QStringLiteral("剩余数量："), "Label12");
    totals->addStretch(1);
    pagingLayout()->addSpacing(12);
    Label7 = pair(Panel7, pagingLayout(), QStringLiteral("期刊总价："), "Label7");
    pagingLayout()->addStretch(1);

    auto *Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *detail = new QHBoxLayout(Panel5);
    detail->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel5);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh2 = new DBGridEh(PageControl1);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDesignedColumns(loanColumns(false));
    DBGridEh2->setShowFooter(true);
    DBGridEh3 = new DBGridEh(PageControl1);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setDesignedColumns(loanColumns(true));
    DBGridEh3->setShowFooter(true);
    PageControl1->addTab(DBGridEh2, QStringLiteral("借阅人信息"));
    PageControl1->addTab(DBGridEh3, QStringLiteral("借阅历史"));
    Image1 = new QLabel(Panel5);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(130, 168);
    Image1->setScaledContents(true);
    detail->addWidget(PageControl1, 1);
    detail->addWidget(Image1);
    Panel5->setFixedHeight(190);

    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(search);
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
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);

    buildMenus();
    resize(1000, 700);
}

void TfrmqiKan::buildToolbar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto button = [this, bar, row](const char *name, const QString &caption, QStyle::StandardPixmap icon,
                                   void (TfrmqiKan::*slot)()) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(bar->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        row->addWidget(b);
        if (slot)
            connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    using S = QStyle;
    SpeedButton13 = button("SpeedButton13", QStringLiteral("设置列选"), S::SP_FileDialogDetailedView,
                           &TfrmqiKan::SpeedButton13Click);
    SpeedButton14
        = button("SpeedButton14", QStringLiteral("添加期刊"), S::SP_FileIcon, &TfrmqiKan::SpeedButton14Click);
    SpeedButton15 = button("SpeedButton15", QStringLiteral("修改资料"), S::SP_FileDialogContentsView,
                           &TfrmqiKan::SpeedButton15Click);
    SpeedButton16 = button("SpeedButton16", QStringLiteral("删除期刊"), S::SP_TrashIcon,
                           &TfrmqiKan::SpeedButton16Click);
    SpeedButton17 = button("SpeedButton17", QStringLiteral("删除选中"), S::SP_DialogDiscardButton,
                           &TfrmqiKan::SpeedButton17Click);
    SpeedButton18 = button("SpeedButton18", QStringLiteral("选中操作"), S::SP_DialogApplyButton, nullptr);
    SpeedButton19 = button("SpeedButton19", QStringLiteral("高级查询"), S::SP_FileDialogInfoView,
                           &TfrmqiKan::SpeedButton19Click);
    SpeedButton20 = button("SpeedButton20", QStringLiteral("显示全部"), S::SP_BrowserReload,
                           &TfrmqiKan::SpeedButton20Click);
    SpeedButton21 = button("SpeedButton21", QStringLiteral("打印条码"), S::SP_FileDialogListView,
                           &TfrmqiKan::SpeedButton21Click);
    SpeedButton22 = button("SpeedButton22", QStringLiteral("条码设计"), S::SP_FileDialogNewFolder,
                           &TfrmqiKan::SpeedButton22Click);
    SpeedButton23 = button("SpeedButton23", QStringLiteral("报表打印"), S::SP_DriveHDIcon,
                           &TfrmqiKan::SpeedButton23Click);
    SpeedButton24 = button("SpeedButton24", QStringLiteral("导出数据"), S::SP_DialogSaveButton, nullptr);
    SpeedButton26 = button("SpeedButton26", QStringLiteral("期刊目录"), S::SP_FileDialogStart,
                           &TfrmqiKan::SpeedButton26Click);
    SpeedButton25 = button("SpeedButton25", QStringLiteral("退出操作"), S::SP_DialogCloseButton,
                           &TfrmqiKan::SpeedButton25Click);
    row->addStretch(1);
    const auto below = [](QToolButton *b, QMenu *m) { m->popup(b->mapToGlobal(QPoint(0, b->height()))); };
    connect(SpeedButton18, &QToolButton::clicked, this, [this, below] { below(SpeedButton18, PopupMenu3); });
    connect(SpeedButton24, &QToolButton::clicked, this, [this, below] { below(SpeedButton24, PopupMenu5); });
}

void TfrmqiKan::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const QString &caption, auto slot) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    N8 = action(PopupMenu3, "N8", QStringLiteral("【只显示选中记录】"), &TfrmqiKan::N8Click);
    N10 = action(PopupMenu3, "N10", QStringLiteral("【选中全部记录】"), &TfrmqiKan::N10Click);
    N12 = action(PopupMenu3, "N12", QStringLiteral("【把选中记录变为不选中】"), &TfrmqiKan::N12Click);
    PopupMenu3->addSeparator();
    N14 = action(PopupMenu3, "N14", QStringLiteral("【批量获取期刊名称拼音简码】"), &TfrmqiKan::N14Click);

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    MenuItem13
        = action(PopupMenu5, "MenuItem13", QStringLiteral("导出数据到Excel"), [this] { exportRows(0); });
    MenuItem18
        = action(PopupMenu5, "MenuItem18", QStringLiteral("导出数据到Word"), [this] { exportRows(1); });
    N35 = action(PopupMenu5, "N35", QStringLiteral("导出数据到文本文件(.txt)"), [this] { exportRows(2); });
    N37 = action(PopupMenu5, "N37", QStringLiteral("导出数据到网页文件(.htm)"), [this] { exportRows(3); });

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    N2 = action(PopupMenu4, "N2", QStringLiteral("添加目录"), &TfrmqiKan::N2Click);
    N3 = action(PopupMenu4, "N3", QStringLiteral("目录管理"), &TfrmqiKan::N3Click);
}

void TfrmqiKan::showEvent(QShowEvent *event)
{
    PagedListWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmqiKan::FormShow()
{
    LoadGridLayout(DBGridEh1, QStringLiteral("qk"));
    LoadClassTree(TreeView1, database(), ClassKind::Book);
    TreeView1->expandToDepth(0);
    PageSize = readPageSize(database());
    SpeedButton20Click();
    Edit1->clear();
}

qint64 TfrmqiKan::computeTotals(const ListFilter &filter)
{
    const QikanTotals t = qikanTotals(database(), filter, LoginState::instance().oneToOne(database()));
    Label4->setText(QString::number(t.rows));
    Label17->setText(textOf(t.copies));
    Label9->setText(textOf(t.lent));
    Label12->setText(textOf(t.remaining));
    Label7->setText(priceTotalText(t.price));
    return t.rows;
}

void TfrmqiKan::SpeedButton20Click()
{
    elseFind({});
}

void TfrmqiKan::TreeView1Click()
{
    runClassNode(TreeView1, QStringLiteral("中图分类"), QString());
}

void TfrmqiKan::SpeedButton1Click()
{
    const int radio = RadioButton2->isChecked() ? 1 : RadioButton3->isChecked() ? 2 : 0;
    runQuickSearch(Edit1, qikanSearchColumn(radio), CheckBox1->isChecked(), true);
}

void TfrmqiKan::SpeedButton19Click()
{
    TfrmFindTy *f = frmFindTy();
    if (!f)
        return;
    f->setDatabase(database());
    f->TableNames = qikanTable();
    f->exec();
    if (f->Accepted && !f->compiled().isEmpty())
        elseFind(ListFilter::of(f->compiled().sql, f->compiled().binds));
}

bool TfrmqiKan::hasRows() const
{
    return DBGridEh1->loadedRows() > 0 && DBGridEh1->currentRow() >= 0;
}

qint64 TfrmqiKan::currentId() const
{
    return DBGridEh1->currentValue(QStringLiteral("ID")).toLongLong();
}

void TfrmqiKan::listChanged()
{
    if (DBGridEh1->loadedRows() > 0 && DBGridEh1->currentRow() < 0)
        DBGridEh1->setCurrentRow(0);
    DataSource1DataChange();
}

void TfrmqiKan::clearDetail()
{
    DBGridEh2->close();
    DBGridEh3->close();
    Image1->clear();
    Image1->hide();
}

void TfrmqiKan::DataSource1DataChange()
{
    if (!hasRows() || EditRow.isEditing()) {
        clearDetail();
        return;
    }
    const QString picture = Home::safeBaseName(textOf(DBGridEh1->currentValue(QStringLiteral("图片"))));
    QPixmap pixmap;
    if (!picture.isEmpty() && pixmap.load(Home::path(QStringLiteral("bookpic/") + picture))) {
        Image1->setPixmap(pixmap);
        Image1->show();
    } else {
        Image1->clear();
        Image1->hide();
    }
    const qint64 id = currentId();
    const BoundSql loans = qikanLoansOf(id);
    const BoundSql returns = qikanReturnsOf(id);
    if (!DBGridEh2->open(database(), loans.sql, loans.binds))
        Messages::instance().error(DBGridEh2->lastError());
    if (!DBGridEh3->open(database(), returns.sql, returns.binds))
        Messages::instance().error(DBGridEh3->lastError());
}
