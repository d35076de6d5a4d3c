/*
 * Counts the rents and fines of a period and shows them as amounts and pies that can be printed.
 * BitBtn1Click is the only place that queries: it takes one FineTotals for the two dates and fills
 * all eight boxes and both charts from it. Printing runs no query of its own; frReport1BeforePrint
 * reads the dates, the text of the boxes and pictures of the charts from the window. FormShow sets
 * the starting state that a count then overwrites.
 */
#include "reports/statistics/fakuanDlg.h"

#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/reportengine/ReportEngine.h"
#include "reports/statistics/StatCharts.h"
#include "reports/statistics/StatsWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace reports;

namespace {
// Both date fields come from here, so they share the Required mode and carry the member's name as
// object name.
DateField *picker(QWidget *parent, const char *name)
{
    auto *d = new DateField(parent, DateField::Mode::Required);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}
} // namespace

// The handle is stored as given; BitBtn1Click passes it through Tdm::orMain at each count, so
// nothing touches the database here.
TfrmFaKuan::TfrmFaKuan(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmFaKuan"));
    setWindowTitle(QStringLiteral("租金罚款统计"));

    DateTimePicker1 = picker(this, "DateTimePicker1");
    DateTimePicker2 = picker(this, "DateTimePicker2");
    BitBtn1 = new QPushButton(QStringLiteral("统计(&E)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("打印(&P)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Push buttons in a QDialog are auto-default and take over Enter once focused. Switching that
    // off leaves BitBtn1 as the dialog's default button.
    for (QPushButton *b : { BitBtn2, BitBtn3 })
        b->setAutoDefault(false);

    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("选择时间段： 从"), this));
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("到"), this));
    period->addWidget(DateTimePicker2);
    period->addStretch();
    period->addWidget(BitBtn1);
    period->addWidget(BitBtn2);
    period->addWidget(BitBtn3);

    // Rents in the left column, fines in the right, as the printout.
    auto *boxes = new QGridLayout;
    struct Box
    {
        // Address of the member, not its value: the member is still unset when the table is built,
        // and the loop assigns the new edit through it.
        QLineEdit **edit;
        const char *name;
        const char16_t *label;
        int row, column;
    };
    // The Edit numbers do not follow the places on screen: Edit4 comes first on the left, Edit1
    // first on the right, and the last row pairs Edit8 with the grand total in Edit7.
    const Box list[] = {
        { &Edit4, "Edit4", u"书籍租金金额：", 0, 0 }, { &Edit5, "Edit5", u"期刊租金金额：", 1, 0 },
        { &Edit6, "Edit6", u"共计租金金额：", 2, 0 }, { &Edit8, "Edit8", u"丢失罚款金额：", 3, 0 },
        { &Edit1, "Edit1", u"书籍超期罚款：", 0, 1 }, { &Edit2, "Edit2", u"期刊超期罚款：", 1, 1 },
        { &Edit3, "Edit3", u"共计超期罚款：", 2, 1 }, { &Edit7, "Edit7", u"合计金额：", 3, 1 },
    };
    for (const Box &b : list) {
        *b.edit = valueEdit(this, b.name);
        // Each box takes three grid columns: caption, edit and unit. Column 0 fills grid columns 0
        // to 2, column 1 fills 3 to 5.
        boxes->addWidget(new QLabel(QString::fromUtf16(b.label), this), b.row, b.column * 3, Qt::AlignRight);
        boxes->addWidget(*b.edit, b.row, b.column * 3 + 1);
        boxes->addWidget(new QLabel(QStringLiteral("元"), this), b.row, b.column * 3 + 2);
    }

    Chart1 = makeChartView(this, "Chart1", QStringLiteral("罚款金额统计"));
    Chart2 = makeChartView(this, "Chart2", QStringLiteral("租金金额统计"));

    auto *top = new QVBoxLayout(this);
    top->addLayout(period);
    top->addLayout(boxes);
    top->addWidget(Chart2, 1);
    top->addWidget(Chart1, 1);
    setFixedSize(720, 760);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmFaKuan::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmFaKuan::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmFaKuan::BitBtn3Click);
}

// Clears whatever an earlier count left, so zeros, empty pies and today's date in both fields
// belong together.
void TfrmFaKuan::FormShow()
{
    for (QLineEdit *e : { Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8 })
        e->setText(QStringLiteral("0"));
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    clearChart(Chart1);
    clearChart(Chart2);
}

// A date that fails its check ends the count before anything changes. The test stops at the first
// failure, so the second field is not checked while the first is wrong.
void TfrmFaKuan::BitBtn1Click()
{
    if (!DateTimePicker1->checkTyped() || !DateTimePicker2->checkTyped())
        return;
    // Declared outside the try because the boxes and pies are filled after it. On a DbError the
    // method returns first and the earlier amounts stay on show.
    FineTotals t;
    try {
        t = fineTotals(Tdm::orMain(m_db), DateTimePicker1->date(), DateTimePicker2->date());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    const QList<QPair<QLineEdit *, Money>> shown = {
        { Edit1, t.bookFines },    { Edit2, t.periodicalFines }, { Edit3, t.fineTotal() },
        { Edit4, t.bookRents },    { Edit5, t.periodicalRents }, { Edit6, t.rentTotal() },
        { Edit7, t.grandTotal() }, { Edit8, t.lostFines },
    };
    for (const auto &[edit, amount] : shown)
        edit->setText(fixedText(amount, 2));
    // The charts take doubles, so the amount goes through text with four decimals, two more than
    // the boxes show.
    auto value = [](Money m) { return fixedText(m, 4).toDouble(); };
    setPie(Chart1, QStringLiteral("Series1"),
           { { QStringLiteral("书籍超期罚款"), value(t.bookFines) },
             { QStringLiteral("期刊超期罚款"), value(t.periodicalFines) },
             { QStringLiteral("共计超期罚款"), value(t.fineTotal()) } });
    setPie(Chart2, QStringLiteral("BarSeries1"),
           { { QStringLiteral("书籍租金金额"), value(t.bookRents) },
             { QStringLiteral("期刊租金金额"), value(t.periodicalRents) },
             { QStringLiteral("共计租金金额"), value(t.rentTotal()) } });
}

ReportHooks TfrmFaKuan::frReport1BeforePrint() const
{
    ReportHooks hooks;
    hooks.insert(QStringLiteral("Memo1"),
                 ReportEngine::text(DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"))));
    hooks.insert(QStringLiteral("Memo3"),
                 ReportEngine::text(DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"))));
    hooks.insert(QStringLiteral("Memo16"), ReportEngine::text(todayText()));
    // The numbers of the memos and edits do not run in step (Memo13 takes Edit1, Memo5 takes
    // Edit2), so each pair is spelled out. A new box needs its own entry here to be printed.
    const QList<QPair<const char *, QLineEdit *>> fills = {
        { "Memo13", Edit1 }, { "Memo5", Edit2 },  { "Memo6", Edit3 },  { "Memo7", Edit4 },
        { "Memo11", Edit5 }, { "Memo12", Edit6 }, { "Memo17", Edit7 }, { "Memo19", Edit8 },
    };
    for (const auto &[view, edit] : fills)
        hooks.insert(QString::fromLatin1(view), ReportEngine::text(edit->text()));
    // The rents print above the fines, as the window shows them.
    hooks.insert(QStringLiteral("Chart1"), ReportEngine::picture(ReportEngine::snapshot(Chart2)));
    hooks.insert(QStringLiteral("Chart2"), ReportEngine::picture(ReportEngine::snapshot(Chart1)));
    return hooks;
}

// The dates are checked because they are printed too. The report data is empty, since the hooks
// supply the amounts, dates and charts; before any count the boxes print as 0.
void TfrmFaKuan::BitBtn2Click()
{
    if (!DateTimePicker1->checkTyped() || !DateTimePicker2->checkTyped())
        return;
    ReportEngine::preview(ReportEngine::windowLayout(QStringLiteral("TfrmFaKuan")), ReportData(),
                          frReport1BeforePrint());
}

void TfrmFaKuan::BitBtn3Click()
{
    reject();
}
