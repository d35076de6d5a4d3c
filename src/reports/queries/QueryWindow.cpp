/*
 * Base dialog behind the read-only query windows: it builds the toolbar and the grid and turns a
 * Query into rows. openQuery and tryQuery both hand the statement and its binds to the grid on the
 * connection from database(); they differ in what a failure does to the rows and the user. The
 * advanced search runs from the condition builder through the subclass's conditionQuery into
 * openQuery. Showing and hiding work as a pair: hideEvent releases the grid's query model, and
 * FormShow resumes it once the layout is loaded.
 */
#include "reports/queries/QueryWindow.h"

#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridLayout.h"
#include "core/grid/GridQueryModel.h"
#include "core/grid/GridReport.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// Draws the cells of some fields in bold red, wherever the layout puts them.
class EmphasisDelegate : public QStyledItemDelegate
{
public:
    EmphasisDelegate(const QStringList &fields, QObject *parent)
        : QStyledItemDelegate(parent), m_fields(fields)
    { }

protected:
    // Works on the option after the base class has filled it, since the base would otherwise
    // overwrite the font and colours. An index from another kind of model, or beyond the model's
    // column list, keeps the plain look.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *model = qobject_cast<const GridQueryModel *>(index.model());
        if (!model || index.column() >= model->columns().size())
            return;
        if (!m_fields.contains(model->column(index.column()).field))
            return;
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, Qt::red);
        // Selected cells are painted with this role, so without it the red would be lost on the
        // selected row.
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }

private:
    QStringList m_fields;
};

} // namespace

QueryWindow::QueryWindow(const QueryWindowSetup &setup, const GridColumns &columns, QWidget *parent)
    : FormShowHook(parent), m_setup(setup)
{
    setObjectName(QString::fromLatin1(setup.objectName));
    setWindowTitle(setup.caption);
    resize(1100, 680);
    setWindowState(Qt::WindowMaximized);

    SpeedButton13 = FormHelpers::toolButton(this, "SpeedButton13", QStringLiteral("设置列选"), true);
    SpeedButton19 = FormHelpers::toolButton(this, "SpeedButton19", QStringLiteral("高级查询"), true);
    SpeedButton20 = FormHelpers::toolButton(this, "SpeedButton20", QStringLiteral("显示全部"), true);
    SpeedButton23 = FormHelpers::toolButton(this, "SpeedButton23", QStringLiteral("报表打印"), true);
    SpeedButton24 = FormHelpers::toolButton(this, "SpeedButton24", QStringLiteral("导出数据"), true);
    SpeedButton25 = FormHelpers::toolButton(this, "SpeedButton25", QStringLiteral("退出操作"), true);
    // With no layout name there is nowhere to save the columns, so the button is hidden;
    // SpeedButton13Click checks the same condition itself.
    SpeedButton13->setVisible(!setup.layoutName.isEmpty());
    connect(SpeedButton13, &QToolButton::clicked, this, &QueryWindow::SpeedButton13Click);
    connect(SpeedButton19, &QToolButton::clicked, this, &QueryWindow::SpeedButton19Click);
    // The slot is pure virtual here; the connection dispatches to the subclass's override when the
    // button is clicked.
    connect(SpeedButton20, &QToolButton::clicked, this, &QueryWindow::SpeedButton20Click);
    connect(SpeedButton23, &QToolButton::clicked, this, &QueryWindow::SpeedButton23Click);
    connect(SpeedButton24, &QToolButton::clicked, this, &QueryWindow::SpeedButton24Click);
    connect(SpeedButton25, &QToolButton::clicked, this, &QueryWindow::SpeedButton25Click);

    m_searchBar = new QHBoxLayout;
    m_toolbar = new QHBoxLayout;
    for (QToolButton *b :
         { SpeedButton13, SpeedButton19, SpeedButton20, SpeedButton23, SpeedButton24, SpeedButton25 })
        m_toolbar->addWidget(b);
    m_toolbar->addStretch();

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(columns);
    DBGridEh1->setShowFooter(true);
    // The window only reads: its footers over a whole library come after
    // its first rows, from a connection of their own.
    DBGridEh1->setFootersInBackground(true);
    DBGridEh1->setOddRowTint(true);
    DBGridEh1->setLentTint(false);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_body = new QHBoxLayout;
    m_body->addWidget(DBGridEh1, 1);

    auto *top = new QVBoxLayout(this);
    top->addLayout(m_searchBar);
    top->addLayout(m_toolbar);
    top->addLayout(m_body, 1);
}

QSqlDatabase QueryWindow::database() const
{
    // Resolved on every call, so a connection set after construction is used from the next query
    // on.
    return Tdm::orMain(m_db);
}

QToolButton *QueryWindow::addToolButton(const char *name, const QString &caption)
{
    QToolButton *b = FormHelpers::toolButton(this, name, caption, true);
    // Index 3 is the place right after SpeedButton13, 19 and 20. The counter moves on with each
    // call, so the first extra button lands at 3, the second at 4, and SpeedButton23 is pushed
    // right.
    m_toolbar->insertWidget(3 + m_extraButtons++, b);
    return b;
}

void QueryWindow::setEmphasized(const QStringList &fields)
{
    // A view does not own its delegate; the grid is passed as the parent so that it deletes it.
    DBGridEh1->setItemDelegate(new EmphasisDelegate(fields, DBGridEh1));
}

bool QueryWindow::openQuery(const Query &query)
{
    DBGridEh1->close();
    if (DBGridEh1->open(database(), query.sql, query.binds))
        return true;
    // Copied before the close, so the message does not depend on what closing does to the grid's
    // error state.
    const QString error = DBGridEh1->lastError();
    DBGridEh1->close();
    Messages::instance().error(error);
    return false;
}

bool QueryWindow::tryQuery(const Query &query)
{
    // Probe first, so a statement that cannot run leaves the grid's rows alone.
    QSqlQuery probe(database());
    probe.setForwardOnly(true);
    // The false condition yields no rows but still makes the database check the statement's
    // syntax, names and binds. As the query becomes a derived table here, its text must be a
    // single SELECT without a closing semicolon.
    if (!probe.prepare(QStringLiteral("SELECT * FROM (") + query.sql + QStringLiteral(") probe WHERE 1 = 0")))
        return false;
    // Binding is by position, so the values must stand in the order of the statement's
    // placeholders.
    for (const QVariant &v : query.binds)
        probe.addBindValue(v);
    if (!probe.exec())
        return false;
    probe.finish();
    return DBGridEh1->open(database(), query.sql, query.binds);
}

// A spontaneous hide comes from the window system, for instance on minimizing, and keeps the query
// as it is. Only a hide from within the program, such as close(), releases it.
void QueryWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The window stays for the run with its rows, but a closed one keeps no
    // session of its own open on the server, nor the locks of its reads.
    if (!event->spontaneous())
        DBGridEh1->queryModel()->release();
}

void QueryWindow::FormShow()
{
    // A window without a layout file keeps its built-in columns.
    if (!m_setup.layoutName.isEmpty())
        LoadGridLayout(DBGridEh1, m_setup.layoutName);
    // Takes up again what the last hiding let go, with the columns just loaded.
    DBGridEh1->queryModel()->resume();
}

void QueryWindow::SpeedButton13Click()
{
    if (m_setup.layoutName.isEmpty())
        return;
    SaveGridLayout(DBGridEh1, m_setup.layoutName);
}

// Without a builder, after a cancel or with an empty condition it returns early, and the rows on
// display stay. The connection and the table names are set on every click, before exec() runs the
// dialog.
void QueryWindow::SpeedButton19Click()
{
    TfrmFindTy *find = frmFindTy();
    if (!find)
        return;
    find->setDatabase(database());
    find->TableNames = m_setup.tableNames;
    find->exec();
    if (!find->Accepted)
        return;
    const CompiledCondition c = find->compiled();
    if (c.isEmpty())
        return;
    openQuery(conditionQuery(c));
}

void QueryWindow::SpeedButton23Click()
{
    PrintGridReport(DBGridEh1, m_setup.printHeading);
}

void QueryWindow::SpeedButton24Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

void QueryWindow::SpeedButton25Click()
{
    // Closing hides the dialog, which leads to hideEvent and the release of the query.
    close();
}

} // namespace reports
