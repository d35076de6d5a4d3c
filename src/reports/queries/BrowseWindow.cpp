/*
 * Shows books, periodicals or readers in a grid and lets the user narrow them by a tree click, by
 * a quick search on one of three columns, or by a compiled condition. A BrowseProfile names the
 * table and its columns; the slots turn the user's choice into a Query through BrowseQueries and
 * pass it to the base window's openQuery or tryQuery. Subclasses supply what differs: how the tree
 * is filled, which query a node stands for and the caption of the node that lists everything.
 * Widgets are built once in the constructors, while FormShow refills the tree and empties the
 * search text at each showing.
 */
#include "reports/queries/BrowseWindow.h"

#include "catalogue/trees/ClassTree.h"
#include "catalogue/trees/ClassTreeView.h"
#include "circulation/cards/CardDevices.h"
#include "circulation/readers/ReaderTypes.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Messages.h"
#include "core/find/Condition.h"
#include "core/grid/DBGridEh.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

namespace reports {

namespace {

using F = GridColumn::Footer;

// Field names and titles are UTF-8 literals. A null title goes on as an empty string, so a title
// is written out just where it differs from the field: the field 当前本数 is headed 卷册号.
GridColumn col(const char *field, const char *title = nullptr, int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), title ? QString::fromUtf8(title) : QString(), width);
}

const QString kMoney = QStringLiteral("￥,0.00");

// The fields are the column names that BrowseProfile::books() selects. A field added here must be
// added there as well, or the query result has no column to fill it from.
GridColumns bookColumns()
{
    return { GridColumn::rowNumber(),
             col("在馆状态", nullptr, 60),
             col("书籍编号").withFooter(F::Text, QStringLiteral("本页合计")),
             col("书籍名称", nullptr, 160).withFooter(F::Count),
             col("当前本数", "卷册号", 60),
             col("标准ISBN", "ISBN", 110),
             col("作者信息", nullptr, 100),
             col("中图分类", "分类号"),
             col("分类名称"),
             col("种次号", nullptr, 50),
             col("索书号"),
             col("书籍价格").withFormat(kMoney).withFooter(F::Sum),
             col("藏书总量", nullptr, 60).withFooter(F::Sum),
             col("馆内剩余", nullptr, 60).withFooter(F::Sum),
             col("出版社名", nullptr, 120),
             col("出版地点"),
             col("出版日期"),
             col("书籍页码", nullptr, 60),
             col("密级", nullptr, 50),
             col("馆藏地"),
             col("存放位置"),
             col("书籍开本", nullptr, 60),
             col("所属语种", nullptr, 60),
             col("配送物品"),
             col("书籍版次", nullptr, 60),
             col("所属丛书"),
             col("印刷版面", nullptr, 60),
             col("借出次数", nullptr, 60).withFooter(F::Sum),
             col("入库时间"),
             col("备注信息", nullptr, 120),
             col("内容简介", nullptr, 160) };
}

// Fields must stay within the columns of BrowseProfile::periodicals(), as with the books. The
// footer carries its label under the state column, the row count under the number, and sums under
// price, stock and loan counts.
GridColumns periodicalColumns()
{
    return { GridColumn::rowNumber(),
             col("在馆状态", nullptr, 60).withFooter(F::Text, QStringLiteral("合计")),
             col("期刊编号").withFooter(F::Count),
             col("期刊名称", nullptr, 160),
             col("标准ISSN", nullptr, 100),
             col("主编信息", nullptr, 100),
             col("期刊价格").withFormat(kMoney).withFooter(F::Sum),
             col("中图分类"),
             col("分类名称"),
             col("馆藏总量", nullptr, 60).withFooter(F::Sum),
             col("馆内剩余", nullptr, 60).withFooter(F::Sum),
             col("期刊刊次", nullptr, 60),
             col("出版社名", nullptr, 120),
             col("出版地点"),
             col("所属语种", nullptr, 60),
             col("配送物品"),
             col("存放位置"),
             col("期刊开本", nullptr, 60),
             col("期刊刊期", nullptr, 60),
             col("总刊次数", nullptr, 60),
             col("期刊页数", nullptr, 60),
             col("借出次数", nullptr, 60).withFooter(F::Sum),
             col("入库时间") };
}

// Paired with BrowseProfile::readers(): the fields here are the ones its SELECT returns.
GridColumns readerColumns()
{
    return { GridColumn::rowNumber(),
             col("读者状态", nullptr, 60).withFooter(F::Text, QStringLiteral("合计")),
             col("读者编号").withFooter(F::Count),
             col("读者姓名"),
             col("读者性别", nullptr, 50),
             col("读者类型"),
             col("单位部门", nullptr, 100),
             col("押金金额").withFormat(kMoney).withFooter(F::Sum),
             col("出生日期"),
             col("办证日期"),
             col("截止日期"),
             col("联系电话", nullptr, 100),
             col("电子邮件", nullptr, 120),
             col("联系地址", nullptr, 160),
             col("借阅次数", nullptr, 60).withFooter(F::Sum),
             col("无限制", nullptr, 50) };
}

QRadioButton *radio(QWidget *parent, const char *name, const QString &caption)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

} // namespace

// The profile is kept by reference, so it must outlive the window; the subclasses pass the
// function-local statics of BrowseProfile, which do. The three captions must follow the order of
// the profile's searchColumns, because the position of the checked radio button is what picks the
// column.
BrowseWindow::BrowseWindow(const QueryWindowSetup &setup, const BrowseProfile &profile,
                           const GridColumns &columns, const QStringList &radioCaptions, QWidget *parent)
    : QueryWindow(setup, columns, parent), m_profile(profile)
{
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QFont big = Edit1->font();
    big.setBold(true);
    // Enlarges relative to the inherited font, so the edit follows the platform's size: 9 points
    // become 11.25.
    big.setPointSizeF(big.pointSizeF() * 1.25);
    Edit1->setFont(big);
    // value() gives an empty string past the end of the list, so a short caption list yields a
    // blank radio button instead of an out-of-range access.
    RadioButton1 = radio(this, "RadioButton1", radioCaptions.value(0));
    RadioButton2 = radio(this, "RadioButton2", radioCaptions.value(1));
    RadioButton3 = radio(this, "RadioButton3", radioCaptions.value(2));
    RadioButton1->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("模糊查询"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("查询"));
    connect(SpeedButton1, &QToolButton::clicked, this, &BrowseWindow::SpeedButton1Click);
    // Enter in the edit runs the same slot as the button, so both pass the same empty check.
    connect(Edit1, &QLineEdit::returnPressed, this, &BrowseWindow::SpeedButton1Click);

    searchBar()->addWidget(new QLabel(QStringLiteral("快速查询："), this));
    searchBar()->addWidget(Edit1, 1);
    searchBar()->addWidget(SpeedButton1);
    for (QWidget *w :
         std::initializer_list<QWidget *> { RadioButton1, RadioButton2, RadioButton3, CheckBox1 })
        searchBar()->addWidget(w);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMaximumWidth(220);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &BrowseWindow::TreeView1Click);
    body()->insertWidget(0, TreeView1);
}

// The tree is filled here and not in the constructor because fillTree is pure virtual in this
// class and needs the finished subclass. Nothing in the lines added here opens a query, so a
// result loaded before the window is shown is not replaced by them.
void BrowseWindow::FormShow()
{
    QueryWindow::FormShow();
    fillTree();
    Edit1->clear();
    Edit1->setFocus();
}

// The "all" node is recognised by its caption, so fillTree must create it with the same text that
// allCaption returns. Other nodes go to nodeQuery, and an empty optional leaves the grid as it is.
void BrowseWindow::TreeView1Click()
{
    const QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    // Clicks never report failures: the grid keeps what it showed.
    if (node->text(0) == allCaption()) {
        tryQuery(BrowseQueries::all(m_profile));
        return;
    }
    if (const std::optional<Query> q = nodeQuery())
        tryQuery(*q);
}

// Blank or space-only input ends in a warning with the focus back in the edit. Trimming serves
// that test alone; the query receives the text as typed.
void BrowseWindow::SpeedButton1Click()
{
    const QString text = Edit1->text();
    if (text.trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入查询内容！"));
        Edit1->setFocus();
        return;
    }
    // The number is an index into the profile's searchColumns: 0 is the number, 1 the pinyin, 2
    // the name. With RadioButton3 checked in the book window, 2 selects 书籍名称.
    const int radio = RadioButton2->isChecked() ? 1 : RadioButton3->isChecked() ? 2 : 0;
    openQuery(BrowseQueries::quick(m_profile, radio, text, CheckBox1->isChecked()));
}

void BrowseWindow::SpeedButton20Click()
{
    openQuery(BrowseQueries::all(m_profile));
}

// Supplies the base window with this profile's SELECT for a compiled condition, so the base needs
// no knowledge of the table.
Query BrowseWindow::conditionQuery(const CompiledCondition &condition) const
{
    return BrowseQueries::matching(m_profile, condition);
}

// ---- item windows -----------------------------------------------------------

ItemBrowseWindow::ItemBrowseWindow(const QueryWindowSetup &setup, const BrowseProfile &profile,
                                   const GridColumns &columns, const QStringList &radioCaptions,
                                   const QString &allCaption, QWidget *parent)
    : BrowseWindow(setup, profile, columns, radioCaptions, parent), m_all(allCaption)
{
    DBGridEh1->setLentTint(true);
    TreeView1->setItemsExpandable(true);
}

// Reads the classes below parentId and hangs them under the given node. The build is an argument
// of addClassNodes and so finishes first: if it throws, no node has been added and the message is
// shown.
void ItemBrowseWindow::AddClass(qint64 parentId, QTreeWidgetItem *parent)
{
    try {
        catalogue::addClassNodes(
            TreeView1, parent,
            catalogue::ClassTrees::buildBelow(database(), catalogue::ClassKind::Book, parentId, false));
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

// Loads the book class tree for both item windows, periodicals included, since they share this
// method and its fixed ClassKind::Book.
void ItemBrowseWindow::fillTree()
{
    catalogue::LoadClassTree(TreeView1, database(), catalogue::ClassKind::Book);
    TreeView1->expandAll();
}

// The selected class becomes a condition on 中图分类, a column that both the book and the periodical
// profile have. An action other than Filter gives no query, which TreeView1Click takes as "change
// nothing".
std::optional<Query> ItemBrowseWindow::nodeQuery() const
{
    const catalogue::ClassFilter f = catalogue::selectedClassFilter(TreeView1, QStringLiteral("中图分类"),
                                                                    m_all, Dialect::of(database()));
    if (f.action != catalogue::ClassFilter::Action::Filter)
        return std::nullopt;
    return BrowseQueries::where(profile(), f.where, f.binds);
}

// Profile, grid columns and captions have to describe the same table: the second caption, by
// pinyin, belongs to searchColumns[1], which is 拼音.
Tfrmbookfind::Tfrmbookfind(QWidget *parent)
    : ItemBrowseWindow(
        { "frmbookfind", QStringLiteral("书籍资料查询"), QStringLiteral("bookfind"),
          QStringLiteral("书籍资料报表"), QStringLiteral("书籍资料") },
        BrowseProfile::books(), bookColumns(),
        { QStringLiteral("按书籍编号"), QStringLiteral("按书名拼音"), QStringLiteral("按书籍名称") },
        QStringLiteral("全部图书"), parent)
{ }

// Same arrangement as the book window with the periodical profile; the last text becomes
// allCaption and so must match the tree's top node.
Tfrmqikanfind::Tfrmqikanfind(QWidget *parent)
    : ItemBrowseWindow(
        { "frmqikanfind", QStringLiteral("期刊资料查询"), QStringLiteral("qkfind"),
          QStringLiteral("期刊资料报表"), QStringLiteral("期刊资料") },
        BrowseProfile::periodicals(), periodicalColumns(),
        { QStringLiteral("按期刊编号"), QStringLiteral("按期刊拼音"), QStringLiteral("按期刊名称") },
        QStringLiteral("全部期刊"), parent)
{ }

// ---- readers -------------------------------------------------------------------

Tfrmreaderfind::Tfrmreaderfind(QWidget *parent)
    : BrowseWindow(
        { "frmreaderfind", QStringLiteral("读者资料查询"), QStringLiteral("readerfind"),
          QStringLiteral("读者资料报表"), QStringLiteral("读者资料") },
        BrowseProfile::readers(), readerColumns(),
        { QStringLiteral("按读者编号"), QStringLiteral("按姓名拼音"), QStringLiteral("按读者姓名") }, parent)
{
    BitBtn6 = new QPushButton(QStringLiteral("读卡"), this);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    // Push buttons in a QDialog are auto-default, so without this Enter in the search edit could
    // also press the card button.
    BitBtn6->setAutoDefault(false);
    // The base constructor appends label, edit and search button in that order, so in a bar that
    // started empty, index 3 lies between the search button and the radio buttons.
    searchBar()->insertWidget(3, BitBtn6);
    connect(BitBtn6, &QPushButton::clicked, this, &Tfrmreaderfind::BitBtn6Click);
    SpeedButton2 = addToolButton("SpeedButton2", QStringLiteral("到期查询"));
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrmreaderfind::SpeedButton2Click);
}

QString Tfrmreaderfind::allCaption() const
{
    return QStringLiteral("全部读者");
}

// Clears first because it runs at each showing. The "all" node is added before the database is
// asked, so it is still there to click when reading the type names fails.
void Tfrmreaderfind::fillTree()
{
    TreeView1->clear();
    TreeView1->addTopLevelItem(new QTreeWidgetItem({ allCaption() }));
    try {
        for (const QString &name : circulation::ReaderTypes::names(database()))
            TreeView1->addTopLevelItem(new QTreeWidgetItem({ name }));
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

// The node text is the reader type itself and is bound as a value. The "all" node does not get
// here from a click, as TreeView1Click handles it earlier.
std::optional<Query> Tfrmreaderfind::nodeQuery() const
{
    const QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return std::nullopt;
    return BrowseQueries::where(profile(), QStringLiteral(R"("读者类型" = ?)"), { node->text(0) });
}

// The callback reuses SpeedButton1Click, so a number read from a card passes the same empty check,
// radio choice and fuzzy setting as typed text.
void Tfrmreaderfind::BitBtn6Click()
{
    circulation::CardDevices::ReadReaderCardInto(Edit1, [this] { SpeedButton1Click(); });
}

// Takes the current day at each click; a card whose last day is today is not listed yet.
void Tfrmreaderfind::SpeedButton2Click()
{
    openQuery(BrowseQueries::expiredReaders(Clock::today(), Dialect::of(database())));
}

} // namespace reports
