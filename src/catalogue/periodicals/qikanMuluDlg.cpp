/*
 * Keeps a window over the table "期刊目录", one row per article. loadRows() stores a filter and an
 * order and fills the grid; reload() runs them again after an edit or delete and adds the ids in
 * m_added, which the contents dialog reports through rowStored(). The edit commands first bring
 * EditRow into insert or edit state and then run the dialog on it. The database has to be set
 * before loadRows() or addAlone(), since both query at once. Each loadRows() forgets the ids
 * gathered so far.
 */
#include "catalogue/periodicals/qikanMuluDlg.h"

#include "catalogue/periodicals/addqikanMuluDlg.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace catalogue;

TfrmqikanMulu *frmqikanMulu()
{
    return WindowRegistry::instance().get<TfrmqikanMulu>(QStringLiteral("frmqikanMulu"));
}

TfrmqikanMulu::TfrmqikanMulu(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmqikanMulu"));
    setWindowTitle(QStringLiteral("期刊目录管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto *toolbar = new QWidget(this);
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    // The slot parameter is generic because most buttons pass a member function while the exit
    // button passes a lambda.
    auto button = [this, toolbar, tools](const char *name, const QString &caption, auto slot) {
        QToolButton *b = FormHelpers::toolButton(toolbar, name, caption, true);
        tools->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("添加目录"), &TfrmqikanMulu::SpeedButton1Click);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("修改资料"), &TfrmqikanMulu::SpeedButton2Click);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("删除目录"), &TfrmqikanMulu::SpeedButton3Click);
    SpeedButton4 = button("SpeedButton4", QStringLiteral("高级查询"), &TfrmqikanMulu::SpeedButton4Click);
    SpeedButton5 = button("SpeedButton5", QStringLiteral("显示全部"), &TfrmqikanMulu::SpeedButton5Click);
    SpeedButton6 = button("SpeedButton6", QStringLiteral("报表打印"), &TfrmqikanMulu::SpeedButton6Click);
    SpeedButton7 = button("SpeedButton7", QStringLiteral("导出数据"), &TfrmqikanMulu::SpeedButton7Click);
    SpeedButton8 = button("SpeedButton8", QStringLiteral("退出操作"), [this] { close(); });
    tools->addStretch(1);

    auto *searchBar = new QWidget(this);
    auto *search = new QHBoxLayout(searchBar);
    search->setContentsMargins(0, 0, 0, 0);
    // The radio buttons share searchBar as their parent, which makes them exclusive in Qt without
    // a button group.
    auto radio = [searchBar, search](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, searchBar);
        r->setObjectName(QLatin1String(name));
        search->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("按标题"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("按关键词"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("按作者"));
    RadioButton4 = radio("RadioButton4", QStringLiteral("按刊次"));
    RadioButton1->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("模糊查询"), searchBar);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Edit1 = FormHelpers::edit(searchBar, "Edit1");
    SpeedButton9 = FormHelpers::toolButton(searchBar, "SpeedButton9", QStringLiteral("查询"));
    search->addWidget(CheckBox1);
    search->addWidget(Edit1, 1);
    search->addWidget(SpeedButton9);
    connect(SpeedButton9, &QToolButton::clicked, this, &TfrmqikanMulu::SpeedButton9Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmqikanMulu::SpeedButton9Click);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    using Footer = GridColumn::Footer;
    DBGridEh1->setDesignedColumns({
        GridColumn::of(QStringLiteral("期刊名称"), QString(), 150)
            .withFooter(Footer::Text, QStringLiteral("合计")),
        GridColumn::of(QStringLiteral("期刊刊次"), QString(), 120).withFooter(Footer::Count),
        GridColumn::of(QStringLiteral("标题"), QString(), 200),
        GridColumn::of(QStringLiteral("关键词"), QString(), 120),
        GridColumn::of(QStringLiteral("作者"), QString(), 120),
        GridColumn::of(QStringLiteral("备注"), QString(), 300),
    });
    DBGridEh1->setShowFooter(true);
    DBGridEh1->setOddRowTint(true);
    // The slot takes no argument, so the clicked index is dropped and SpeedButton2Click() edits
    // the grid's current row.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmqikanMulu::SpeedButton2Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(searchBar);
    layout->addWidget(DBGridEh1, 1);
    resize(1000, 600);
}

QSqlDatabase TfrmqikanMulu::database() const
{
    return Tdm::orMain(m_db);
}

// Clears only the search text; the search column, the fuzzy box and the rows stay. Callers can
// therefore load the rows before exec().
void TfrmqikanMulu::FormShow()
{
    Edit1->clear();
}

// filter.where follows the table name directly, so it has to be empty or bring its own leading "
// WHERE ". It and orderBy become part of the SQL text, with column names already quoted, while
// values travel in binds. The filter is stored before the query, so a later reload() repeats it
// even if this one failed.
bool TfrmqikanMulu::loadRows(const ListFilter &filter, const QString &orderBy)
{
    m_filter = filter;
    m_orderBy = orderBy;
    m_added.clear();
    const bool ok = DBGridEh1->open(
        database(), QStringLiteral(R"(SELECT * FROM "期刊目录"%1 ORDER BY %2)").arg(filter.where, orderBy),
        filter.binds);
    if (!ok)
        Messages::instance().error(DBGridEh1->lastError());
    return ok;
}

void TfrmqikanMulu::reload()
{
    // The rows stored here stay listed though the filter may not take them.
    ListFilter f = m_filter;
    // An empty filter lists every row already, so the stored ids need no condition of their own.
    if (!m_added.isEmpty() && !f.isEmpty()) {
        QStringList marks;
        for (qint64 id : std::as_const(m_added)) {
            marks.append(QStringLiteral("?"));
            // The ids are appended after the filter's own values, in the order of their
            // placeholders in the SQL below.
            f.binds.append(id);
        }
        // mid(7) cuts the leading " WHERE ", seven characters with both spaces. With ids 8 and 9
        // stored, a filter on "ID" = 0 becomes WHERE ("ID" = 0) OR "ID" IN (?,?). The change goes
        // into the copy f; m_filter stays as loaded, so repeated reloads do not nest.
        f.where = QStringLiteral(R"( WHERE (%1) OR "ID" IN (%2))")
                      .arg(m_filter.where.mid(7), marks.join(QLatin1Char(',')));
    }
    const int row = DBGridEh1->currentRow();
    if (!DBGridEh1->open(database(),
                         QStringLiteral(R"(SELECT * FROM "期刊目录"%1 ORDER BY %2)").arg(f.where, m_orderBy),
                         f.binds))
        Messages::instance().error(DBGridEh1->lastError());
    else if (row >= 0)
        DBGridEh1->setCurrentRow(std::min(row, DBGridEh1->loadedRows() - 1));
}

// An article stored more than once is kept once, so the IN list of reload() has no repeats.
void TfrmqikanMulu::rowStored(qint64 id)
{
    if (!m_added.contains(id))
        m_added.append(id);
}

TfrmAddQikanMulu *TfrmqikanMulu::dialog(const QString &caption)
{
    TfrmAddQikanMulu *dlg = frmAddQikanMulu();
    if (dlg) {
        dlg->setRecord(&EditRow);
        dlg->setDatabase(database());
        dlg->setWindowTitle(caption);
        // The same dialog comes back on later calls. Without UniqueConnection each call would add
        // a connection, and one stored row would be reported several times.
        connect(dlg, &TfrmAddQikanMulu::rowStored, this, &TfrmqikanMulu::rowStored, Qt::UniqueConnection);
    }
    return dlg;
}

void TfrmqikanMulu::addAlone(const QString &title, const QString &issue)
{
    TfrmAddQikanMulu *dlg = dialog(QStringLiteral("添加期刊目录"));
    if (!dlg)
        return;
    // Comes before exec() because loadRows() clears m_added; ids the dialog reports afterwards are
    // kept.
    loadRows(ListFilter::of(QStringLiteral(R"("ID" = 0)")), QStringLiteral(R"("ID")"));
    EditRow.beginInsert({ { QStringLiteral("期刊名称"), title }, { QStringLiteral("期刊刊次"), issue } });
    dlg->exec();
}

void TfrmqikanMulu::SpeedButton1Click()
{
    TfrmAddQikanMulu *dlg = dialog(QStringLiteral("添加期刊目录"));
    if (!dlg)
        return;
    // Begins without presets, so title and issue are left to the user, whereas addAlone() fills in
    // both.
    EditRow.beginInsert({});
    dlg->exec();
    reload();
}

void TfrmqikanMulu::SpeedButton2Click()
{
    TfrmAddQikanMulu *dlg = dialog(QStringLiteral("修改期刊目录"));
    if (!dlg)
        return;
    // With no current row the command starts a blank row instead of refusing, though the caption
    // is still that of editing.
    if (DBGridEh1->loadedRows() == 0 || DBGridEh1->currentRow() < 0) {
        EditRow.beginInsert({});
    } else {
        try {
            EditRow.beginEdit(database(), DBGridEh1->currentValue(QStringLiteral("ID")).toLongLong());
        } catch (const DbError &e) {
            // The dialog is not run after a failed beginEdit(), and the list stays as it was.
            Messages::instance().error(e.message());
            return;
        }
    }
    dlg->exec();
    reload();
}

void TfrmqikanMulu::SpeedButton3Click()
{
    if (DBGridEh1->loadedRows() == 0 || DBGridEh1->currentRow() < 0)
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否确定删除当前目录？"), QStringLiteral("提示"),
                                      Messages::Icon::Warning))
        return;
    // The id is bound from the current row. On an error the list is not reloaded; after success
    // reload() moves the selection if the deleted row was the last.
    try {
        Db::exec(database(), QStringLiteral(R"(DELETE FROM "期刊目录" WHERE "ID" = ?)"),
                 { DBGridEh1->currentValue(QStringLiteral("ID")) });
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    reload();
}

void TfrmqikanMulu::SpeedButton4Click()
{
    TfrmFindTy *f = frmFindTy();
    if (!f)
        return;
    f->setDatabase(database());
    // The table name has to be set before exec(), as the condition is put together while the
    // window is open.
    f->TableNames = contentsTable();
    f->exec();
    // Cancelling, or accepting without a condition, keeps the present list; an empty condition
    // does not mean all rows here.
    if (f->Accepted && !f->compiled().isEmpty())
        loadRows(ListFilter::of(f->compiled().sql, f->compiled().binds), QStringLiteral(R"("ID")"));
}

void TfrmqikanMulu::SpeedButton5Click()
{
    loadRows({}, contentsOrder());
}

void TfrmqikanMulu::SpeedButton6Click()
{
    PrintGridReport(DBGridEh1, QStringLiteral("期刊目录报表"));
}

void TfrmqikanMulu::SpeedButton7Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

void TfrmqikanMulu::SpeedButton9Click()
{
    const QString text = Edit1->text();
    // Only the test trims. Text of blanks alone is refused, but other text is searched with its
    // outer blanks.
    if (text.trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入查询内容！"));
        Edit1->setFocus();
        return;
    }
    // The number selects the column in contentsSearchColumn(), so its order has to match the
    // buttons: title 0, keywords 1, author 2, issue 3. Title is also the fallback.
    const int radio = RadioButton2->isChecked() ? 1
        : RadioButton3->isChecked()             ? 2
        : RadioButton4->isChecked()             ? 3
                                                : 0;
    // A column name cannot be a bound value, so it is quoted into the SQL.
    loadRows(quickSearchFilter(Dialect::quote(contentsSearchColumn(radio)), text, CheckBox1->isChecked()),
             QStringLiteral(R"("ID")"));
}
