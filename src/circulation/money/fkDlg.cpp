/*
 * Builds the window over the lost-book fines and turns each button into a query or a hand-off. The
 * searches and the full listing all pass through open(), which appends a condition and a sort
 * order to the select from LostFines and loads the grid. Adding a fine runs TfrmAddFk and then
 * lists everything again; deleting goes through the row's 序号. Printing and export work on the grid
 * itself, not on a query of their own.
 */
#include "circulation/money/fkDlg.h"

#include "circulation/LedgerLists.h"
#include "circulation/money/LostFines.h"
#include "circulation/money/addfkDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using circulation::LostFines;

namespace {

// 序号 stays in the set although hidden, because ToolButton2Click names it as the key of the row to
// delete. The footer puts the label under the number, a row count under the name and the total
// under the amount.
GridColumns fineColumns()
{
    using F = GridColumn::Footer;
    // The field names are Chinese literals, so they must be decoded as UTF-8; fromLatin1 would
    // garble them and they would no longer match the columns of the query.
    auto c = [](const char *field, int width = 80) {
        return GridColumn::of(QString::fromUtf8(field), {}, width);
    };
    return { c("读者编号").withFooter(F::Text, QStringLiteral("合计")),
             c("读者姓名").withFooter(F::Count),
             c("读者性别"),
             c("读者类型"),
             c("罚款金额").withFooter(F::Sum),
             c("书籍名称", 200),
             c("罚款日期", 90),
             c("备注", 200),
             c("序号").hidden() };
}

DateField *dateEdit(QWidget *parent, const char *name)
{
    auto *d = new DateField(parent, DateField::Mode::Required);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

} // namespace

Tfrmfk::Tfrmfk(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmfk"));
    setWindowTitle(QStringLiteral("丢失罚款管理"));
    resize(900, 520);
    ToolButton1 = FormHelpers::toolButton(this, "ToolButton1", QStringLiteral("添加(F3)"), true);
    ToolButton2 = FormHelpers::toolButton(this, "ToolButton2", QStringLiteral("删除(F6)"), true);
    ToolButton3 = FormHelpers::toolButton(this, "ToolButton3", QStringLiteral("显示全部"), true);
    ToolButton4 = FormHelpers::toolButton(this, "ToolButton4", QStringLiteral("报表打印"), true);
    ToolButton5 = FormHelpers::toolButton(this, "ToolButton5", QStringLiteral("导出数据"), true);
    ToolButton6 = FormHelpers::toolButton(this, "ToolButton6", QStringLiteral("退出操作"), true);
    Edit1 = FormHelpers::edit(this, "Edit1");
    Edit2 = FormHelpers::edit(this, "Edit2");
    DateTimePicker1 = dateEdit(this, "DateTimePicker1");
    DateTimePicker2 = dateEdit(this, "DateTimePicker2");
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"));
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("查询"));
    SpeedButton3 = FormHelpers::toolButton(this, "SpeedButton3", QStringLiteral("查询"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(fineColumns());
    DBGridEh1->setShowFooter(true);

    auto *bar = new QHBoxLayout;
    for (QToolButton *b : { ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5, ToolButton6 })
        bar->addWidget(b);
    bar->addStretch();
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("快速查询=>"), this));
    search->addWidget(new QLabel(QStringLiteral("编号"), this));
    search->addWidget(Edit1);
    search->addWidget(SpeedButton1);
    search->addWidget(new QLabel(QStringLiteral("读者姓名"), this));
    search->addWidget(Edit2);
    search->addWidget(SpeedButton2);
    search->addWidget(new QLabel(QStringLiteral("罚款时间："), this));
    search->addWidget(DateTimePicker1);
    search->addWidget(new QLabel(QStringLiteral("到"), this));
    search->addWidget(DateTimePicker2);
    search->addWidget(SpeedButton3);
    search->addStretch();
    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addLayout(search);
    top->addWidget(DBGridEh1);

    // F3 and F6 are handled in keyPressEvent, which calls the same slots as these two buttons.
    connect(ToolButton1, &QToolButton::clicked, this, &Tfrmfk::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tfrmfk::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tfrmfk::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tfrmfk::ToolButton4Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Tfrmfk::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrmfk::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrmfk::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tfrmfk::SpeedButton3Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tfrmfk::SpeedButton1Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &Tfrmfk::SpeedButton2Click);
}

QSqlDatabase Tfrmfk::db() const
{
    return Tdm::orMain(m_db);
}

// Return and Enter stop here. In a search box they already ran the search through returnPressed,
// and QDialog would otherwise treat them as a press of its default button. Other keys go on to
// QDialog, so Esc still closes the window.
void Tfrmfk::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3)
        ToolButton1Click();
    else if (event->key() == Qt::Key_F6)
        ToolButton2Click();
    else if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        QDialog::keyPressEvent(event);
}

// The condition comes without the word WHERE, and binds must follow the order of its placeholders.
// An empty condition lists all fines. By date, the newest come first and 序号 settles the order
// within one day; otherwise 序号 alone sorts upwards.
void Tfrmfk::open(const QString &where, const QVariantList &binds, bool byDate)
{
    QString sql = LostFines::selectAll();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += byDate ? QStringLiteral(R"( ORDER BY "罚款日期" DESC, "序号" DESC)")
                  : QStringLiteral(R"( ORDER BY "序号")");
    if (!DBGridEh1->open(db(), sql, binds))
        Messages::instance().error(DBGridEh1->lastError());
}

// Today's date in both fields only prepares a later search: the list loaded here has no date
// condition.
void Tfrmfk::FormShow()
{
    Edit1->clear();
    Edit2->clear();
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    ToolButton3Click();
}

void Tfrmfk::ToolButton3Click()
{
    open({}, {});
}

// The list is loaded again whether or not a fine was entered, and any earlier search is dropped.
// Passing false sorts by 序号 upwards, so the highest number stands last.
void Tfrmfk::ToolButton1Click()
{
    circulation::execEntryDialog<TfrmAddFk>(m_db, "frmAddFk", this);
    open({}, {}, false);
}

void Tfrmfk::ToolButton2Click()
{
    // The helper hands the 序号 of the row to the lambda, which asks db() for the connection only at
    // that moment.
    circulation::deleteCurrentRow(DBGridEh1, QStringLiteral("序号"), QStringLiteral("是否确定删除？"),
                                  QStringLiteral("确认"), Messages::Icon::Question,
                                  [this](qint64 serial) { LostFines::remove(db(), serial); });
}

// Matches the whole number, in any letter case, and takes the text untrimmed. An empty box still
// sets a condition, so it does not list everything.
void Tfrmfk::SpeedButton1Click()
{
    open(Dialect::of(db()).equalsIgnoreCase(QStringLiteral(R"("读者编号")")), { Edit1->text() });
}

void Tfrmfk::SpeedButton2Click()
{
    // The percent signs let the text match anywhere in the name: 王 is bound as %王%. likeEscape is
    // applied to the typed part only, so the outer signs keep their wildcard meaning.
    open(Dialect().likeIgnoreCase(QStringLiteral(R"("读者姓名")")),
         { QStringLiteral("%") + likeEscape(Edit2->text()) + QStringLiteral("%") });
}

void Tfrmfk::SpeedButton3Click()
{
    // The second field is checked only once the first has passed, and a failed check leaves the
    // grid as it was.
    if (!DateTimePicker1->checkTyped(QStringLiteral("罚款时间"))
        || !DateTimePicker2->checkTyped(QStringLiteral("罚款时间")))
        return;
    const Dialect d = Dialect::of(db());
    // Both ends are included, so the same day twice asks for that one day. A start later than the
    // end finds nothing.
    open(QStringLiteral(R"("罚款日期" >= ? AND "罚款日期" <= ?)"),
         { d.dateValue(DateTimePicker1->date()), d.dateValue(DateTimePicker2->date()) });
}

void Tfrmfk::ToolButton4Click()
{
    PrintGridReport(DBGridEh1, QStringLiteral("丢失罚款报表"));
}

void Tfrmfk::ToolButton5Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}
