/*
 * Ranks lending by title, reader, reader type or department and shows the first N as a grid and as
 * coloured bars. Button1Click does the work: it checks N and the dates, builds the query, opens
 * the grid and makes the bars from the rows the grid has loaded. What differs between rankings
 * hangs on m_kind, which selects the grid columns, the query and the label and count columns. The
 * five subclasses at the end only pass their kind and names. Printing and export use the grid and
 * chart as the last count left them.
 */
#include "reports/statistics/sortDlg.h"

#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"
#include "core/reportengine/ReportEngine.h"
#include "reports/statistics/StatCharts.h"
#include "reports/statistics/StatsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

using namespace reports;

namespace {

// Makes both ends of the period alike, in Required mode and named after their members.
DateField *picker(QWidget *parent, const char *name)
{
    auto *d = new DateField(parent, DateField::Mode::Required);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

// The count column's name comes from rankingCountColumn, which Button1Click also uses to read the
// values, so the grid and the bars cannot drift apart. Where a heading differs from the field,
// both are given: 标准ISBN shows ISBN, 中图分类 shows 分类号 for books.
GridColumns gridColumns(RankingKind kind)
{
    using F = GridColumn::Footer;
    const QString count = rankingCountColumn(kind);
    switch (kind) {
    case RankingKind::Books:
        return { GridColumn::of(QStringLiteral("书籍名称"), QString(), 200)
                     .withFooter(F::Text, QStringLiteral("合计")),
                 GridColumn::of(count).withFooter(F::Sum),
                 GridColumn::of(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"), 110),
                 GridColumn::of(QStringLiteral("作者信息"), QString(), 110),
                 GridColumn::of(QStringLiteral("中图分类"), QStringLiteral("分类号")),
                 GridColumn::of(QStringLiteral("分类名称"), QString(), 110),
                 GridColumn::of(QStringLiteral("出版社名"), QString(), 140) };
    case RankingKind::Periodicals:
        return { GridColumn::of(QStringLiteral("期刊名称"), QString(), 200),
                 GridColumn::of(count).withFooter(F::Sum),
                 GridColumn::of(QStringLiteral("标准ISSN"), QString(), 110),
                 GridColumn::of(QStringLiteral("主编信息"), QString(), 110),
                 GridColumn::of(QStringLiteral("中图分类")),
                 GridColumn::of(QStringLiteral("分类名称"), QString(), 110),
                 GridColumn::of(QStringLiteral("出版社名"), QString(), 140) };
    case RankingKind::Readers:
        return { GridColumn::of(QStringLiteral("读者姓名"), QString(), 120)
                     .withFooter(F::Text, QStringLiteral("合计")),
                 GridColumn::of(count).withFooter(F::Sum),
                 GridColumn::of(QStringLiteral("读者类型"), QString(), 120),
                 GridColumn::of(QStringLiteral("单位部门"), QString(), 160) };
    case RankingKind::ReaderTypes:
        return { GridColumn::of(QStringLiteral("读者类型"), QString(), 160),
                 GridColumn::of(count).withFooter(F::Sum) };
    case RankingKind::Departments:
        return { GridColumn::of(QStringLiteral("单位部门"), QString(), 160),
                 GridColumn::of(count).withFooter(F::Sum) };
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers
    // that check enum switches can warn when a new kind lacks its columns.
    return {};
}

} // namespace

// kind must be settled here, since the grid's designed columns are chosen once from it. layoutName
// is only kept, for BitBtn2Click.
SortWindow::SortWindow(RankingKind kind, const char *objectName, const QString &caption,
                       const QString &layoutName, const QSqlDatabase &db, QWidget *parent)
    : FormShowHook(parent), m_kind(kind), m_layoutName(layoutName), m_db(db)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);

    RadioButton1 = new QRadioButton(QStringLiteral("统计所有时间段借阅排名"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The two radio buttons share a parent and so exclude each other; Button1Click needs to look
    // at RadioButton2 alone.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("按时段统计借阅排名"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    DateTimePicker1 = picker(this, "DateTimePicker1");
    DateTimePicker2 = picker(this, "DateTimePicker2");
    // Plain text with no validator: any input is accepted while typing and judged by topN when the
    // count starts.
    Edit1 = new QLineEdit(QStringLiteral("5"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(60);
    Button1 = FormHelpers::button(this, "Button1", QStringLiteral("开始统计"));
    BitBtn1 = FormHelpers::button(this, "BitBtn1", QStringLiteral("打印表格"));
    BitBtn2 = FormHelpers::button(this, "BitBtn2", QStringLiteral("打印图形"));
    BitBtn3 = FormHelpers::button(this, "BitBtn3", QStringLiteral("关闭"));
    BitBtn4 = FormHelpers::button(this, "BitBtn4", QStringLiteral("导出Excel"));

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setShowFooter(true);
    DBGridEh1->setDesignedColumns(gridColumns(kind));
    Chart1 = makeChartView(this, "Chart1");
    Chart1->setMinimumHeight(240);

    auto *panel = new QHBoxLayout;
    auto *radios = new QVBoxLayout;
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    panel->addLayout(radios);
    panel->addWidget(DateTimePicker1);
    panel->addWidget(new QLabel(QStringLiteral("到"), this));
    panel->addWidget(DateTimePicker2);
    panel->addWidget(new QLabel(QStringLiteral("统计前"), this));
    panel->addWidget(Edit1);
    panel->addWidget(Button1);
    panel->addWidget(BitBtn1);
    panel->addWidget(BitBtn2);
    panel->addWidget(BitBtn3);
    panel->addStretch();
    panel->addWidget(BitBtn4);
    auto *top = new QVBoxLayout(this);
    top->addLayout(panel);
    top->addWidget(DBGridEh1, 1);
    top->addWidget(Chart1, 1);
    resize(900, 620);

    connect(Button1, &QPushButton::clicked, this, &SortWindow::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &SortWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &SortWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &SortWindow::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &SortWindow::BitBtn4Click);
}

// Only the dates go back to today. N, the choice of radio button, the grid and the chart keep what
// they had.
void SortWindow::FormShow()
{
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
}

void SortWindow::Button1Click()
{
    // Both views are emptied before any check, so a wrong N, a bad date or a failed query never
    // leaves an older ranking beside its message.
    clearChart(Chart1);
    DBGridEh1->close();
    const std::optional<int> n = topN(Edit1->text());
    if (!n) {
        Messages::instance().error(QStringLiteral("“%1”不是有效的正整数。").arg(Edit1->text()));
        return;
    }
    // Left empty for all time. The dates are checked only when a period is asked for, so an
    // unfinished date does not block the ranking over all time.
    std::optional<RankingPeriod> period;
    if (RadioButton2->isChecked()) {
        if (!DateTimePicker1->checkTyped() || !DateTimePicker2->checkTyped())
            return;
        period = RankingPeriod { DateTimePicker1->date(), DateTimePicker2->date() };
    }
    const QSqlDatabase db = Tdm::orMain(m_db);
    // Declared outside the try because the grid needs its SQL and binds afterwards. Building the
    // query is given the database and can itself fail with a DbError.
    catalogue::BoundSql query;
    try {
        query = rankingQuery(db, m_kind, *n, period);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // The grid reads the whole ranking at once (at most N rows), so the
    // footer sums those rows and the bars are made from them: the query runs
    // once, and the chart shows exactly the rows of the grid. One row more
    // than N lets the first read see the end; N may be the largest int.
    const int chunk = *n < std::numeric_limits<int>::max() ? *n + 1 : *n;
    // Has to come before open, which does the first read. With N = 5 the chunk is 6: five rows
    // arrive and the read already knows there are no more. At the largest int, adding one would
    // overflow, so N is used as it is.
    DBGridEh1->queryModel()->setChunkSize(chunk, chunk);
    // The grid reports failure through its return value and lastError, not by throwing, so this
    // check stands outside the try above.
    if (!DBGridEh1->open(db, query.sql, query.binds)) {
        Messages::instance().error(DBGridEh1->lastError());
        return;
    }
    const QString label = rankingLabelColumn(m_kind);
    const QString count = rankingCountColumn(m_kind);
    // Types and departments leave out a group they cannot name; the others
    // stop there with the bars they have.
    const bool skipUnreadable = m_kind == RankingKind::ReaderTypes || m_kind == RankingKind::Departments;
    ChartPoints bars;
    QString unreadable;
    // loadedRows counts only what has been fetched; it covers the whole ranking because the chunk
    // size was set to hold it.
    for (int row = 0; row < DBGridEh1->loadedRows(); ++row) {
        const QVariant name = DBGridEh1->value(row, label);
        const QVariant value = DBGridEh1->value(row, count);
        // Either value missing makes the row unusable as a bar. Say the third of five rows has no
        // name: types and departments draw the other four bars, while the other kinds draw two and
        // report row 3.
        if (name.isNull() || value.isNull()) {
            if (skipUnreadable)
                continue;
            // bars.size() + 1 is the row's number here because the kinds that reach this line skip
            // nothing: every earlier row added one bar.
            unreadable
                = QStringLiteral("第%1行的%2或%3为空，无法统计。").arg(bars.size() + 1).arg(label, count);
            break;
        }
        bars.append({ name.toString(), value.toDouble() });
    }
    // Drawn even when the loop stopped early, and before the message, so the bars gathered so far
    // are in place when the error appears.
    setColouredBars(Chart1, QStringLiteral("Series1"), bars);
    if (!unreadable.isEmpty())
        Messages::instance().error(unreadable);
}

// Prints the grid under the window title, so a subclass's caption is also the heading on paper.
void SortWindow::BitBtn1Click()
{
    PrintGridReport(DBGridEh1, windowTitle());
}

// Fills the graph printout with today's text and a picture of the chart as it looks at this
// moment. The rows are not passed on; they print through BitBtn1Click.
ReportHooks SortWindow::frReport1BeforePrint() const
{
    ReportHooks hooks;
    hooks.insert(QStringLiteral("Memo16"), ReportEngine::text(todayText()));
    hooks.insert(QStringLiteral("Chart1"), ReportEngine::picture(ReportEngine::snapshot(Chart1)));
    return hooks;
}

// m_layoutName picks the layout of the particular ranking. The report data is empty because the
// hooks bring in the content.
void SortWindow::BitBtn2Click()
{
    ReportEngine::preview(ReportEngine::windowLayout(m_layoutName), ReportData(), frReport1BeforePrint());
}

void SortWindow::BitBtn3Click()
{
    reject();
}

void SortWindow::BitBtn4Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

// The layout name repeats the class name in full, while the object name drops its leading T. The
// other four follow the same pattern, and the layout is looked up by that exact spelling.
TfrmBookSort::TfrmBookSort(const QSqlDatabase &db, QWidget *parent)
    : SortWindow(RankingKind::Books, "frmBookSort", QStringLiteral("书籍借阅排行榜"),
                 QStringLiteral("TfrmBookSort"), db, parent)
{ }

Tfrmqikansort::Tfrmqikansort(const QSqlDatabase &db, QWidget *parent)
    : SortWindow(RankingKind::Periodicals, "frmqikansort", QStringLiteral("期刊借阅排行榜"),
                 QStringLiteral("Tfrmqikansort"), db, parent)
{ }

// Ranks single readers, so a row without a name or count ends the bars with a message, as it does
// for books and periodicals.
TfrmReaderSort::TfrmReaderSort(const QSqlDatabase &db, QWidget *parent)
    : SortWindow(RankingKind::Readers, "frmReaderSort", QStringLiteral("读者借阅排行榜"),
                 QStringLiteral("TfrmReaderSort"), db, parent)
{ }

// Ranks whole groups of readers: a group without a name gets no bar and no message, though its row
// stays in the grid.
TfrmReaderSortType::TfrmReaderSortType(const QSqlDatabase &db, QWidget *parent)
    : SortWindow(RankingKind::ReaderTypes, "frmReaderSortType", QStringLiteral("读者类型借阅排行榜"),
                 QStringLiteral("TfrmReaderSortType"), db, parent)
{ }

// Treats nameless groups as the reader types do.
TfrmReaderSortDep::TfrmReaderSortDep(const QSqlDatabase &db, QWidget *parent)
    : SortWindow(RankingKind::Departments, "frmReaderSortDep", QStringLiteral("读者部门借阅排行榜"),
                 QStringLiteral("TfrmReaderSortDep"), db, parent)
{ }
