/*
 * Turns a width, a start number, a count and some texts into rows of the barcode table, and shows,
 * prints, exports or empties them. BitBtn1Click checks the boxes, asks before adding to rows
 * already on show, builds the codes with SB::codes and stores them with SB::append. The grid is
 * only a view of the table, so openRows has to follow each change. The print preview reads the
 * table itself, while the export works from the grid.
 */
#include "reports/labels/pSelfDlg.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/reportengine/ReportEngine.h"
#include "reports/labels/SelfBarcodes.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <climits>

namespace SB = reports::SelfBarcodes;

namespace {

// Blank and Bad are kept apart because each has its own message.
enum class Parsed { Ok, Blank, Bad };

// Writes *value only on Ok. Spaces alone count as Blank; "12a" is Bad, and so is 3000000000, which
// fits a qlonglong but not an int. Keeping to the int range means the later casts of count and
// width to int lose nothing.
Parsed parseInt(QLineEdit *edit, qlonglong *value)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return Parsed::Blank;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return Parsed::Bad;
    *value = v;
    return Parsed::Ok;
}

// Shows the message and puts the focus on the box at fault.
bool refuse(QLineEdit *edit, const QString &text)
{
    Messages::instance().show(text, QStringLiteral("提示"), Messages::Icon::Warning);
    edit->setFocus();
    return false;
}

// True means *value is set. On false the message has been shown and the focus moved, so the caller
// only has to return.
bool readInt(QLineEdit *edit, qlonglong *value, const QString &blank, const QString &bad)
{
    switch (parseInt(edit, value)) {
    case Parsed::Blank:
        return refuse(edit, blank);
    case Parsed::Bad:
        return refuse(edit, bad);
    case Parsed::Ok:
        break;
    }
    return true;
}

// The same names in the same order as the SELECT of SB::selectSql. Both the grid and the template
// designer take them from here, so a renamed column has to change in both places.
QStringList columnsOfRows()
{
    return { QStringLiteral("条形码"), QStringLiteral("上方标题"), QStringLiteral("下方描述") };
}

} // namespace

TfrmpSelf::TfrmpSelf(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmpSelf"));
    setWindowTitle(QStringLiteral("自定义条码打印"));
    resize(760, 520);

    Edit6 = FormHelpers::edit(this, "Edit6");
    Edit1 = FormHelpers::edit(this, "Edit1");
    Edit5 = FormHelpers::edit(this, "Edit5");
    Edit2 = FormHelpers::edit(this, "Edit2");
    Edit7 = FormHelpers::edit(this, "Edit7");
    Edit3 = FormHelpers::edit(this, "Edit3");
    Edit4 = FormHelpers::edit(this, "Edit4");
    BitBtn1 = FormHelpers::button(this, "BitBtn1", QStringLiteral("立即产生"));
    Button3 = FormHelpers::button(this, "Button3", QStringLiteral("清空数据"));
    Button1 = FormHelpers::button(this, "Button1", QStringLiteral("打印设计"));
    Button2 = FormHelpers::button(this, "Button2", QStringLiteral("打印条码"));
    Button5 = FormHelpers::button(this, "Button5", QStringLiteral("导出数据"));
    BitBtn2 = FormHelpers::button(this, "BitBtn2", QStringLiteral("关闭"));

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    GridColumns columns;
    for (const QString &c : columnsOfRows())
        columns.append(GridColumn::of(c, c, 100));
    DBGridEh1->setDesignedColumns(columns);

    auto *step1 = new QGroupBox(QStringLiteral("第一步：设计条码"), this);
    step1->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(step1);
    form->addRow(QStringLiteral("条码宽度:"), Edit6);
    form->addRow(QStringLiteral("起始数值："), Edit1);
    form->addRow(QStringLiteral("产生数量："), Edit5);
    form->addRow(QStringLiteral("前置字符："), Edit2);
    form->addRow(QStringLiteral("后置字符："), Edit7);
    form->addRow(QStringLiteral("上方标题："), Edit3);
    form->addRow(QStringLiteral("下方描述："), Edit4);
    form->addRow(Button1);

    auto *step2 = new QGroupBox(QStringLiteral("第二步：产生条码"), this);
    step2->setObjectName(QStringLiteral("GroupBox2"));
    auto *row2 = new QHBoxLayout(step2);
    row2->addWidget(BitBtn1);
    row2->addWidget(Button3);
    row2->addWidget(Button5);

    auto *step3 = new QGroupBox(QStringLiteral("第三步：打印条码"), this);
    step3->setObjectName(QStringLiteral("GroupBox3"));
    auto *row3 = new QHBoxLayout(step3);
    row3->addWidget(Button2);
    row3->addWidget(BitBtn2);

    auto *left = new QVBoxLayout;
    left->addWidget(step1);
    left->addWidget(step2);
    left->addWidget(step3);
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(DBGridEh1, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmpSelf::BitBtn1Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmpSelf::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmpSelf::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmpSelf::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmpSelf::Button5Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmpSelf::BitBtn2Click);
}

QSqlDatabase TfrmpSelf::database() const
{
    return Tdm::orMain(m_db);
}

// Reads the table again into the grid; a failure is reported here, so callers need no check of
// their own.
void TfrmpSelf::openRows()
{
    if (!DBGridEh1->open(database(), SB::selectSql()))
        Messages::instance().error(DBGridEh1->lastError());
}

void TfrmpSelf::FormShow()
{
    openRows();
    Edit6->setFocus();
}

// The boxes are checked in the order width, start, count, stopping at the first fault, so one
// message appears at a time and nothing is written until all have passed.
void TfrmpSelf::BitBtn1Click()
{
    qlonglong width = 0, start = 0, count = 0;
    if (!readInt(Edit6, &width, QStringLiteral("请输入条码宽度！"), QStringLiteral("条码宽度输入错误！")))
        return;
    // Only the upper limit is tested here; SB::code adds no zeros when the width is smaller than
    // the text.
    if (width > SB::MaxWidth) {
        refuse(Edit6, QStringLiteral("条码宽度不能超过%1！").arg(SB::MaxWidth));
        return;
    }
    if (!readInt(Edit1, &start, QStringLiteral("请输入条码起始数值！"), QStringLiteral("起始数值输入错误！")))
        return;
    // A sign would land among the padding zeros ("000-5").
    if (start < 0) {
        refuse(Edit1, QStringLiteral("起始数值输入错误！"));
        return;
    }
    if (!readInt(Edit5, &count, QStringLiteral("请输入条码产生数量！"),
                 QStringLiteral("条码产生数量输入错误！")))
        return;
    // A count of zero or less gets past this test, but SB::codes then returns an empty list and
    // SB::append returns without touching the table.
    if (count > SB::MaxCount) {
        refuse(Edit5, QStringLiteral("条码产生数量不能超过%1！").arg(SB::MaxCount));
        return;
    }

    // The question rests on what the grid holds, so it is not asked when the grid failed to open.
    // Going on adds to the existing rows and replaces none.
    if (DBGridEh1->isOpen() && DBGridEh1->totalRows() > 0
        && !Messages::instance().confirm(QStringLiteral("数据库中有数据，是否继续产生条形码？"),
                                         QStringLiteral("确认"), Messages::Icon::Question))
        return;

    // With width 6, start 98, count 3, prefix "A" and no suffix this gives "A00098", "A00099" and
    // "A00100": the padding shrinks as the number grows.
    const QStringList codes = SB::codes(start, int(count), Edit2->text(), Edit7->text(), int(width));
    try {
        SB::append(database(), codes, Edit3->text(), Edit4->text());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    // Runs after a failure too; since append stores all rows or none, the grid then shows the
    // table without any of the new codes.
    openRows();
}

void TfrmpSelf::Button3Click()
{
    try {
        SB::clear(database());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        openRows();
        return;
    }
    // Reloaded before the message, so the deleted rows are gone from the grid by the time it
    // appears.
    openRows();
    Messages::instance().show(QStringLiteral("数据清空完毕！"), QStringLiteral("图书馆管理系统"),
                              Messages::Icon::Information);
}

void TfrmpSelf::Button1Click()
{
    // The same template path as in Button2Click; the two must stay equal, or the design edited
    // here is not the one printed.
    ReportEngine::design(QStringLiteral("report/zdy.frf"), columnsOfRows());
}

// Queries the table afresh instead of using the grid, so the labels cover every row in code order,
// even if the grid failed to load. On a query error no preview opens.
void TfrmpSelf::Button2Click()
{
    ReportData rows;
    try {
        QSqlQuery q = Db::exec(database(), SB::selectSql());
        rows = ReportData::fromQuery(q);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    ReportEngine::preview(QStringLiteral("report/zdy.frf"), rows);
}

void TfrmpSelf::Button5Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

void TfrmpSelf::BitBtn2Click()
{
    close();
}
