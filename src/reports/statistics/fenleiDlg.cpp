/*
 * Groups one kind of record by a chosen column and shows the groups as grid rows and as pairs of
 * red and green bars. A click on a radio button hands its column to bt, and select reaches the
 * same method from code. bt asks groupedQuery for the SQL, reads it once for the bars and opens
 * the grid with the same text. The four subclasses supply the kind and the wording; Tfrmbookfenlei
 * also adjusts the grid when shown. Printing and export take the grid as bt left it.
 */
#include "reports/statistics/fenleiDlg.h"

#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"
#include "reports/statistics/StatCharts.h"
#include "reports/statistics/StatsWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace reports;

// Captions and columns are matched by position: radioCaptions[i] must describe
// groupColumns(kind)[i]. Reordering one list without the other makes a button group by a column
// its caption does not name.
FenleiWindow::FenleiWindow(GroupedKind kind, const char *objectName, const QString &caption,
                           const QString &printHeading, const QStringList &radioCaptions,
                           const QString &redText, const QString &greenText, const QSqlDatabase &db,
                           QWidget *parent)
    : QDialog(parent), m_db(db), m_kind(kind), m_printHeading(printHeading)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);

    auto *radios = new QGroupBox(this);
    auto *radioLayout = new QVBoxLayout(radios);
    const QStringList columns = groupColumns(kind);
    for (int i = 0; i < radioCaptions.size(); ++i) {
        auto *r = new QRadioButton(radioCaptions[i], radios);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // value(i) gives an empty string past the end of the list instead of asserting, so a
        // caption too many ends as a column name that bt has to judge.
        const QString column = columns.value(i);
        // The column is captured by copy, as the local is gone after this pass. clicked, unlike
        // toggled, is not emitted by setChecked, so select can check a button without running the
        // query twice.
        connect(r, &QRadioButton::clicked, this, [this, column] { bt(column); });
        radioLayout->addWidget(r);
        RadioButtons << r;
    }
    radioLayout->addStretch();
    auto make = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this a focused button would become the dialog's default and Enter would press
        // it.
        b->setAutoDefault(false);
        return b;
    };
    Button1 = make("Button1", QStringLiteral("报表打印(&P)"));
    Button2 = make("Button2", QStringLiteral("导出Excel(&E)"));
    BitBtn1 = make("BitBtn1", QStringLiteral("关闭返回(&C)"));
    radioLayout->addWidget(Button1);
    radioLayout->addWidget(Button2);
    radioLayout->addWidget(BitBtn1);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setShowFooter(true);
    // The first column keeps the fixed field 统计名 whatever the grouping, and its footer counts the
    // groups. The result columns that follow are summed.
    GridColumns grid
        = { GridColumn::of(QStringLiteral("统计名"), QString(), 180).withFooter(GridColumn::Footer::Count) };
    for (const QString &c : groupResultColumns(kind))
        grid << GridColumn::of(c).withFooter(GridColumn::Footer::Sum);
    DBGridEh1->setDesignedColumns(grid);

    Chart1 = makeChartView(this, "Chart1");
    Chart1->setMinimumHeight(240);
    // These two labels are the chart's legend, so the texts passed in must name the same columns
    // that groupRedColumn and groupGreenColumn return for the kind.
    Label1 = new QLabel(redText, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    Label2 = new QLabel(greenText, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: green;"));

    auto *legend = new QHBoxLayout;
    legend->addWidget(Label1);
    legend->addSpacing(30);
    legend->addWidget(Label2);
    legend->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(DBGridEh1, 1);
    left->addWidget(Chart1, 1);
    left->addLayout(legend);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(radios);
    resize(900, 640);

    connect(Button1, &QPushButton::clicked, this, &FenleiWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &FenleiWindow::Button2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &FenleiWindow::BitBtn1Click);
}

// A column outside the list gives index -1 and checks no button, yet still goes to bt, which shows
// the message and returns false.
bool FenleiWindow::select(const QString &column)
{
    const int i = groupColumns(m_kind).indexOf(column);
    if (i >= 0 && i < RadioButtons.size())
        RadioButtons[i]->setChecked(true);
    return bt(column);
}

// The result is false for a refused column, and also when the query or the opening of the grid
// fails; each case shows its own message.
bool FenleiWindow::bt(const QString &column)
{
    // Checked before anything is cleared, so a refused column leaves the previous statistics on
    // show.
    const std::optional<QString> sql = groupedQuery(m_kind, column);
    if (!sql) {
        Messages::instance().error(QStringLiteral("“%1”不是可以分类统计的字段。").arg(column));
        return false;
    }
    // Emptied before the query runs, so that a failure cannot leave the old groups standing under
    // a newly checked button.
    clearChart(Chart1);
    DBGridEh1->close();
    const QSqlDatabase db = Tdm::orMain(m_db);
    // Three parallel lists: entry i of each belongs to the same group, so every row must append to
    // all three.
    QStringList labels;
    QList<double> red, green;
    const QString redColumn = groupRedColumn(m_kind);
    const QString greenColumn = groupGreenColumn(m_kind);
    try {
        QSqlQuery rows = Db::exec(db, *sql);
        while (rows.next()) {
            // A NULL name reads as an empty string, so NULL and empty groups are both labelled 无
            // on the chart. This touches the bar labels only; the grid reads its own rows.
            const QString name = rows.value(0).toString();
            labels << (name.isEmpty() ? QStringLiteral("无") : name);
            // Read by column name, so the order of the result columns does not matter. A NULL
            // total becomes 0 and keeps its place in the list.
            red << rows.value(redColumn).toDouble();
            green << rows.value(greenColumn).toDouble();
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return false;
    }
    setPairedBars(Chart1, labels, QStringLiteral("Series1"), red, Qt::red, QStringLiteral("Series2"), green,
                  Qt::green);
    if (!DBGridEh1->open(db, *sql)) {
        Messages::instance().error(DBGridEh1->lastError());
        return false;
    }
    // Only the heading changes, to the column grouped by; the field stays 统计名 so the grid still
    // finds its data. The list is a copy and takes effect through applyColumns.
    GridColumns columns = DBGridEh1->columns();
    if (!columns.isEmpty()) {
        columns[0].title = column;
        DBGridEh1->applyColumns(columns);
    }
    return true;
}

void FenleiWindow::Button1Click()
{
    PrintGridReport(DBGridEh1, m_printHeading);
}

void FenleiWindow::Button2Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

void FenleiWindow::BitBtn1Click()
{
    reject();
}

Tfrmbookfenlei::Tfrmbookfenlei(const QSqlDatabase &db, QWidget *parent)
    : FormShowHook(GroupedKind::Books, "frmbookfenlei", QStringLiteral("书籍资料分类统计"),
                   QStringLiteral("书籍分类报表"),
                   { QStringLiteral("按书籍名称统计"), QStringLiteral("按作者信息统计"),
                     QStringLiteral("按图书分类统计"), QStringLiteral("按出版社名统计"),
                     QStringLiteral("按存放位置统计"), QStringLiteral("按书籍开本统计"),
                     QStringLiteral("按所属语种统计"), QStringLiteral("按印刷版面统计") },
                   QStringLiteral("红色代表[合计价格]"), QStringLiteral("绿色代表[合计数量]"), db, parent)
{ }

void Tfrmbookfenlei::FormShow()
{
    // One row per copy: the in and out counts say nothing.
    const bool copies = LoginState::instance().oneToOne(Tdm::orMain(m_db)) == 1;
    // visible is set both ways, not just switched off, so the two columns return when the setting
    // has changed by the next showing.
    GridColumns columns = DBGridEh1->columns();
    for (GridColumn &c : columns) {
        if (c.field == QStringLiteral("馆内数量") || c.field == QStringLiteral("借出数量"))
            c.visible = !copies;
    }
    DBGridEh1->applyColumns(columns);
}

// Derives from FenleiWindow directly, without the show hook, so its columns stay as the
// constructor set them.
TfrmQikanFenLei::TfrmQikanFenLei(const QSqlDatabase &db, QWidget *parent)
    : FenleiWindow(GroupedKind::Periodicals, "frmQikanFenLei", QStringLiteral("期刊资料分类统计"),
                   QStringLiteral("期刊分类报表"),
                   { QStringLiteral("按期刊名称统计"), QStringLiteral("按主编信息统计"),
                     QStringLiteral("按期刊分类统计"), QStringLiteral("按出版社名统计"),
                     QStringLiteral("按存放位置统计"), QStringLiteral("按期刊刊期统计"),
                     QStringLiteral("按期刊开本统计"), QStringLiteral("按所属语种统计") },
                   QStringLiteral("红色代表[合计价格]"), QStringLiteral("绿色代表[合计数量]"), db, parent)
{ }

// The colours differ from the other three windows: red stands for the number and green for the
// deposit, not price and number. There are three groupings here, so three radio buttons.
TfrmReaderFenlei::TfrmReaderFenlei(const QSqlDatabase &db, QWidget *parent)
    : FenleiWindow(GroupedKind::Readers, "frmReaderFenlei", QStringLiteral("读者资料分类统计"),
                   QStringLiteral("读者分类报表"),
                   { QStringLiteral("按读者性别统计"), QStringLiteral("按读者类型统计"),
                     QStringLiteral("按单位部门统计") },
                   QStringLiteral("红色代表[合计数量]"), QStringLiteral("绿色代表[押金金额]"), db, parent)
{ }

// Eight captions, in the order of the audio-visual grouping columns.
TfrmYinXiangFenlei::TfrmYinXiangFenlei(const QSqlDatabase &db, QWidget *parent)
    : FenleiWindow(GroupedKind::AudioVisual, "frmYinXiangFenlei", QStringLiteral("音像制品分类统计"),
                   QStringLiteral("音像分类报表"),
                   { QStringLiteral("按名称统计"), QStringLiteral("按分类名称统计"),
                     QStringLiteral("按商品类型统计"), QStringLiteral("按主演统计"),
                     QStringLiteral("按导演统计"), QStringLiteral("按区域类型统计"),
                     QStringLiteral("按出版社名统计"), QStringLiteral("按所属语种统计") },
                   QStringLiteral("红色代表[合计价格]"), QStringLiteral("绿色代表[合计数量]"), db, parent)
{ }
