/*
 * Runs the reader management window: a main grid of readers, a tree that filters it by reader
 * type, quick and advanced search, and a detail panel with the photo and four loan grids. Searches
 * and filters end in a ListQuery whose SQL and binds are opened in the main grid, and
 * DataSource1DataChange then brings the detail panel in line with the current row. m_detailFor
 * holds the number of the reader the panel was last filled for, so code that changes a reader's
 * data must clear it before refreshing. The constructor builds and connects widgets, and FormShow
 * loads the data.
 */
#include "circulation/readers/readerDlg.h"

#include "catalogue/pictures/showpicDlg.h"
#include "circulation/cards/CardDevices.h"
#include "circulation/readers/ReaderPhoto.h"
#include "circulation/readers/ReaderQueries.h"
#include "circulation/readers/ReaderTypes.h"
#include "circulation/readers/Readers.h"
#include "circulation/readers/addreaderDlg.h"
#include "core/Clock.h"
#include "core/CommandGate.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridLayout.h"
#include "core/grid/GridReport.h"
#include "core/grid/TfrmDaoChu.h"
#include "core/reportengine/ReportEngine.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using circulation::ListQuery;
using circulation::Readers;
namespace RQ = circulation::ReaderQueries;

namespace {

// Serves both as the label of the first tree node and as the marker TreeView1Click compares
// against, so a reader type with this same text would show the whole list instead of filtering.
const QString kAllReaders = QStringLiteral("全部读者");
// Key under which the column layout is stored. SpeedButton13Click saves with it and FormShow loads
// with it, so the two must stay the same.
const QString kLayout = QStringLiteral("reader");

// The field name is decoded as UTF-8, so the literals passed in must be UTF-8 too.
GridColumn col(const char *field, int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), QString(), width);
}

// Columns of the main list. 读者编号 and 读者姓名 are also read back by field name in the handlers below,
// so renaming either here means changing those lookups as well.
GridColumns readerColumns()
{
    using F = GridColumn::Footer;
    return { GridColumn::rowNumber(),
             col("选中", 40),
             col("读者状态", 60).withFooter(F::Text, QStringLiteral("合计")),
             col("读者编号").withFooter(F::Count),
             col("读者姓名"),
             col("读者性别", 50),
             col("读者类型"),
             col("单位部门"),
             col("押金金额").withFooter(F::Sum).withFormat(QStringLiteral("￥,0.00")),
             col("身份证号", 150),
             col("出生日期"),
             col("办证日期"),
             col("截止日期"),
             col("联系电话"),
             col("电子邮件"),
             col("联系地址", 160),
             col("借阅次数", 60).withFooter(F::Sum),
             col("无限制", 50) };
}

// The loan grids are filled for one reader at a time, so these columns would repeat the same
// values in each row; they are part of the grid but hidden.
GridColumns hiddenReader()
{
    return { col("读者编号").hidden(), col("读者姓名").hidden(), col("读者类型").hidden() };
}

// One definition serves current and past loans. With history false the date column is 应还日期 and
// there are 16 columns, the three hidden ones included; with history true it is 归还日期 and two more
// columns bring the total to 18.
GridColumns bookLoanColumns(bool history)
{
    using F = GridColumn::Footer;
    GridColumns c = { col("书籍编号").withFooter(F::Count),
                      col("书籍名称", 160),
                      GridColumn::of(QStringLiteral("当前本数"), QStringLiteral("卷册号")),
                      col("中图分类"),
                      col("借阅日期"),
                      history ? col("归还日期") : col("应还日期"),
                      col("书籍价格").withFooter(F::Sum).withFormat(QStringLiteral("0.00")),
                      col("作者信息"),
                      col("分类名称"),
                      col("出版社名", 120),
                      col("出版日期"),
                      col("书籍页码") };
    // Appended before 操作员 so that the overdue days and the fine sit between the book's own data
    // and the operator.
    if (history)
        c += { col("超期天数"), col("罚款金额").withFooter(F::Sum).withFormat(QStringLiteral("0.00")) };
    c += { col("操作员") };
    return c + hiddenReader();
}

// Periodical counterpart of bookLoanColumns, with the same switch on history: 15 columns for
// current loans, 17 for past ones. 中图分类 is kept here but hidden.
GridColumns periodicalLoanColumns(bool history)
{
    using F = GridColumn::Footer;
    GridColumns c = { col("期刊编号").withFooter(F::Count),
                      col("期刊名称", 160),
                      col("中图分类").hidden(),
                      col("借阅日期"),
                      history ? col("归还日期") : col("应还日期"),
                      col("期刊价格").withFooter(F::Sum).withFormat(QStringLiteral("0.00")),
                      col("主编信息"),
                      col("分类名称"),
                      col("出版社名", 120),
                      col("期刊刊次"),
                      col("期刊页数") };
    if (history)
        c += { col("超期天数"), col("罚款金额").withFooter(F::Sum).withFormat(QStringLiteral("0.00")) };
    c += { col("操作员") };
    return c + hiddenReader();
}

DBGridEh *grid(QWidget *parent, const char *name, const GridColumns &columns)
{
    auto *g = new DBGridEh(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDesignedColumns(columns);
    g->setShowFooter(true);
    return g;
}

// The menu owns the action it creates. The object name is set so that the item can be found by
// name as well as through the returned pointer.
QAction *item(QMenu *menu, const char *name, const QString &text)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// Builds the widgets first and connects most of their signals at the end, when the widgets the
// slots touch exist. No query runs here; the grids stay closed until FormShow.
Tfrmreader::Tfrmreader(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmreader"));
    setWindowTitle(QStringLiteral("读者资料管理"));
    resize(1100, 680);

    SpeedButton13 = FormHelpers::toolButton(this, "SpeedButton13", QStringLiteral("设置列选"), true);
    SpeedButton14 = FormHelpers::toolButton(this, "SpeedButton14", QStringLiteral("添加读者"), true);
    SpeedButton15 = FormHelpers::toolButton(this, "SpeedButton15", QStringLiteral("修改资料"), true);
    SpeedButton16 = FormHelpers::toolButton(this, "SpeedButton16", QStringLiteral("删除读者"), true);
    SpeedButton17 = FormHelpers::toolButton(this, "SpeedButton17", QStringLiteral("删除选中"), true);
    SpeedButton18 = FormHelpers::toolButton(this, "SpeedButton18", QStringLiteral("选中操作"), true);
    SpeedButton19 = FormHelpers::toolButton(this, "SpeedButton19", QStringLiteral("高级查询"), true);
    SpeedButton20 = FormHelpers::toolButton(this, "SpeedButton20", QStringLiteral("显示全部"), true);
    SpeedButton21 = FormHelpers::toolButton(this, "SpeedButton21", QStringLiteral("打印条码"), true);
    SpeedButton22 = FormHelpers::toolButton(this, "SpeedButton22", QStringLiteral("条码设计"), true);
    SpeedButton23 = FormHelpers::toolButton(this, "SpeedButton23", QStringLiteral("报表打印"), true);
    SpeedButton24 = FormHelpers::toolButton(this, "SpeedButton24", QStringLiteral("导出数据"), true);
    SpeedButton25 = FormHelpers::toolButton(this, "SpeedButton25", QStringLiteral("退出操作"), true);
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("到期查询"), true);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    connect(item(PopupMenu2, "N4", QStringLiteral("【只显示选中记录】")), &QAction::triggered, this,
            &Tfrmreader::showMarked);
    connect(item(PopupMenu2, "N5", QStringLiteral("【选中全部记录】")), &QAction::triggered, this,
            &Tfrmreader::markAll);
    connect(item(PopupMenu2, "N6", QStringLiteral("【把选中记录变为不选中】")), &QAction::triggered, this,
            &Tfrmreader::unmarkAll);
    connect(item(PopupMenu2, "N7", QStringLiteral("【批量获取读者姓名拼音简码】")), &QAction::triggered, this,
            &Tfrmreader::batchPinyin);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    connect(item(PopupMenu3, "N8", QStringLiteral("打印读者条形码")), &QAction::triggered, this,
            &Tfrmreader::printBarcodes);
    connect(item(PopupMenu3, "N9", QStringLiteral("打印读者借阅证")), &QAction::triggered, this,
            &Tfrmreader::printCards);
    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    connect(item(PopupMenu4, "N10", QStringLiteral("设计读者条形码")), &QAction::triggered, this,
            &Tfrmreader::designBarcodes);
    connect(item(PopupMenu4, "N11", QStringLiteral("设计读者借阅证")), &QAction::triggered, this,
            &Tfrmreader::designCards);
    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    // The order matters: the position in this list is the number handed to exportTo, which uses it
    // as an index into its own table of kinds.
    const QList<QPair<const char *, QString>> exports
        = { { "N12", QStringLiteral("导出数据到Excel") },
            { "N13", QStringLiteral("导出数据到Word") },
            { "N14", QStringLiteral("导出数据到文本文件(.txt)") },
            { "N15", QStringLiteral("导出数据到网页文件(.htm)") } };
    // The index is captured by value, since the loop variable is gone by the time an item is
    // chosen.
    for (int i = 0; i < exports.size(); ++i)
        connect(item(PopupMenu5, exports[i].first, exports[i].second), &QAction::triggered, this,
                [this, i] { exportTo(i); });
    // Each pop-up opens below its button, at the button's left edge.
    for (const auto &pair :
         { std::pair { SpeedButton18, PopupMenu2 }, std::pair { SpeedButton21, PopupMenu3 },
           std::pair { SpeedButton22, PopupMenu4 }, std::pair { SpeedButton24, PopupMenu5 } }) {
        // Plain variables: clang before 16 cannot capture structured bindings.
        QToolButton *button = pair.first;
        QMenu *menu = pair.second;
        connect(button, &QToolButton::clicked, this,
                [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    }

    auto *toolbar = new QHBoxLayout;
    for (QToolButton *b : { SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton17,
                            SpeedButton18, SpeedButton19, SpeedButton20, SpeedButton2, SpeedButton21,
                            SpeedButton22, SpeedButton23, SpeedButton24, SpeedButton25 })
        toolbar->addWidget(b);
    toolbar->addStretch();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton3 = FormHelpers::toolButton(this, "SpeedButton3", QStringLiteral("查询"), true);
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("读卡"), true);
    RadioButton1 = new QRadioButton(QStringLiteral("按读者编号"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The default search field. The four radio buttons share one parent, so Qt keeps them mutually
    // exclusive, and SpeedButton3Click takes this one as the fallback when none of the others is
    // checked.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("按姓名拼音"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("按读者姓名"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4 = new QRadioButton(QStringLiteral("按身份证号"), this);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    CheckBox1 = new QCheckBox(QStringLiteral("模糊查询"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("快速查询："), this));
    search->addWidget(Edit1, 1);
    search->addWidget(SpeedButton3);
    search->addWidget(SpeedButton1);
    // The list type is spelled out because radio buttons and a check box are different pointer
    // types, from which the compiler could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *> { RadioButton1, RadioButton2, RadioButton3,
                                                         RadioButton4, CheckBox1 })
        search->addWidget(w);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setMaximumWidth(200);

    DBGridEh1 = grid(this, "DBGridEh1", readerColumns());
    DBGridEh1->setMarkTarget(QStringLiteral("读者资料"), QStringLiteral("读者编号"));
    // Without this policy Qt does not emit customContextMenuRequested, and PopupMenu1 would not
    // open.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(item(PopupMenu1, "N1", QStringLiteral("查看照片")), &QAction::triggered, this,
            &Tfrmreader::showPhoto);
    QAction *loans = item(PopupMenu1, "N2", QStringLiteral("查询正在借阅的书籍"));
    QAction *history = item(PopupMenu1, "N3", QStringLiteral("查询历史借阅记录"));
    connect(loans, &QAction::triggered, this, &Tfrmreader::showLoans);
    connect(history, &QAction::triggered, this, &Tfrmreader::showHistory);
    // The loan queries answer to the rights of their menu items (书籍借阅查询,
    // 书籍归还查询): without them the items look disabled and do nothing.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [loans, history] {
        // Evaluated each time the menu is about to open, so a change of rights shows at the next
        // opening. The rights asked for are N41 and N42, not the object names N2 and N3 of the
        // items themselves.
        loans->setEnabled(CommandGate::mayRun(QStringLiteral("N41")));
        history->setEnabled(CommandGate::mayRun(QStringLiteral("N42")));
    });
    // For a scroll area the position arrives in viewport coordinates, so it is mapped through the
    // viewport; mapping through the grid itself would shift the menu by the header's size.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });

    // Whether this panel is hidden doubles as the switch for the detail mode; see detailShown.
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Image1 = new QLabel(Panel4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 150);
    Image1->setScaledContents(true);
    PageControl1 = new QTabWidget(Panel4);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh2 = grid(PageControl1, "DBGridEh2", bookLoanColumns(false));
    DBGridEh3 = grid(PageControl1, "DBGridEh3", periodicalLoanColumns(false));
    DBGridEh4 = grid(PageControl1, "DBGridEh4", bookLoanColumns(true));
    DBGridEh5 = grid(PageControl1, "DBGridEh5", periodicalLoanColumns(true));
    PageControl1->addTab(DBGridEh2, QStringLiteral("正在借阅的图书"));
    PageControl1->addTab(DBGridEh3, QStringLiteral("正在借阅的期刊"));
    PageControl1->addTab(DBGridEh4, QStringLiteral("借阅图书历史"));
    PageControl1->addTab(DBGridEh5, QStringLiteral("借阅期刊历史"));
    auto *detail = new QHBoxLayout(Panel4);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->addWidget(Image1, 0, Qt::AlignTop);
    detail->addWidget(PageControl1, 1);

    auto *rightSide = new QSplitter(Qt::Vertical, this);
    rightSide->addWidget(DBGridEh1);
    rightSide->addWidget(Panel4);
    rightSide->setStretchFactor(0, 3);
    rightSide->setStretchFactor(1, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(TreeView1);
    body->addWidget(rightSide, 1);
    auto *top = new QVBoxLayout(this);
    top->addLayout(toolbar);
    top->addLayout(search);
    top->addLayout(body, 1);

    connect(TreeView1, &QTreeWidget::itemClicked, this, &Tfrmreader::TreeView1Click);
    connect(DBGridEh1, &DBGridEh::currentRowChanged, this, &Tfrmreader::DataSource1DataChange);
    // Double-clicking a row edits that reader. The signal's index argument is dropped, and the
    // slot works from the grid's current row.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &Tfrmreader::SpeedButton15Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tfrmreader::SpeedButton3Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tfrmreader::SpeedButton3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrmreader::SpeedButton1Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &Tfrmreader::SpeedButton13Click);
    connect(SpeedButton14, &QToolButton::clicked, this, &Tfrmreader::SpeedButton14Click);
    connect(SpeedButton15, &QToolButton::clicked, this, &Tfrmreader::SpeedButton15Click);
    connect(SpeedButton16, &QToolButton::clicked, this, &Tfrmreader::SpeedButton16Click);
    connect(SpeedButton17, &QToolButton::clicked, this, &Tfrmreader::SpeedButton17Click);
    connect(SpeedButton19, &QToolButton::clicked, this, &Tfrmreader::SpeedButton19Click);
    connect(SpeedButton20, &QToolButton::clicked, this, &Tfrmreader::SpeedButton20Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrmreader::SpeedButton2Click);
    connect(SpeedButton23, &QToolButton::clicked, this, &Tfrmreader::SpeedButton23Click);
    connect(SpeedButton25, &QToolButton::clicked, this, &Tfrmreader::SpeedButton25Click);
}

// Resolves the connection anew at each call instead of storing the result. The editor and the
// advanced search window are handed the raw m_db and not this result.
QSqlDatabase Tfrmreader::db() const
{
    return Tdm::orMain(m_db);
}

// Chooses the edit dialog. Without a connection of its own this window uses the registered shared
// dialog; with one, or when none is registered, it creates a private dialog on m_db, keeps it for
// later calls and owns it as its parent.
TfrmAddreader *Tfrmreader::editor()
{
    if (!m_db.isValid()) {
        if (auto *d = WindowRegistry::instance().get<TfrmAddreader>(QStringLiteral("frmAddreader")))
            return d;
    }
    if (!m_editor)
        m_editor = new TfrmAddreader(m_db, this);
    return m_editor;
}

// Tests the panel's own hidden flag. isVisible would not do, because it is also false whenever the
// window around the panel is off screen.
bool Tfrmreader::detailShown() const
{
    return !Panel4->isHidden();
}

// Brings the window to its starting state. The panel's visibility has to be settled before the
// list is loaded, since loading ends in DataSource1DataChange, which runs or skips the detail
// queries according to it.
void Tfrmreader::FormShow()
{
    // The detail mode shows the panel, the light mode "0" hides it, any
    // other setting leaves it as it is.
    if (Tdm::exists()) {
        if (Tdm::instance().fullListMode())
            Panel4->show();
        else if (Tdm::instance().lightListMode())
            Panel4->hide();
    }
    LoadGridLayout(DBGridEh1, kLayout);
    // Emptied first, otherwise showing the window again would list the types twice.
    TreeView1->clear();
    // Added before the types are queried, so the node for the whole list is there even if that
    // query fails.
    TreeView1->addTopLevelItem(new QTreeWidgetItem({ kAllReaders }));
    try {
        for (const QString &name : circulation::ReaderTypes::names(db()))
            TreeView1->addTopLevelItem(new QTreeWidgetItem({ name }));
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    // Runs even after the type names failed to load, so the reader list does not depend on them.
    SpeedButton20Click();
    Edit1->clear();
    Edit1->setFocus();
}

// Common way to put a query into the main list and report its error. The detail is refreshed by a
// direct call and does not rely on a row change signal; if such a signal has already done the
// work, the m_detailFor test makes this call return early.
void Tfrmreader::open(const QString &sql, const QVariantList &binds)
{
    if (!DBGridEh1->open(db(), sql, binds))
        Messages::instance().error(DBGridEh1->lastError());
    DataSource1DataChange();
}

// Returns an empty string when there is no current row. The handlers take that as nothing to work
// on and return.
QString Tfrmreader::currentNumber() const
{
    if (DBGridEh1->currentRow() < 0)
        return {};
    return DBGridEh1->currentValue(QStringLiteral("读者编号")).toString();
}

// Makes the first row with this number current, ignoring case, so "a12" finds "A12". The search
// covers loaded rows only: a reader further down, or outside the current filter, yields false and
// leaves the current row alone.
bool Tfrmreader::selectNumber(const QString &number)
{
    for (int row = 0; row < DBGridEh1->loadedRows(); ++row) {
        if (DBGridEh1->value(row, QStringLiteral("读者编号")).toString().compare(number, Qt::CaseInsensitive)
            == 0) {
            DBGridEh1->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// Runs the current query again, filter included, and does nothing while no list is open.
void Tfrmreader::reload()
{
    if (!DBGridEh1->isOpen())
        return;
    // Cleared before the reopen, so that a refresh set off by the reopen itself already sees the
    // detail as outdated.
    m_detailFor.clear();
    DBGridEh1->reopen();
    DataSource1DataChange();
}

// Filters by the text of the clicked node. Unlike open(), a failure here shows no message, and the
// detail is refreshed only on success.
void Tfrmreader::TreeView1Click(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (item->text(0) == kAllReaders) {
        SpeedButton20Click();
        return;
    }
    const ListQuery q = RQ::byType(item->text(0));
    // A failing filter keeps the list as it was.
    if (DBGridEh1->open(db(), q.sql, q.binds))
        DataSource1DataChange();
}

// Forgetting the number matters as much as emptying the widgets: if the same reader became current
// again, DataSource1DataChange would otherwise take the empty panel for up to date.
void Tfrmreader::clearDetail()
{
    m_detailFor.clear();
    for (DBGridEh *g : { DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5 })
        g->close();
    Image1->clear();
    Image1->hide();
}

// Fills the detail panel for the current reader, which costs a photo lookup and four loan queries.
// It may be called freely after a list change, because the tests at the top return before that
// work when it is not needed.
void Tfrmreader::DataSource1DataChange()
{
    // The light mode runs no detail query at all.
    if (!detailShown())
        return;
    const QString number = currentNumber();
    if (DBGridEh1->loadedRows() == 0 || number.isEmpty()) {
        clearDetail();
        return;
    }
    // Compares the number alone. After an edit the number is usually the same while the photo or
    // data differ, which is why such callers clear m_detailFor first.
    if (number == m_detailFor)
        return;
    // Set before the queries, so a reader whose photo fails to load is not tried again, with
    // another message, on the next call for the same row.
    m_detailFor = number;
    try {
        const QByteArray photo = Readers::photo(db(), number);
        // A reader without a photo gets no empty frame; the label is shown again once a reader
        // with a photo becomes current.
        Image1->setVisible(!photo.isEmpty());
        if (!circulation::ReaderPhoto::show(Image1, photo))
            Messages::instance().error(QStringLiteral("照片格式不对！"));
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    // Outside the try block, so the loan grids are still filled when the photo lookup has failed.
    const QList<QPair<DBGridEh *, ListQuery>> detail = { { DBGridEh2, RQ::currentBookLoans(number) },
                                                         { DBGridEh3, RQ::currentPeriodicalLoans(number) },
                                                         { DBGridEh4, RQ::bookReturns(number) },
                                                         { DBGridEh5, RQ::periodicalReturns(number) } };
    for (const auto &[g, q] : detail)
        g->open(db(), q.sql, q.binds);
}

// Quick search on one field. Trimming serves the test for blank input only; the query receives the
// text as typed.
void Tfrmreader::SpeedButton3Click()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入查询内容！"));
        Edit1->setFocus();
        return;
    }
    const RQ::QuickField field = RadioButton2->isChecked() ? RQ::QuickField::Pinyin
        : RadioButton3->isChecked()                        ? RQ::QuickField::Name
        : RadioButton4->isChecked()                        ? RQ::QuickField::IdNumber
                                                           : RQ::QuickField::Number;
    const ListQuery q = RQ::quickSearch(field, Edit1->text(), CheckBox1->isChecked());
    open(q.sql, q.binds);
}

// Hands over the search box together with the quick search as a callback, so a card read follows
// the same path as typed input, including the field chosen by the radio buttons.
void Tfrmreader::SpeedButton1Click()
{
    circulation::CardDevices::ReadReaderCardInto(Edit1, [this] { SpeedButton3Click(); });
}

void Tfrmreader::SpeedButton13Click()
{
    SaveGridLayout(DBGridEh1, kLayout);
}

// Adds readers through the modal editor. The saved signal is followed while the dialog is open,
// and last ends up with the number of the final save; if nothing was saved, the list is not
// queried again.
void Tfrmreader::SpeedButton14Click()
{
    TfrmAddreader *d = editor();
    d->startAdd();
    QString last;
    const auto c = connect(d, &TfrmAddreader::saved, this, [&last](const QString &n) { last = n; });
    d->exec();
    // Required: the lambda holds a reference to the local variable last, while the editor lives on
    // after this method. A later save would otherwise write to a variable that no longer exists.
    disconnect(c);
    if (!last.isEmpty()) {
        DBGridEh1->reopen();
        selectNumber(last);
    }
}

// Edits the current reader. The record is read from the database instead of the grid row, so the
// editor starts from the stored values even if the list is older.
void Tfrmreader::SpeedButton15Click()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    std::optional<circulation::Reader> reader;
    try {
        reader = Readers::find(db(), number);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // The reader has disappeared since the list was loaded, so there is nothing to edit.
    if (!reader)
        return;
    TfrmAddreader *d = editor();
    d->startEdit(*reader);
    QString last;
    const auto c = connect(d, &TfrmAddreader::saved, this, [&last](const QString &n) { last = n; });
    d->exec();
    // Needed for the same reason as in SpeedButton14Click: the lambda refers to a local variable.
    disconnect(c);
    if (!last.isEmpty()) {
        // Without this, an edit that keeps the number would leave the old photo in the panel.
        m_detailFor.clear();
        DBGridEh1->reopen();
        // Looks for the number reported by the save, not the one the edit began with.
        selectNumber(last);
        DataSource1DataChange();
    }
}

// Deletes the current reader in three steps: check for a refusal, ask the user, then let
// Readers::remove decide again.
void Tfrmreader::SpeedButton16Click()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    try {
        // Checked before the question, so the user is not asked to confirm a deletion that would
        // be refused anyway.
        const circulation::DeleteRefusal refusal = Readers::deleteRefusal(db(), number);
        if (refusal != circulation::DeleteRefusal::None) {
            Messages::instance().warning(Readers::refusalText(refusal));
            return;
        }
        const QString name = DBGridEh1->currentValue(QStringLiteral("读者姓名")).toString();
        if (!Messages::instance().confirm(QStringLiteral("是否确定删除读者：《%1》？").arg(name),
                                          QStringLiteral("确认"), Messages::Icon::Question))
            return;
        // Judged again under the reader's lock: another desk may have lent
        // meanwhile, or deleted the reader.
        const circulation::DeleteRefusal late = Readers::remove(db(), number);
        if (late != circulation::DeleteRefusal::None) {
            Messages::instance().warning(Readers::refusalText(late));
            // If the reader is already gone the row on screen is stale, so after the warning the
            // code goes on to reload the list. For other refusals the reader still exists and the
            // list stays as it is.
            if (late != circulation::DeleteRefusal::Gone)
                return;
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    m_detailFor.clear();
    DBGridEh1->reopen();
    DataSource1DataChange();
}

// Deletes the marked readers after two confirmations. An empty list ends the command before the
// first question.
void Tfrmreader::SpeedButton17Click()
{
    if (DBGridEh1->loadedRows() == 0)
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否确定批量删除所选中的记录？"),
                                      QStringLiteral("提示"), Messages::Icon::Warning))
        return;
    if (!Messages::instance().confirm(
            QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！"), QStringLiteral("提示"),
            Messages::Icon::Information))
        return;
    try {
        // Receives the connection and no rows, so the marks are taken from the database and not
        // from what the grid shows. A marked reader that the current filter leaves out is
        // therefore affected as well.
        const circulation::BatchDeleteResult r = Readers::removeMarked(db());
        if (r.keptWithLoans > 0) {
            Messages::instance().warning(
                QStringLiteral("已删除%1位读者；%2位读者有书籍、期刊或音像制品未归还，没有删除！")
                    .arg(r.deleted)
                    .arg(r.keptWithLoans));
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    // Runs after success and failure alike and shows the full list, so a filter set before is
    // dropped.
    SpeedButton20Click();
}

void Tfrmreader::showMarked()
{
    const ListQuery q = RQ::marked(db());
    open(q.sql, q.binds);
}

// Works on the database without regard to the filter on screen; the full list is then shown so
// that the marks on readers outside the former filter are visible too.
void Tfrmreader::markAll()
{
    try {
        Readers::markAll(db());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    SpeedButton20Click();
}

void Tfrmreader::unmarkAll()
{
    try {
        Readers::unmarkAll(db());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    SpeedButton20Click();
}

// Fills in the pinyin codes under a progress window. The main list has no column for them, so it
// is not queried again afterwards.
void Tfrmreader::batchPinyin()
{
    if (!Messages::instance().confirm(QStringLiteral("是否确定执行【批量获取读者姓名拼音简码】？"),
                                      QStringLiteral("提示"), Messages::Icon::Information))
        return;
    // One wait window at a time: while another job holds it, this one waits.
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    // The number of readers is not known yet, so the maximum starts at 0 and the callback below
    // sets it from the total it is given.
    wait->setSteps(QStringLiteral("系统正在执行操作... "), 0);
    try {
        Readers::fillPinyin(db(), [&wait](int row, int total) {
            wait->setMaximum(total);
            wait->reportStep(row);
        });
    } catch (const DbError &e) {
        // Closes the progress window before the message appears, so the two are not on screen
        // together. On success it closes when the pointer goes out of scope.
        wait.reset();
        Messages::instance().error(e.message());
    }
}

// Reads the photo from the database instead of taking it from Image1, so it also works when the
// detail panel is hidden and has not been filled. A reader without a photo opens no window.
void Tfrmreader::showPhoto()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    QByteArray photo;
    try {
        photo = Readers::photo(db(), number);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    if (photo.isEmpty())
        return;
    auto *viewer = WindowRegistry::instance().get<TfrmShowPic>(QStringLiteral("frmShowPic"));
    if (!viewer)
        return;
    if (!viewer->setPictureData(photo)) {
        Messages::instance().error(QStringLiteral("照片格式不对！"));
        return;
    }
    viewer->exec();
}

// Opens a loan query window already filled for the current reader. The number must be entered
// before the search is invoked, and the search comes before exec, which blocks until the window is
// closed.
void Tfrmreader::openLoanQuery(const QString &window, const QString &caption)
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    // The loan query windows belong to the query subsystem; they are reached
    // by their registered names and the components the desks share.
    auto *w = qobject_cast<QDialog *>(WindowRegistry::instance().window(window));
    if (!w)
        return;
    w->setWindowTitle(caption);
    // A window without this field still opens and searches, just without the reader's number
    // filled in.
    if (auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit2")))
        edit->setText(number);
    // Called by name through Qt's meta-object system, so the target has to be a slot or marked
    // invokable. Renaming it there causes no compile error here; the window would simply open
    // without having searched.
    QMetaObject::invokeMethod(w, "SpeedButton2Click");
    w->exec();
}

// Asks for the right again at the moment of the call, because the menu refreshes the enabled state
// of its items only when it opens.
void Tfrmreader::showLoans()
{
    if (!CommandGate::mayRun(QStringLiteral("N41")))
        return;
    openLoanQuery(QStringLiteral("frmbooklendFind"), QStringLiteral("书籍借阅查询"));
}

void Tfrmreader::showHistory()
{
    if (!CommandGate::mayRun(QStringLiteral("N42")))
        return;
    openLoanQuery(QStringLiteral("frmbookreturnfind"), QStringLiteral("书籍归还查询"));
}

// Advanced search. Connection and table name are set anew before each use of the find window, and
// if the user cancels, the list stays as it was.
void Tfrmreader::SpeedButton19Click()
{
    TfrmFindTy *find = frmFindTy();
    if (!find)
        return;
    find->setDatabase(m_db);
    find->TableNames = QStringLiteral("读者资料");
    find->exec();
    if (!find->Accepted)
        return;
    const CompiledCondition c = find->compiled();
    // An empty condition is passed on as an empty string instead of a wrapped one. The values
    // travel separately as binds and are not written into the SQL text.
    const ListQuery q = RQ::matching(c.isEmpty() ? QString() : c.wrapped(), c.binds);
    open(q.sql, q.binds);
}

void Tfrmreader::SpeedButton20Click()
{
    const ListQuery q = RQ::all();
    open(q.sql, q.binds);
}

void Tfrmreader::SpeedButton2Click()
{
    const ListQuery q = RQ::expired(db(), Clock::today());
    open(q.sql, q.binds);
}

void Tfrmreader::SpeedButton23Click()
{
    PrintGridReport(DBGridEh1, QStringLiteral("读者资料报表"));
}

// Takes the position of the item in PopupMenu5, so 0 is Excel and 2 is the text file. Numbers
// outside 0 to 3 are ignored, which keeps the table access within bounds.
void Tfrmreader::exportTo(int kind)
{
    static const ExportKind kinds[]
        = { ExportKind::Excel, ExportKind::Word, ExportKind::Text, ExportKind::Web };
    if (kind >= 0 && kind < 4)
        ExportGridToFile(DBGridEh1, kinds[kind]);
}

void Tfrmreader::SpeedButton25Click()
{
    close();
}

// Builds the data for the card and barcode reports: the list's own fields followed by one extra
// Image field.
ReportData Tfrmreader::reportRows()
{
    // The list's rows in the order shown, with each reader's photo, which the
    // list itself does not load.
    GridQueryModel *model = DBGridEh1->queryModel();
    // Loads the rows the grid has not fetched yet; otherwise the report would end at the last
    // loaded row.
    model->fetchAll();
    QStringList fields = model->fieldNames();
    const int numberField = model->fieldIndex(QStringLiteral("读者编号"));
    QHash<QString, QByteArray> photos;
    if (model->isOpen() && numberField >= 0) {
        try {
            // Uses the list's own SQL as a subquery, so one query fetches the photos of the listed
            // readers. The binds can be passed on unchanged because the surrounding text adds no
            // placeholders. The list query must return 读者编号 and be valid inside parentheses.
            QSqlQuery q = Db::exec(db(),
                                   QStringLiteral(R"(SELECT p."读者编号", p."Image" FROM "读者资料" p WHERE )"
                                                  R"(p."Image" IS NOT NULL AND p."读者编号" IN )"
                                                  R"((SELECT s."读者编号" FROM (%1) s))")
                                       .arg(model->sql()),
                                   model->binds());
            // Readers without a photo get no entry here. If the query fails, the error is shown
            // and the report goes on with empty photos.
            while (q.next())
                photos.insert(q.value(0).toString(), q.value(1).toByteArray());
        } catch (const DbError &e) {
            Messages::instance().error(e.message());
        }
    }
    QList<QVariantList> rows;
    for (int r = 0; r < model->loadedRows(); ++r) {
        QVariantList row;
        for (int f = 0; f < fields.size(); ++f)
            row << model->value(r, f);
        const QByteArray photo
            = numberField >= 0 ? photos.value(model->value(r, numberField).toString()) : QByteArray();
        // A missing photo becomes a null value of type QByteArray, so each row keeps the same
        // length. With 17 list fields, for example, a row has 18 values whether or not there is a
        // photo.
        row << (photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(photo));
        rows << row;
    }
    // Added after the loop on purpose: the loop uses the number of fields to read from the model,
    // and one name more would make it ask for a column the model does not have.
    fields << QStringLiteral("Image");
    return ReportData(fields, rows);
}

// Prints the cards for the whole current list, not just the selected row. Picture1 in the template
// is filled from the Image field that reportRows appends, so the two names must match.
void Tfrmreader::printCards()
{
    ReportEngine::preview(
        QStringLiteral("report/reader.frf"), reportRows(),
        { { QStringLiteral("Picture1"), ReportEngine::pictureFromField(QStringLiteral("Image")) } });
}

void Tfrmreader::printBarcodes()
{
    ReportEngine::preview(
        QStringLiteral("report/readercode.frf"), reportRows(),
        { { QStringLiteral("Picture1"), ReportEngine::pictureFromField(QStringLiteral("Image")) } });
}

// The designer is given the column definitions from Readers and no rows, so a template can be
// edited without a list being open.
void Tfrmreader::designCards()
{
    ReportEngine::design(QStringLiteral("report/reader.frf"), Readers::columns());
}

void Tfrmreader::designBarcodes()
{
    // One file for the barcodes: the print command's spelling.
    ReportEngine::design(QStringLiteral("report/readercode.frf"), Readers::columns());
}
