/*
 * Shows the records of a search as rows of 23 text columns and lets the operator take one. The
 * column enum ties the parts together: it indexes the captions, the table of plain subfields and
 * the cells that AddRecord fills from a parsed record. The caller empties the list, appends rows
 * and then runs the window, where FormShow resets the answer and the count. The OK button and a
 * double click share one slot, and the caller reads Picked and the list's selection after the
 * window closes.
 */
#include "sources/z3950/SelWebBookDlg.h"

#include "catalogue/items/PriceText.h"
#include "core/Messages.h"
#include "sources/marc/MarcRecord.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sources {

namespace {

// Indexed by Column, so the order must follow the enum: entry 5, 价格, heads ColPrice. A caption put
// in the wrong place shifts the headings after it.
const char *const kCaptions[TfrmSelWebBook::ColumnCount] = {
    "名称", "出版社", "作者", "出版地", "出版年", "价格", "页码", "开本",
    "语种", "版次", "分类号", "分类名", "简介", "卷册号", "所属丛书", "印刷版面",
    "附件", "ISBN", "ISSN", "期刊价格", "地址", "刊期", "附注",
};

// The columns that show one subfield as it is.
struct PlainCell
{
    TfrmSelWebBook::Column column;
    const char *tag;
    const char *code;
};
// These 19 columns and the four that AddRecord builds itself (title, author and the two prices)
// make up the 23. A column in neither place stays empty.
const PlainCell kPlainCells[] = {
    {TfrmSelWebBook::ColPublisher, "210", "c"}, {TfrmSelWebBook::ColPlace, "210", "a"},
    {TfrmSelWebBook::ColYear, "210", "d"},      {TfrmSelWebBook::ColPages, "215", "a"},
    {TfrmSelWebBook::ColSize, "215", "d"},      {TfrmSelWebBook::ColLanguage, "101", "a"},
    {TfrmSelWebBook::ColEdition, "205", "a"},   {TfrmSelWebBook::ColClassCode, "690", "a"},
    {TfrmSelWebBook::ColClassName, "606", "a"}, {TfrmSelWebBook::ColAbstract, "330", "a"},
    {TfrmSelWebBook::ColVolume, "200", "h"},    {TfrmSelWebBook::ColSeries, "225", "a"},
    {TfrmSelWebBook::ColBinding, "010", "b"},   {TfrmSelWebBook::ColAttachment, "215", "e"},
    {TfrmSelWebBook::ColIsbn, "010", "a"},      {TfrmSelWebBook::ColIssn, "011", "a"},
    {TfrmSelWebBook::ColAddress, "210", "b"},   {TfrmSelWebBook::ColFrequency, "326", "a"},
    {TfrmSelWebBook::ColNotes, "327", "a"},
};

// "0" for a missing price or one without digits, else its price digits.
QString priceCell(const QString &priceText)
{
    const QString digits = catalogue::getJG(priceText);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

} // namespace

TfrmSelWebBook::TfrmSelWebBook(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmSelWebBook"));
    setWindowTitle(QStringLiteral("选择搜索到的信息"));
    resize(800, 420);

    Marc1 = new TMarc(this);
    Marc1->setObjectName(QStringLiteral("Marc1"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QStringLiteral("共搜索到本数："), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("0"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    SpeedButton5 = new QToolButton(panel);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setText(QStringLiteral("确定"));
    SpeedButton1 = new QToolButton(panel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("取消"));

    auto *top = new QHBoxLayout(panel);
    top->addWidget(Label1);
    top->addWidget(Label2);
    top->addStretch();
    top->addWidget(SpeedButton5);
    top->addWidget(SpeedButton1);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(ColumnCount);
    QStringList captions;
    for (const char *caption : kCaptions)
        captions.append(QString::fromUtf8(caption));
    ListView1->setHeaderLabels(captions);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setStretchLastSection(true);
    // The last column is left out because it stretches. The other 22 take 2200 pixels against a
    // window width of 800, so the list scrolls sideways.
    for (int c = 0; c < ColumnCount - 1; ++c)
        ListView1->setColumnWidth(c, 100);
    // A double click anywhere in the list, on a row or not, is "take".
    ListView1->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ListView1, 1);

    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmSelWebBook::SpeedButton5Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmSelWebBook::SpeedButton1Click);
}

QTreeWidgetItem *TfrmSelWebBook::AddRecord(const TMarc &marc)
{
    // Each cell is the first value of one subfield, or empty.
    const auto v = [&marc](const char *tag, const char *code) {
        // value(0) gives an empty string when there are no values, so a record without the field
        // needs no check; repeats after the first are dropped.
        return marc.GetSubfieldValues(QLatin1String(tag), QLatin1String(code)).value(0);
    };
    const QString blank = QStringLiteral(" ");
    QStringList row(ColumnCount);
    // The separators stay when a part is missing: "Physics" in 200 a alone gives "Physics"
    // followed by two spaces.
    row[ColTitle] = v("200", "a") + blank + v("200", "d") + blank + v("200", "e");
    row[ColAuthor] = v("200", "f") + blank + v("200", "g");
    row[ColPrice] = priceCell(v("010", "d"));
    row[ColIssnPrice] = priceCell(v("011", "d"));
    for (const PlainCell &cell : kPlainCells)
        row[cell.column] = v(cell.tag, cell.code);
    // Naming the list as parent appends the row and gives the list ownership, so the returned
    // pointer is valid only until Clear.
    return new QTreeWidgetItem(ListView1, row);
}

void TfrmSelWebBook::Clear()
{
    ListView1->clear();
}

int TfrmSelWebBook::rowCount() const
{
    return ListView1->topLevelItemCount();
}

void TfrmSelWebBook::FormShow()
{
    // The window is reused, so an earlier answer must not survive into this run. Escape goes
    // straight to reject and relies on this false.
    Picked = false;
    Label2->setText(QString::number(rowCount()));
}

void TfrmSelWebBook::SpeedButton5Click()
{
    if (ListView1->selectedItems().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请选中一条记录！"));
        return;
    }
    Picked = true;
    accept();
}

void TfrmSelWebBook::SpeedButton1Click()
{
    Picked = false;
    reject();
}

void TfrmSelWebBook::ListView1DblClick()
{
    // The point clicked does not matter: the slot takes the selected row, or warns and stays open
    // when there is none.
    SpeedButton5Click();
}

bool TfrmSelWebBook::eventFilter(QObject *watched, QEvent *event)
{
    // An item view gets its mouse events through its viewport, hence the comparison with that
    // object. Returning true keeps the event from the tree's own double click handling.
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ListView1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace sources
