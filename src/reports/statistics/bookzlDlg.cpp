/*
 * Lets the user compute the statistics per book class, for the whole stock or a span of entry
 * dates, and view, print or export them. The result travels through the database: classStatistics
 * fills the table 书籍分类统计, and the grid then reads that table. Printing and export work from the
 * grid, so BitBtn1Click has to run before they have rows to show.
 */
#include "reports/statistics/bookzlDlg.h"

#include "core/DateField.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"
#include "reports/statistics/ClassStatistics.h"
#include "reports/statistics/StatsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace reports;

TfrmBookZL::TfrmBookZL(const QSqlDatabase &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmBookZL"));
    setWindowTitle(QStringLiteral("书籍分类统计"));

    RadioButton1 = new QRadioButton(QStringLiteral("统计全部"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The whole stock is the starting choice. Radio buttons with the same parent exclude each
    // other, so checking RadioButton2 clears this one.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("按入库时间段统计"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto picker = [this](const char *name) {
        auto *d = new DateField(this, DateField::Mode::Required);
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };
    DateTimePicker1 = picker("DateTimePicker1");
    DateTimePicker2 = picker("DateTimePicker2");
    auto make = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter, typed in a date field for instance, from pressing one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = make("BitBtn1", QStringLiteral("开始统计"));
    Button1 = make("Button1", QStringLiteral("报表打印(&P)"));
    Button3 = make("Button3", QStringLiteral("导出Excel"));
    BitBtn3 = make("BitBtn3", QStringLiteral("关闭返回"));

    using F = GridColumn::Footer;
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setShowFooter(true);
    // 总数量 is the in-library and lent copies together: 7 and 3 give 10. The first column's footer
    // holds the word 合计 and the counts and value are summed, while 比例 has no footer.
    DBGridEh1->setDesignedColumns(
        { GridColumn::of(QStringLiteral("书籍类型"), QString(), 220)
              .withFooter(F::Text, QStringLiteral("合计")),
          GridColumn::of(QStringLiteral("种类")).withFooter(F::Sum),
          GridColumn::of(QStringLiteral("总数量")).withFooter(F::Sum),
          GridColumn::of(QStringLiteral("比例")).withFormat(QStringLiteral("0.00,%")),
          GridColumn::of(QStringLiteral("总价格"), QString(), 110)
              .withFormat(QStringLiteral("￥,0.00"))
              .withFooter(F::Sum),
          GridColumn::of(QStringLiteral("在馆数量")).withFooter(F::Sum),
          GridColumn::of(QStringLiteral("借出数量")).withFooter(F::Sum) });

    auto *panel = new QHBoxLayout;
    panel->addWidget(RadioButton1);
    panel->addWidget(RadioButton2);
    panel->addWidget(DateTimePicker1);
    panel->addWidget(new QLabel(QStringLiteral("到"), this));
    panel->addWidget(DateTimePicker2);
    panel->addWidget(BitBtn1);
    panel->addWidget(Button1);
    panel->addWidget(Button3);
    panel->addWidget(BitBtn3);
    panel->addStretch();
    auto *top = new QVBoxLayout(this);
    top->addLayout(panel);
    // The stretch factor gives the grid all the extra height.
    top->addWidget(DBGridEh1, 1);
    resize(900, 600);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmBookZL::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmBookZL::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmBookZL::Button3Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmBookZL::BitBtn3Click);
}

void TfrmBookZL::BitBtn1Click()
{
    const QSqlDatabase db = Tdm::orMain(m_db);
    std::optional<RankingPeriod> period;
    if (RadioButton2->isChecked()) {
        // The dates matter only for the period choice. If either check fails, the method ends
        // before the table or the grid is touched.
        if (!DateTimePicker1->checkTyped() || !DateTimePicker2->checkTyped())
            return;
        // Both days count in full, as RankingPeriod includes its ends.
        period = RankingPeriod { DateTimePicker1->date(), DateTimePicker2->date() };
    }
    const LoginState &login = LoginState::instance();
    try {
        // The returned rows are not used, since the grid reads the ones written to the table; this
        // call must therefore come before open(). On an error the table keeps its former rows and
        // the grid is not reopened.
        classStatistics(db, login.oneToOne(db), login.kindCondition(db), period);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // A SELECT without ORDER BY promises no row order, hence the suffix from insertionOrder.
    // open() reports failure by its result, so it is tested here, outside the try block.
    if (!DBGridEh1->open(db,
                         QStringLiteral(R"(SELECT * FROM "书籍分类统计")") + FormHelpers::insertionOrder(db)))
        Messages::instance().error(DBGridEh1->lastError());
}

void TfrmBookZL::Button1Click()
{
    // Takes the grid as it stands and does not recompute; a changed date or choice shows up only
    // after another BitBtn1Click.
    PrintGridReport(DBGridEh1, QStringLiteral("书籍分类报表"));
}

void TfrmBookZL::Button3Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

void TfrmBookZL::BitBtn3Click()
{
    reject();
}
