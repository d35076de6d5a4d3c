/*
 * Lists the written-off items in a grid and, in managing mode, lets the user change the records or
 * take them back. A new listing, whether all rows, a quick search or a compiled condition, is
 * built as a BoundSql by WriteOffs and goes through open(), which first saves a pending edit.
 * Deleting and restoring name their records by ID and reload the grid after success. setMode()
 * decides which commands are usable, and the slots that change records check the mode again
 * themselves. The two classes at the end supply only tables, texts and columns.
 */
#include "catalogue/writeoffs/bookzxmanDlg.h"

#include "catalogue/items/GridRowEditor.h"
#include "catalogue/writeoffs/bookzxDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFind.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/TfrmDaoChu.h"

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace catalogue {

// The order matters: the grid has to exist before the row editor is built on it, and the buttons
// and the grid before setMode() at the end works on them. tables is kept by reference and has to
// outlive the window.
WriteOffList::WriteOffList(const WriteOffTables &tables, const Texts &texts, const GridColumns &columns,
                           bool tint, QWidget *parent)
    : ListWindow(texts.objectName, texts.caption, parent), m_tables(tables), m_texts(texts)
{
    ToolButton2 = tool("ToolButton2", texts.writeOffButton);
    ToolButton4 = separator("ToolButton4");
    ToolButton14 = tool("ToolButton14", texts.restoreButton);
    ToolButton15 = tool("ToolButton15", QStringLiteral("批量上架"));
    ToolButton3 = tool("ToolButton3", QStringLiteral("删除记录"));
    ToolButton13 = separator("ToolButton13");
    ToolButton5 = tool("ToolButton5", QStringLiteral("高级查询"));
    ToolButton6 = tool("ToolButton6", QStringLiteral("显示全部"));
    ToolButton7 = tool("ToolButton7", QStringLiteral("选择输出列"));
    ToolButton8 = tool("ToolButton8", QStringLiteral("导出数据"));
    ToolButton9 = tool("ToolButton9", QStringLiteral("报表打印"));
    ToolButton11 = tool("ToolButton11", QStringLiteral("退出操作"));
    if (!texts.batchRestore)
        ToolButton15->hide();

    Edit1 = FormHelpers::edit(this, "Edit1");
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"));

    makeGrid(columns, tint)->setLentTint(false);
    // The editor saves a row through this callback: the changed cells go to updateNote() under the
    // row's ID. The same ID is returned, because a record is changed here and not added.
    m_editor = new GridRowEditor(
        DBGridEh1, QStringLiteral("ID"), [this](int row, const QVariantMap &changes, bool) {
            const qint64 id = DBGridEh1->value(row, QStringLiteral("ID")).toLongLong();
            WriteOffs::updateNote(database(), m_tables, id, changes);
            return id;
        });

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *> {
             ToolButton2, ToolButton4, ToolButton14, ToolButton15, ToolButton3, ToolButton13, ToolButton5,
             ToolButton6, ToolButton7, ToolButton8, ToolButton9, ToolButton11 })
        bar->addWidget(w);
    bar->addStretch();
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("快速查询=>"), this));
    search->addWidget(new QLabel(texts.searchLabel, this));
    search->addWidget(Edit1);
    search->addWidget(SpeedButton1);
    search->addStretch();
    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addLayout(search);
    top->addWidget(DBGridEh1, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &WriteOffList::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &WriteOffList::SpeedButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &WriteOffList::ToolButton2Click);
    connect(ToolButton14, &QToolButton::clicked, this, &WriteOffList::ToolButton14Click);
    connect(ToolButton15, &QToolButton::clicked, this, &WriteOffList::ToolButton15Click);
    connect(ToolButton3, &QToolButton::clicked, this, &WriteOffList::ToolButton3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &WriteOffList::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &WriteOffList::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &WriteOffList::ToolButton7Click);
    connect(ToolButton8, &QToolButton::clicked, this, &WriteOffList::ToolButton8Click);
    connect(ToolButton9, &QToolButton::clicked, this, &WriteOffList::ToolButton9Click);
    connect(ToolButton11, &QToolButton::clicked, this, &WriteOffList::reject);
    setMode(Mode::Manage);
}

QSqlDatabase WriteOffList::database() const
{
    return Tdm::orMain(m_db);
}

void WriteOffList::setMode(Mode mode)
{
    m_mode = mode;
    const bool manage = managing();
    // The query mode disables the commands that change data, besides hiding them.
    for (QWidget *w : std::initializer_list<QWidget *> { ToolButton2, ToolButton4, ToolButton14, ToolButton3,
                                                         ToolButton13 }) {
        w->setVisible(manage);
        w->setEnabled(manage);
    }
    // The batch button stands apart from the loop because it also depends on batchRestore: for
    // periodicals, manage && false keeps it hidden and disabled in both modes.
    ToolButton15->setVisible(manage && m_texts.batchRestore);
    ToolButton15->setEnabled(manage && m_texts.batchRestore);
    DBGridEh1->setEditableFields(manage ? WriteOffs::editableColumns(m_tables) : QStringList());
}

// QDialog also comes here on Esc and when the window is closed, so those ways out save a pending
// edit just as the exit button does. If the edit can't be saved, the window stays open.
void WriteOffList::reject()
{
    // An edit not yet saved is saved when the window closes, as when the row is left.
    if (m_editor->editing() && !m_editor->post())
        return;
    QDialog::reject();
}

// Loads a query in place of the present rows. A pending edit belongs to those rows, so it is
// posted first, and if that fails the list stays as it is. The grid reports a failed query by its
// return value and lastError(), so the message is shown here and not by the callers.
void WriteOffList::open(const BoundSql &query)
{
    if (m_editor->editing() && !m_editor->post())
        return;
    if (!DBGridEh1->open(database(), query.sql, query.binds))
        Messages::instance().error(DBGridEh1->lastError());
}

// Both checks are needed: an empty list has no row to act on, and a filled one may have no current
// row, which shows as a negative number.
bool WriteOffList::hasRow() const
{
    return DBGridEh1->loadedRows() > 0 && DBGridEh1->currentRow() >= 0;
}

// Each showing starts with an empty search box and the complete list. The mode is not touched, so
// it stays as setMode() last left it.
void WriteOffList::FormShow()
{
    Edit1->clear();
    ToolButton6Click();
}

void WriteOffList::ToolButton6Click()
{
    open(WriteOffs::all(m_tables));
}

void WriteOffList::SpeedButton1Click()
{
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        Messages::instance().warning(m_texts.emptySearch);
        Edit1->setFocus();
        return;
    }
    // quickSearch() works on the connection while it builds the query and can throw DbError, which
    // is what the try block is for; a failure to run the finished query is shown by open().
    try {
        open(WriteOffs::quickSearch(database(), m_tables, text));
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

void WriteOffList::ToolButton2Click()
{
    if (!managing())
        return;
    // A dialog given through setWriteOffDialog() takes precedence over the one in the registry.
    WriteOffDialog *dialog
        = m_dialog ? m_dialog : WindowRegistry::instance().get<WriteOffDialog>(m_texts.dialogName);
    if (dialog)
        dialog->exec();
    // The reload happens even if nothing was written off, and it goes back to all rows, whatever
    // search was shown before.
    ToolButton6Click();
}

void WriteOffList::ToolButton3Click()
{
    // The slot is public and can be called while its button is hidden, so the mode is checked here
    // as well as in setMode().
    if (!managing() || !hasRow())
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否确定删除当前记录？"), QStringLiteral("提示"),
                                      Messages::Icon::Warning))
        return;
    try {
        WriteOffs::remove(database(), m_tables, DBGridEh1->currentValue(QStringLiteral("ID")).toLongLong());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    DBGridEh1->reopen();
}

void WriteOffList::ToolButton14Click()
{
    if (!managing() || !hasRow())
        return;
    Messages &m = Messages::instance();
    if (!m.confirm(m_texts.restoreQuestion, QStringLiteral("提示"), Messages::Icon::Warning))
        return;
    // The edited reason or note is saved before the restore; if that fails, the item is not
    // restored.
    if (m_editor->editing() && !m_editor->post())
        return;
    try {
        WriteOffs::restore(database(), m_tables, DBGridEh1->currentValue(QStringLiteral("ID")).toLongLong(),
                           Clock::today());
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    m.info(m_texts.restored);
    DBGridEh1->reopen();
}

// Tries to restore the whole present listing, so a search made beforehand narrows what goes back
// on the shelf. The rows selected or scrolled to play no part.
void WriteOffList::ToolButton15Click()
{
    if (!managing() || !m_texts.batchRestore || DBGridEh1->loadedRows() == 0)
        return;
    Messages &m = Messages::instance();
    if (!m.confirm(QStringLiteral("是否确定把当前显示的所有书籍都上架吗？"), QStringLiteral("提示"),
                   Messages::Icon::Warning))
        return;
    if (m_editor->editing() && !m_editor->post())
        return;
    // No item has been restored at this point, so without a wait window the run simply does not
    // start.
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    // loadedRows() counts only the rows fetched so far. With 100 of 250 loaded, the loop below
    // would leave out 150 without this call.
    DBGridEh1->queryModel()->fetchAll();
    QList<qint64> ids;
    for (int r = 0; r < DBGridEh1->loadedRows(); ++r)
        ids.append(DBGridEh1->value(r, QStringLiteral("ID")).toLongLong());
    wait->setSteps(QStringLiteral("系统正在执行上架操作... "), int(ids.size()));
    // The run works from the copied IDs and not from the grid. Failures come back as a list, which
    // the messages below count against ids, while the callback passes the progress to the wait
    // window.
    const QList<WriteOffs::RestoreFailure> failures = WriteOffs::restoreAll(
        database(), m_tables, ids, Clock::today(), [&wait](int done) { wait->reportStep(done); });
    if (failures.isEmpty()) {
        wait->setText(QStringLiteral("批量上架成功！ "));
        // Keeps the success text up for one second. The local event loop lets the window repaint
        // meanwhile, which a sleep on this thread would prevent.
        QEventLoop pause;
        QTimer::singleShot(1000, &pause, &QEventLoop::quit);
        pause.exec();
        wait.reset();
    } else {
        wait.reset();
        // Only a clean run is called a success: the rows left are named.
        QStringList lines;
        // One arg() call with both values fills them in a single pass, so a %2 inside the number
        // is not taken for a place marker.
        for (const WriteOffs::RestoreFailure &f : failures)
            lines.append(QStringLiteral("%1：%2").arg(f.number, f.error));
        // With 50 IDs and 30 failures this reads 上架20条，30条未能上架, followed by the first 20 of the 30
        // lines, so that a long run of failures does not stretch the message without limit.
        m.warning(QStringLiteral("上架%1条，%2条未能上架：\n")
                      .arg(ids.size() - failures.size())
                      .arg(failures.size())
                  + lines.mid(0, 20).join(QLatin1Char('\n')));
    }
    // Also needed after a run with failures, since other rows may have been restored.
    DBGridEh1->reopen();
}

void WriteOffList::ToolButton5Click()
{
    TfrmFind *find = frmFind();
    if (!find)
        return;
    // The find window is obtained and not made here, so its connection, title and fields are set
    // before each exec().
    find->setDatabase(database());
    find->setWindowTitle(m_texts.findCaption);
    find->setFields(m_tables.writeOffs, m_texts.findText, {}, { QStringLiteral("注销日期") });
    find->exec();
    if (!find->Accepted)
        return;
    // An accepted but empty condition means no filter and lists all rows; otherwise the values
    // travel in binds, apart from the condition text.
    const CompiledCondition c = find->compiled();
    if (c.isEmpty())
        ToolButton6Click();
    else
        open(WriteOffs::where(m_tables, c.wrapped(), c.binds));
}

} // namespace catalogue

namespace {

using F = GridColumn::Footer;

// Shortens the column lists below. A column without a title passes an empty string to
// GridColumn::of, while col("标准ISBN", "ISBN", 110) keeps the field name and shows ISBN.
GridColumn col(const char *field, const char *title = nullptr, int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), title ? QString::fromUtf8(title) : QString(), width);
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *c : list)
        out.append(QString::fromUtf8(c));
    return out;
}

// The first footer only carries the word 合计, the second counts the rows, and the price and
// quantity columns are summed. The columns appended by the loop take the default width of 80 and
// no footer.
GridColumns bookColumns()
{
    GridColumns c { col("书籍编号").withFooter(F::Text, QStringLiteral("合计")),
                    col("书籍名称", nullptr, 160).withFooter(F::Count),
                    col("标准ISBN", "ISBN", 110),
                    col("作者信息"),
                    col("注销日期"),
                    col("注销原因", nullptr, 120),
                    col("备注", "注销备注", 120),
                    col("中图分类", "分类号"),
                    col("分类名称"),
                    col("种次号"),
                    col("索书号"),
                    col("书籍价格").withFormat(QStringLiteral("￥,0.00")).withFooter(F::Sum),
                    col("藏书总量").withFooter(F::Sum),
                    col("馆内剩余").withFooter(F::Sum) };
    for (const char *f : { "出版社名", "出版地点", "出版日期", "书籍页码", "密级", "存放位置", "书籍开本",
                           "所属语种", "配送物品", "书籍版次", "所属丛书", "印刷版面" })
        c.append(col(f));
    c += { col("借出次数").withFooter(F::Sum), col("入库时间") };
    return c;
}

// The row count sits under the number here, as this list has no 合计 caption. 备注 is titled 注销备注 to
// tell the write-off's note from 备注信息, the last column.
GridColumns periodicalColumns()
{
    GridColumns c { col("期刊编号").withFooter(F::Count),
                    col("期刊名称", nullptr, 160),
                    col("标准ISSN"),
                    col("主编信息"),
                    col("注销原因", nullptr, 120),
                    col("备注", "注销备注", 120),
                    col("期刊价格").withFormat(QStringLiteral("￥,0.00")).withFooter(F::Sum),
                    col("中图分类"),
                    col("分类名称"),
                    col("馆藏总量").withFooter(F::Sum),
                    col("馆内剩余").withFooter(F::Sum) };
    for (const char *f : { "期刊刊次", "出版社名", "出版地点", "所属语种", "配送物品", "存放位置", "期刊开本",
                           "期刊刊期", "总刊次数", "期刊页数" })
        c.append(col(f));
    c += { col("借出次数").withFooter(F::Sum), col("入库时间"), col("备注信息") };
    return c;
}

} // namespace

// The texts are matched by position to the members of Texts, so both must keep the same order. The
// true among them allows the batch restore, and the closing frmbookZx names the dialog that
// ToolButton2Click opens.
TfrmBookZxMan::TfrmBookZxMan(QWidget *parent)
    : WriteOffList(
        catalogue::WriteOffTables::books(),
        { "frmBookZxMan", QStringLiteral("书籍注销管理"), QStringLiteral("书籍注销"),
          QStringLiteral("单个上架"), true, QStringLiteral("书籍编号或名称"),
          QStringLiteral("请输入书籍编号或书籍名称！"), QStringLiteral("是否确定把当前书籍上架？"),
          QStringLiteral("书籍上架成功！"), QStringLiteral("书籍注销查询"),
          names({ "书籍编号", "书籍名称", "标准ISBN", "作者信息", "注销原因", "备注",     "中图分类",
                  "分类名称", "出版社名", "出版地点", "出版日期", "存放位置", "书籍开本", "所属语种",
                  "配送物品", "书籍版次", "所属丛书", "印刷版面", "内容简介", "备注信息" }),
          QStringLiteral("书籍注销报表"), QStringLiteral("frmbookZx") },
        bookColumns(), true, parent)
{ }

// The false among the texts leaves out the batch restore, whose question in ToolButton15Click
// speaks of 书籍 only.
TfrmQikanZxMan::TfrmQikanZxMan(QWidget *parent)
    : WriteOffList(catalogue::WriteOffTables::periodicals(),
                   { "frmQikanZxMan", QStringLiteral("期刊注销管理"), QStringLiteral("期刊注销"),
                     QStringLiteral("期刊上架"), false, QStringLiteral("期刊编号或名称"),
                     QStringLiteral("请输入期刊编号或期刊名称！"), QStringLiteral("是否确定把当前期刊上架？"),
                     QStringLiteral("期刊上架成功！"), QStringLiteral("期刊注销查询"),
                     names({ "期刊编号", "期刊名称", "标准ISSN", "主编信息", "注销原因", "备注", "中图分类",
                             "分类名称", "出版社名", "出版地点", "存放位置", "期刊刊次", "期刊开本",
                             "所属语种", "配送物品", "期刊刊期", "总刊次数", "备注信息" }),
                     QStringLiteral("期刊注销报表"), QStringLiteral("frmQikanZx") },
                   periodicalColumns(), false, parent)
{ }
