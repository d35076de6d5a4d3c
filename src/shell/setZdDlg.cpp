/*
 * Shows one single-column table at a time in a grid and stores changes row by row. Row i of
 * m_model and entry i of m_rows describe the same value: the model holds the text on screen,
 * m_rows the stored text and whether the row is new. At most one row is unsaved, and m_pending
 * holds its index or -1. Text reaches the database in two steps, commitEditor moving it from the
 * open cell into the model and post from there into the table, so an action that stores must call
 * them in that order. m_loading is raised while the code itself changes the model, so that such
 * changes do not count as edits.
 */
#include "shell/setZdDlg.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Schema.h"
#include "core/Tdm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// Remembers the open cell editor, so a click elsewhere can commit it first.
class DictionaryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base signature is const, which is why m_editor is mutable.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_editor = editor;
        return editor;
    }
    // The editor while it is open (a closed one lingers hidden until deleted).
    QWidget *openEditor() const { return m_editor && m_editor->isVisible() ? m_editor.data() : nullptr; }
    // A QPointer turns null by itself once the view has deleted the editor, so openEditor never
    // reads a dangling pointer.
    mutable QPointer<QWidget> m_editor;
};

TfrmSetZd::TfrmSetZd(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(u"frmSetZd"_s);
    setWindowTitle(u"设置数据字典"_s);
    resize(640, 460);

    auto tool = [this](const char *name, const QString &caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setMinimumWidth(64);
        return b;
    };
    SpeedButton2 = tool("SpeedButton2", u"保存"_s);
    SpeedButton1 = tool("SpeedButton1", u"添加"_s);
    SpeedButton3 = tool("SpeedButton3", u"删除"_s);
    SpeedButton4 = tool("SpeedButton4", u"退出"_s);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmSetZd::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmSetZd::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmSetZd::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmSetZd::SpeedButton4Click);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(u"TreeView1"_s);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMaximumWidth(200);
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { TreeView1Click(item); });

    m_model = new QStandardItemModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setModel(m_model);
    DBGrid1->setToolTip(u"按【回车】可继续添加"_s);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_delegate = new DictionaryDelegate(DBGrid1);
    DBGrid1->setItemDelegate(m_delegate);
    // The filter sees keys sent to the grid itself; those typed in an open cell go to its editor
    // and come back through closeEditor below.
    DBGrid1->installEventFilter(this);
    // Enter in a cell stores it and starts the next value at once.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // The delegate sends this hint for Enter. commitEditor closes with NoHint and so
                // does not start another row. The call is queued to let the view finish closing
                // the old editor before a new one is opened.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QMetaObject::invokeMethod(this, &TfrmSetZd::SpeedButton1Click, Qt::QueuedConnection);
            });
    // An edit by the user marks its row as unsaved; this is the only place where a change to an
    // existing row sets m_pending.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_loading)
            m_pending = item->row();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // Leaving a row stores it, as a grid on a dataset does.
                if (m_pending >= 0 && current.row() != m_pending && !post()) {
                    Messages::instance().warning(u"项目名称不能为空！"_s);
                }
            });

    auto *buttons = new QHBoxLayout;
    for (QToolButton *b : { SpeedButton2, SpeedButton1, SpeedButton3, SpeedButton4 })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(TreeView1);
    body->addWidget(DBGrid1, 1);
    auto *top = new QVBoxLayout(this);
    top->addLayout(buttons);
    top->addLayout(body, 1);
}

void TfrmSetZd::FormShow()
{
    TreeView1->clear();
    auto *root = new QTreeWidgetItem(TreeView1, { u"设置数据字典"_s });
    for (const QString &name : Schema::dictionaryTables())
        new QTreeWidgetItem(root, { name });
    TreeView1->expandAll();
    // Each showing starts with no dictionary open, which leaves the grid empty and the add and
    // delete buttons without effect until one is picked.
    closeQuery();
}

// Returns to the state without a dictionary and discards an unsaved row without asking, so callers
// that want to keep it must call post first.
void TfrmSetZd::closeQuery()
{
    m_loading = true;
    m_model->clear();
    m_loading = false;
    m_rows.clear();
    m_pending = -1;
    m_table.clear();
}

// Replaces the grid's contents with the given table. A name that is not listed, or a failed query,
// leaves the grid empty and m_table blank.
void TfrmSetZd::open(const QString &table)
{
    closeQuery();
    // Only the nine dictionaries, whose table and column share the name.
    if (!Schema::dictionaryTables().contains(table))
        return;
    try {
        const QString q = Dialect::quote(table);
        const QSqlDatabase db = Tdm::instance().ADOConnection1();
        // A table name cannot be bound as a parameter, so it goes into the statement as text,
        // after the check against the list above. The single arg call fills both %1 marks, as
        // column and as table.
        QSqlQuery query = Db::exec(db, u"SELECT %1 FROM %1"_s.arg(q) + FormHelpers::insertionOrder(db));
        m_loading = true;
        m_model->setHorizontalHeaderLabels({ table });
        while (query.next()) {
            const QString value = query.value(0).toString();
            m_model->appendRow(new QStandardItem(value));
            m_rows.append({ value, false });
        }
        m_loading = false;
        // Set only once all rows are in, so m_table never names a dictionary that failed to load.
        m_table = table;
        if (m_model->rowCount() > 0)
            DBGrid1->setCurrentIndex(m_model->index(0, 0));
    } catch (const DbError &) {
        m_loading = false;
        closeQuery();
    }
}

// Finishes typing in an open cell. Without it the text exists only in the editor, m_pending may
// still be -1, and post would report success with nothing stored. The commit must come before the
// close.
void TfrmSetZd::commitEditor()
{
    if (QWidget *editor = m_delegate->openEditor()) {
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QString TfrmSetZd::oneRow(const QString &statement) const
{
    // Duplicates are allowed, so a change touches exactly one of them.
    const QString q = Dialect::quote(m_table);
    // The row address picks out one of several equal values: with "A" stored twice, changing one
    // to "B" leaves the other. The added placeholder comes last, so the old value must be the last
    // one bound.
    const QString key = Tdm::instance().dialect().isPostgres() ? u"ctid"_s : u"rowid"_s;
    return statement + u" WHERE %1 = (SELECT %1 FROM %2 WHERE %2 = ? LIMIT 1)"_s.arg(key, q);
}

// Returns true when nothing is pending. On an empty value or a database error it returns false and
// leaves the row pending, so the caller decides between a warning and cancel.
bool TfrmSetZd::post()
{
    if (m_pending < 0 || m_table.isEmpty())
        return true;
    const int row = m_pending;
    const QString value = m_model->item(row)->text().trimmed();
    if (value.isEmpty())
        return false;
    const QSqlDatabase db = Tdm::instance().ADOConnection1();
    const QString q = Dialect::quote(m_table);
    try {
        // A new row is inserted and a changed one updated by its old value. A row whose trimmed
        // text equals the stored one needs no statement and still counts as saved.
        if (m_rows.at(row).isNew)
            Db::exec(db, u"INSERT INTO %1 (%1) VALUES (?)"_s.arg(q), { value });
        else if (value != m_rows.at(row).original)
            Db::exec(db, oneRow(u"UPDATE %1 SET %1 = ?"_s.arg(q)), { value, m_rows.at(row).original });
    } catch (const DbError &) {
        return false;
    }
    // From here on the row is an existing one, so its next change becomes an UPDATE and not a
    // second INSERT.
    m_rows[row] = { value, false };
    m_loading = true;
    m_model->item(row)->setText(value);
    m_loading = false;
    m_pending = -1;
    return true;
}

void TfrmSetZd::cancel()
{
    if (m_pending < 0)
        return;
    const int row = m_pending;
    // Reset before the row is removed: removal can move the current row, and the handler for that
    // would otherwise try to post the row being dropped.
    m_pending = -1;
    m_loading = true;
    if (m_rows.at(row).isNew) {
        m_rows.removeAt(row);
        m_model->removeRow(row);
    } else {
        m_model->item(row)->setText(m_rows.at(row).original);
    }
    m_loading = false;
}

void TfrmSetZd::TreeView1Click(QTreeWidgetItem *item)
{
    commitEditor();
    // A value being typed is stored first; one that cannot be is dropped.
    if (!post())
        cancel();
    // The root item is only a heading; clicking it closes the dictionary.
    if (!item || !item->parent())
        closeQuery();
    else
        open(item->text(0));
}

void TfrmSetZd::SpeedButton1Click()
{
    if (m_table.isEmpty())
        return;
    commitEditor();
    if (m_pending >= 0) {
        // An added row left blank is dropped and replaced by a fresh one, so pressing Enter
        // repeatedly neither piles up empty rows nor warns.
        const bool untouchedNew
            = m_rows.at(m_pending).isNew && m_model->item(m_pending)->text().trimmed().isEmpty();
        if (untouchedNew) {
            cancel();
        } else if (!post()) {
            Messages::instance().warning(u"项目名称不能为空！"_s);
            return;
        }
    }
    m_loading = true;
    m_model->appendRow(new QStandardItem);
    m_loading = false;
    m_rows.append({ QString(), true });
    // Must precede setCurrentIndex: the row handler then finds the new row to be both current and
    // pending, and does not post its empty text.
    m_pending = m_model->rowCount() - 1;
    const QModelIndex index = m_model->index(m_pending, 0);
    DBGrid1->setCurrentIndex(index);
    DBGrid1->edit(index);
}

void TfrmSetZd::SpeedButton2Click()
{
    commitEditor();
    if (m_pending >= 0 && !post())
        Messages::instance().warning(u"项目名称不能为空！"_s);
}

void TfrmSetZd::SpeedButton3Click()
{
    const int row = DBGrid1->currentIndex().row();
    if (m_table.isEmpty() || row < 0 || row >= m_rows.size())
        return;
    if (!Messages::instance().confirm(u"是否确定删除当前记录？"_s, u"删除确认"_s, Messages::Icon::Warning))
        return;
    commitEditor();
    // A new row exists only in the grid. For others the stored text is used, not the text in the
    // cell, so a row with unsaved changes is still found.
    if (!m_rows.at(row).isNew) {
        try {
            const QString q = Dialect::quote(m_table);
            Db::exec(Tdm::instance().ADOConnection1(), oneRow(u"DELETE FROM %1"_s.arg(q)),
                     { m_rows.at(row).original });
        } catch (const DbError &e) {
            Messages::instance().error(e.message());
            return;
        }
    }
    // The index follows its row: with row 5 pending, deleting row 2 makes it 4. Deleting the
    // pending row itself leaves nothing to post.
    if (m_pending == row)
        m_pending = -1;
    else if (m_pending > row)
        --m_pending;
    m_loading = true;
    m_rows.removeAt(row);
    m_model->removeRow(row);
    m_loading = false;
}

void TfrmSetZd::SpeedButton4Click()
{
    close();
}

// Saves what it can without a message; a value that post refuses is given up, since the dialog is
// closing.
void TfrmSetZd::FormClose()
{
    commitEditor();
    if (!post())
        cancel();
}

void TfrmSetZd::done(int result)
{
    // Escape, the close box and "退出" all end here.
    FormClose();
    // Comes after FormClose because hiding the dialog also hides the cell editor, and openEditor
    // would then ignore the text in it.
    QDialog::done(result);
}

bool TfrmSetZd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // With an editor open, Enter is left to the delegate, whose closeEditor signal adds the
        // row; acting here too would handle one key press twice.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_delegate->openEditor()) {
            SpeedButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
