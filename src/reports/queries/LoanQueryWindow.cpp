/*
 * Shows loans or returns of books and periodicals together with their item and reader, searched by
 * item number, by reader number or by a compiled condition. One class serves the four windows: a
 * LoanProfile chooses the tables and columns, and Options holds the texts and switches that
 * differ. The slots check the input, have LoanQueries build the statement and pass it to openQuery
 * of the base window. The grid columns, the profile and its returns flag must agree, since the
 * grid finds its data by the column names the SELECT gives.
 */
#include "reports/queries/LoanQueryWindow.h"

#include "circulation/cards/CardDevices.h"
#include "core/Clock.h"
#include "core/Dialect.h"
#include "core/Messages.h"
#include "core/find/Condition.h"
#include "core/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace reports {

namespace {

using F = GridColumn::Footer;

// The title is left null where the heading is the field name itself; 80 is the width unless a
// column sets its own.
GridColumn col(const char *field, const char *title = nullptr, int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), title ? QString::fromUtf8(title) : QString(), width);
}

// Appends the columns that exist for returns alone, with days, rent and fine. They match the
// listColumns that loanProfile gives a return list; a loan list does not select them.
GridColumns returnTail(const GridColumns &before)
{
    return before
        + GridColumns { col("借出天数", nullptr, 60),
                        col("租金金额").withFormat(QStringLiteral("0.00")).withFooter(F::Sum),
                        col("超期天数", nullptr, 60),
                        col("罚款金额").withFormat(QStringLiteral("0.00")).withFooter(F::Sum) };
}

// Pass true just with a returns profile. The flag swaps 应还日期 for 归还日期 and adds the return tail,
// and a loan SELECT delivers neither 归还日期 nor the tail.
GridColumns bookColumns(bool returns)
{
    GridColumns c = { GridColumn::rowNumber(),
                      col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
                      col("读者姓名"),
                      col("读者类型"),
                      col("书籍编号").withFooter(F::Count),
                      col("书籍名称", nullptr, 160),
                      col("当前本数", "卷册号", 60),
                      col("中图分类"),
                      col("借阅日期"),
                      returns ? col("归还日期") : col("应还日期"),
                      col("书籍价格").withFormat(QStringLiteral("0.00")).withFooter(F::Sum),
                      col("作者信息", nullptr, 100),
                      col("分类名称"),
                      col("出版社名", nullptr, 120),
                      col("出版日期"),
                      col("书籍页码", nullptr, 60) };
    if (returns)
        c = returnTail(c);
    // The operator is added last so that it stays the final column with or without the return
    // tail.
    return c + GridColumns { col("操作员") };
}

// The periodical counterpart of bookColumns, under the same rule for the flag. There is no 当前本数
// here, as the periodical profile does not select it.
GridColumns periodicalColumns(bool returns)
{
    GridColumns c = { GridColumn::rowNumber(),
                      col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
                      col("读者姓名"),
                      col("读者类型"),
                      col("期刊编号").withFooter(F::Count),
                      col("期刊名称", nullptr, 160),
                      col("中图分类"),
                      col("借阅日期"),
                      returns ? col("归还日期") : col("应还日期"),
                      col("期刊价格").withFormat(QStringLiteral("0.00")).withFooter(F::Sum),
                      col("主编信息", nullptr, 100),
                      col("分类名称"),
                      col("出版社名", nullptr, 120),
                      col("期刊刊次", nullptr, 60),
                      col("期刊页数", nullptr, 60) };
    if (returns)
        c = returnTail(c);
    return c + GridColumns { col("操作员") };
}

QToolButton *searchButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("查询"));
    return b;
}

} // namespace

// Keeps a reference to the profile, which must therefore outlive the window; the statics returned
// by LoanProfile do. Options are copied. The emphasized fields are the two numbers the quick
// search works on.
LoanQueryWindow::LoanQueryWindow(const QueryWindowSetup &setup, const LoanProfile &profile,
                                 const Options &options, const GridColumns &columns, QWidget *parent)
    : QueryWindow(setup, columns, parent), m_profile(profile), m_options(options)
{
    setEmphasized({ QStringLiteral("读者编号"), profile.itemNumber });

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton1 = searchButton(this, "SpeedButton1");
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    SpeedButton2 = searchButton(this, "SpeedButton2");
    BitBtn6 = new QPushButton(QStringLiteral("读卡"), this);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    // Keeps the card button out of a dialog's Enter handling, so Enter in either edit runs just
    // that edit's search.
    BitBtn6->setAutoDefault(false);
    connect(SpeedButton1, &QToolButton::clicked, this, &LoanQueryWindow::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &LoanQueryWindow::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &LoanQueryWindow::SpeedButton2Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &LoanQueryWindow::SpeedButton2Click);
    connect(BitBtn6, &QPushButton::clicked, this, &LoanQueryWindow::BitBtn6Click);

    searchBar()->addWidget(new QLabel(QStringLiteral("快速查询=>"), this));
    searchBar()->addWidget(new QLabel(options.numberLabel, this));
    searchBar()->addWidget(Edit1);
    searchBar()->addWidget(SpeedButton1);
    searchBar()->addWidget(new QLabel(QStringLiteral("读者编号："), this));
    searchBar()->addWidget(Edit2);
    searchBar()->addWidget(SpeedButton2);
    searchBar()->addWidget(BitBtn6);
    searchBar()->addStretch();

    // A return window gets no overdue button and SpeedButton3 stays null there, so code using the
    // pointer must test it. The subclasses leave options.overdue at its default of true, which
    // leaves the decision to the profile.
    if (!profile.returns && options.overdue) {
        SpeedButton3 = addToolButton("SpeedButton3", QStringLiteral("显示超期"));
        connect(SpeedButton3, &QToolButton::clicked, this, &LoanQueryWindow::SpeedButton3Click);
    }
}

void LoanQueryWindow::FormShow()
{
    QueryWindow::FormShow();
    // The book windows keep what their opener typed (the book and reader
    // lists fill an edit before showing them).
    if (m_options.clearOnShow) {
        Edit1->clear();
        Edit2->clear();
        Edit1->setFocus();
    }
}

// Finds one item number as a whole, not as a part of a longer one: 12 does not find 123. Blank
// input brings up the window's own message and runs no query.
void LoanQueryWindow::SpeedButton1Click()
{
    const QString text = Edit1->text();
    if (text.trimmed().isEmpty()) {
        Messages::instance().warning(m_options.emptyNumber);
        Edit1->setFocus();
        return;
    }
    openQuery(LoanQueries::byItemNumber(m_profile, text));
}

// Works like the item search but on Edit2. The two edits are independent: text left in Edit1 does
// not narrow a reader search.
void LoanQueryWindow::SpeedButton2Click()
{
    const QString text = Edit2->text();
    if (text.trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入读者编号！"));
        Edit2->setFocus();
        return;
    }
    openQuery(LoanQueries::byReaderNumber(m_profile, text));
}

// Reads into the reader edit and then runs the reader search, so a card and a typed number take
// the same path.
void LoanQueryWindow::BitBtn6Click()
{
    circulation::CardDevices::ReadReaderCardInto(Edit2, [this] { SpeedButton2Click(); });
}

void LoanQueryWindow::SpeedButton20Click()
{
    openQuery(LoanQueries::all(m_profile));
}

void LoanQueryWindow::SpeedButton3Click()
{
    // The slot is public and can be called without its button, so the rule that overdue applies to
    // loans is checked again here.
    if (m_profile.returns)
        return;
    openQuery(LoanQueries::overdue(m_profile, Clock::today(), Dialect::of(database())));
}

// Hands the compiled condition to the profile's joined SELECT, so it may refer to item, reader and
// list fields.
Query LoanQueryWindow::conditionQuery(const CompiledCondition &condition) const
{
    return LoanQueries::matching(m_profile, condition);
}

// The false at the end of the options is clearOnShow: the edits keep their text, which lets an
// opener fill one before showing the window.
TfrmbooklendFind::TfrmbooklendFind(QWidget *parent)
    : LoanQueryWindow({ "frmbooklendFind", QStringLiteral("书籍借阅查询"), QStringLiteral("bookLendfind"),
                        QStringLiteral("书籍借阅报表"), QStringLiteral("书籍资料,读者资料,书籍借阅清单") },
                      LoanProfile::bookLoans(),
                      { QStringLiteral("书籍编号："), QStringLiteral("请输入书籍编号！"), false },
                      bookColumns(false), parent)
{ }

// The returns profile and bookColumns(true) belong together; changing one alone breaks the match
// between SELECT and grid.
Tfrmbookreturnfind::Tfrmbookreturnfind(QWidget *parent)
    : LoanQueryWindow({ "frmbookreturnfind", QStringLiteral("书籍归还查询"), QStringLiteral("bookReturnfind"),
                        QStringLiteral("书籍归还报表"), QStringLiteral("书籍资料,读者资料,书籍归还清单") },
                      LoanProfile::bookReturns(),
                      { QStringLiteral("书籍编号："), QStringLiteral("请输入书籍编号！"), false },
                      bookColumns(true), parent)
{ }

// Here clearOnShow is true, so both edits are emptied at each showing and text set beforehand is
// lost.
Tfrmqikanlendfind::Tfrmqikanlendfind(QWidget *parent)
    : LoanQueryWindow({ "frmqikanlendfind", QStringLiteral("期刊借阅查询"), QStringLiteral("qkLendfind"),
                        QStringLiteral("期刊借阅报表"), QStringLiteral("期刊资料,读者资料,期刊借阅清单") },
                      LoanProfile::periodicalLoans(),
                      { QStringLiteral("期刊编号："), QStringLiteral("请输入期刊编号！"), true },
                      periodicalColumns(false), parent)
{ }

// Clears on showing like the periodical loan window, and takes the true variant of the columns to
// suit its returns profile.
Tfrmqikanreturnfind::Tfrmqikanreturnfind(QWidget *parent)
    : LoanQueryWindow({ "frmqikanreturnfind", QStringLiteral("期刊归还查询"), QStringLiteral("qkReturnfind"),
                        QStringLiteral("期刊归还报表"), QStringLiteral("期刊资料,读者资料,期刊归还清单") },
                      LoanProfile::periodicalReturns(),
                      { QStringLiteral("期刊编号："), QStringLiteral("请输入期刊编号！"), true },
                      periodicalColumns(true), parent)
{ }

} // namespace reports
