/*
 * Edits, searches and maintains the pre-catalogue in one window. The constructor builds the
 * buttons, tree and grid and gives m_editor a callback that stores a finished row through
 * PreCatalogue::save. Adding a row and the ISBN rewrite first post a pending edit through
 * leaveEdit() and stop if that fails, while closing the window or deleting a row cancels it.
 * Searches, the full list, printing and export go through functions inherited from TreeListWindow.
 */
#include "catalogue/precatalogue/bookybDlg.h"

#include "catalogue/items/GridRowEditor.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/precatalogue/PreCatalogue.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/ItemLoans.h"
#include "core/Messages.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/TfrmDaoChu.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace catalogue;

namespace {

using F = GridColumn::Footer;

GridColumn col(const char *field, const char *title = nullptr, int width = 80)
{
    // The literals are UTF-8, so they need fromUtf8; a missing title is passed on as an empty
    // string.
    return GridColumn::of(QString::fromUtf8(field), title ? QString::fromUtf8(title) : QString(), width);
}

GridColumns preCatalogueColumns()
{
    // SpeedButton14Click puts the cursor in column 2, so a column added ahead of 标准ISBN means
    // changing that number too.
    GridColumns c { GridColumn::rowNumber(),
                    col("选中", nullptr, 40),
                    col("标准ISBN", "ISBN", 120).withFooter(F::Text, QStringLiteral("合计")),
                    col("书籍名称", nullptr, 180).withFooter(F::Count),
                    col("当前本数", "卷册号", 60),
                    col("作者信息", nullptr, 100),
                    col("中图分类", "分类号"),
                    col("分类名称"),
                    col("书籍价格").withFormat(QStringLiteral("￥,0.00")).withFooter(F::Sum) };
    for (const char *f : { "出版社名", "出版地点", "出版日期", "书籍页码", "书籍开本", "所属语种", "配送物品",
                           "书籍版次", "所属丛书", "印刷版面" })
        c.append(col(f));
    c.append(col("内容简介", nullptr, 200));
    return c;
}

// Derived from the grid's own columns, so a column added there becomes editable without a second
// list. Of the 20 columns, the row number and the mark 选中 drop out, which leaves 18.
QStringList editableFields()
{
    QStringList out;
    for (const GridColumn &c : preCatalogueColumns()) {
        if (!c.isRowNumber() && c.field != QStringLiteral("选中"))
            out.append(c.field);
    }
    return out;
}

} // namespace

TfrmbookYb::TfrmbookYb(QWidget *parent)
    : TreeListWindow({ "frmbookYb", QStringLiteral("书籍预编管理"), PreCatalogue::list(), ClassKind::Book,
                       QStringLiteral("中图分类"), QStringLiteral("全部图书"), QStringLiteral("书籍预编报表"),
                       QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！") },
                     parent)
{
    SpeedButton14 = tool("SpeedButton14", QStringLiteral("添加预编"));
    SpeedButton15 = tool("SpeedButton15", QStringLiteral("保存资料"));
    SpeedButton16 = tool("SpeedButton16", QStringLiteral("删除书籍"));
    SpeedButton17 = tool("SpeedButton17", QStringLiteral("删除选中"));
    SpeedButton18 = tool("SpeedButton18", QStringLiteral("选中操作"));
    SpeedButton19 = tool("SpeedButton19", QStringLiteral("高级查询"));
    SpeedButton20 = tool("SpeedButton20", QStringLiteral("显示全部"));
    SpeedButton23 = tool("SpeedButton23", QStringLiteral("报表打印"));
    SpeedButton24 = tool("SpeedButton24", QStringLiteral("导出数据"));
    SpeedButton25 = tool("SpeedButton25", QStringLiteral("退出操作"));

    N4 = PopupMenu1->addAction(QStringLiteral("【批量修改ISBN为标准13位】"), this, &TfrmbookYb::N4Click);
    N4->setObjectName(QStringLiteral("N4"));

    Edit1 = FormHelpers::edit(this, "Edit1");
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"));
    RadioButton1 = new QRadioButton(QStringLiteral("按ISBN查询"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The two radio buttons share a parent and so exclude each other, which is why a search only
    // has to ask RadioButton2.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("按书籍名称"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    CheckBox1 = new QCheckBox(QStringLiteral("模糊查询"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);

    makeTree(this);
    makeGrid(preCatalogueColumns(), true)->setLentTint(false);
    // "ID" is not a column of the grid, yet storing and deleting read it from the row, so the
    // queries opened here must return it.
    DBGridEh1->setMarkTarget(PreCatalogue::table(), QStringLiteral("ID"));
    DBGridEh1->setEditableFields(editableFields());
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridEh1->installEventFilter(this);
    m_editor = new GridRowEditor(
        DBGridEh1, QStringLiteral("ID"), [this](int row, const QVariantMap &changes, bool isNew) {
            // A new row has no ID yet and is passed as 0. Its 选中 is set to false here because
            // editableFields() keeps that column out of what can be typed.
            const qint64 id = isNew ? 0 : DBGridEh1->value(row, QStringLiteral("ID")).toLongLong();
            QVariantMap values = changes;
            if (isNew)
                values.insert(QStringLiteral("选中"), false);
            return PreCatalogue::save(database(), id, values);
        });

    auto *search = new QHBoxLayout;
    search->addWidget(RadioButton1);
    search->addWidget(RadioButton2);
    search->addWidget(CheckBox1);
    search->addWidget(Edit1, 1);
    search->addWidget(SpeedButton1);
    layOut({ SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton17, SpeedButton18, SpeedButton19,
             SpeedButton20, SpeedButton23, SpeedButton24, SpeedButton25 },
           search, TreeView1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmbookYb::SpeedButton1Click);
    connect(SpeedButton14, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton14Click);
    connect(SpeedButton15, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton15Click);
    connect(SpeedButton16, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton16Click);
    connect(SpeedButton17, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton17Click);
    connect(SpeedButton18, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton18Click);
    connect(SpeedButton19, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton19Click);
    connect(SpeedButton20, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton20Click);
    connect(SpeedButton23, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton23Click);
    connect(SpeedButton24, &QToolButton::clicked, this, &TfrmbookYb::SpeedButton24Click);
    // Goes to reject(), so leaving by this button also drops a pending edit.
    connect(SpeedButton25, &QToolButton::clicked, this, &TfrmbookYb::reject);
}

void TfrmbookYb::closeEvent(QCloseEvent *event)
{
    // A row being added or edited is dropped, not saved.
    m_editor->cancel();
    QDialog::closeEvent(event);
}

// Escape, the exit button and QDialog::closeEvent on a visible window all arrive here. Closing by
// the title bar therefore runs cancel() twice, so cancel() has to accept that nothing is being
// edited.
void TfrmbookYb::reject()
{
    m_editor->cancel();
    QDialog::reject();
}

bool TfrmbookYb::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves along the row; in the last column it adds the next row.
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // From a cell's editor the key comes after the delegate queued
            // the editor's hand-over and close; moving at once would close
            // the editor first, under it.
            if (DBGridEh1->isAncestorOf(QApplication::focusWidget()))
                QMetaObject::invokeMethod(this, &TfrmbookYb::moveOn, Qt::QueuedConnection);
            else
                moveOn();
            // Consumes the key, so the grid does not act on Enter as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmbookYb::moveOn()
{
    // With no current cell, Enter acts as it does in the last column and starts a new row.
    const QModelIndex at = DBGridEh1->currentIndex();
    if (at.isValid() && at.column() + 1 < DBGridEh1->model()->columnCount())
        DBGridEh1->setCurrentIndex(at.sibling(at.row(), at.column() + 1));
    else
        SpeedButton14Click();
}

// True when nothing is being edited or the pending row was stored. On false the caller must stop,
// since the row is still in edit.
bool TfrmbookYb::leaveEdit()
{
    return !m_editor->editing() || m_editor->post();
}

bool TfrmbookYb::hasRows() const
{
    return DBGridEh1->loadedRows() > 0;
}

void TfrmbookYb::FormShow()
{
    // Only the search text is cleared here; the choice of search column and the fuzzy box are not
    // touched.
    loadTree();
    SpeedButton20Click();
    Edit1->clear();
}

void TfrmbookYb::SpeedButton20Click()
{
    showAll();
}

void TfrmbookYb::SpeedButton1Click()
{
    // Blanks around the text are cut first, so an entry of spaces alone counts as empty and gets
    // the warning instead of a search.
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入查询内容！"));
        Edit1->setFocus();
        return;
    }
    open(PreCatalogue::quick(text, RadioButton2->isChecked(), CheckBox1->isChecked()));
}

void TfrmbookYb::SpeedButton14Click()
{
    // The pending row is stored before the next one starts. moveOn() comes through here too, so
    // Enter in the last column saves the row just typed, and a refused row keeps the user on it.
    if (!leaveEdit())
        return;
    // A row can only be appended to an open list, so a grid without one first loads all the rows.
    if (!DBGridEh1->isOpen() && !open(PreCatalogue::list().all()))
        return;
    const int row = DBGridEh1->queryModel()->appendRow({ { QStringLiteral("选中"), false } });
    DBGridEh1->setCurrentRow(row);
    const int isbn = 2; // the ISBN column follows 序号 and 选中
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, isbn));
    DBGridEh1->setFocus();
}

void TfrmbookYb::SpeedButton15Click()
{
    m_editor->post();
}

void TfrmbookYb::SpeedButton16Click()
{
    if (!hasRows() || DBGridEh1->currentRow() < 0)
        return;
    Messages &m = Messages::instance();
    if (!m.confirm(QStringLiteral("是否确定删除？"), QStringLiteral("提示"), Messages::Icon::Warning))
        return;
    const int row = DBGridEh1->currentRow();
    // A new row that was never stored has no ID to delete by, so dropping the edit is enough and
    // the database is left alone.
    if (DBGridEh1->queryModel()->editingRow() == row && DBGridEh1->queryModel()->editingIsNew()) {
        m_editor->cancel();
        return;
    }
    // Unsaved changes to a stored row are dropped rather than posted, as the row is about to go.
    m_editor->cancel();
    try {
        RowStore::deleteRow(database(), PreCatalogue::table(),
                            DBGridEh1->value(row, QStringLiteral("ID")).toLongLong(),
                            ItemLoans::Removal::now(database()));
    } catch (const DbError &e) {
        // After a failed delete the grid is not reopened and the row stays in the list.
        m.error(e.message());
        return;
    }
    DBGridEh1->reopen();
}

void TfrmbookYb::SpeedButton17Click()
{
    deleteMarked();
}

void TfrmbookYb::SpeedButton18Click()
{
    // Opens the menu at the button's lower left corner. popup() returns at once, and the chosen
    // action arrives later through its own slot, such as N4Click.
    PopupMenu1->popup(SpeedButton18->mapToGlobal(QPoint(0, SpeedButton18->height())));
}

void TfrmbookYb::N4Click()
{
    Messages &m = Messages::instance();
    if (!m.confirm(QStringLiteral("是否确定执行【批量修改ISBN为13位】？"), QStringLiteral("提示"),
                   Messages::Icon::Information))
        return;
    // The rewrite reads ISBNs from the database, so a row still in edit is posted first; otherwise
    // its typed ISBN would be missed.
    if (!leaveEdit())
        return;
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    try {
        // The callbacks hold wait by reference, which works because normalizeIsbns calls them only
        // while it runs.
        PreCatalogue::normalizeIsbns(
            database(), [&wait](int n) { wait->setSteps(QStringLiteral("系统正在执行操作... "), n); },
            [&wait](int i) { wait->reportStep(i); });
    } catch (const DbError &e) {
        // The progress window goes before the message is shown. Rows converted before the failing
        // one remain converted.
        wait.reset();
        m.error(e.message());
    }
}

void TfrmbookYb::SpeedButton19Click()
{
    TfrmFindTy *find = frmFindTy();
    if (!find)
        return;
    // The database and table are set before exec(), as the search window is fetched from outside
    // and not created here.
    find->setDatabase(database());
    find->TableNames = PreCatalogue::table();
    find->exec();
    showCondition(find->Accepted, find->compiled());
}

void TfrmbookYb::SpeedButton23Click()
{
    printList();
}

void TfrmbookYb::SpeedButton24Click()
{
    exportList(ExportKind::Excel);
}
