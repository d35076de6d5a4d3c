/*
 * Shows the publishers in a grid below two filter edits and lets the user add, change, delete or
 * pick one. Typing in either edit runs a new query through openRows. Adding and changing go
 * through the entry dialog, after which the grid is reopened and the stored ISBN is looked up
 * again. As a picker the window hands its result back through Picked and current(), which the
 * caller reads after the window has closed. FormShow puts a window that is shown again back to its
 * starting state.
 */
#include "catalogue/publishers/chubansheDlg.h"

#include "catalogue/publishers/addcbsDlg.h"
#include "core/CommandGate.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace catalogue;

Tfrmchubanshe::Tfrmchubanshe(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmchubanshe"));
    setWindowTitle(QStringLiteral("出版社设置"));

    auto *search = new QGroupBox(QStringLiteral("查询"), this);
    Edit1 = new QLineEdit(search);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(search);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto *searchRow = new QHBoxLayout(search);
    auto *f1 = new QFormLayout;
    f1->addRow(QStringLiteral("ISBN："), Edit1);
    auto *f2 = new QFormLayout;
    f2->addRow(QStringLiteral("出版社名称："), Edit2);
    searchRow->addLayout(f1);
    searchRow->addLayout(f2);
    connect(Edit1, &QLineEdit::textChanged, this, &Tfrmchubanshe::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &Tfrmchubanshe::Edit2Change);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(
        { GridColumn::of(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 100),
          GridColumn::of(QStringLiteral("出版社名称"), QStringLiteral("出版社名称"), 220),
          GridColumn::of(QStringLiteral("出版地"), QStringLiteral("出版地"), 120) });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &Tfrmchubanshe::DBGridEh1DblClick);

    Button2 = FormHelpers::button(this, "Button2", QStringLiteral("增加出版社(&A)"));
    Button4 = FormHelpers::button(this, "Button4", QStringLiteral("修改出版社(&E)"));
    Button5 = FormHelpers::button(this, "Button5", QStringLiteral("删除出版社(&D)"));
    Button1 = FormHelpers::button(this, "Button1", QStringLiteral("选中出版社(&S)"));
    Button6 = FormHelpers::button(this, "Button6", QStringLiteral("退出操作  (&Q)"));
    connect(Button1, &QPushButton::clicked, this, &Tfrmchubanshe::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmchubanshe::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &Tfrmchubanshe::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tfrmchubanshe::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &Tfrmchubanshe::Button6Click);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { Button2, Button4, Button5, Button1, Button6 })
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(600, 480);
}

// The connection is resolved on each call and not kept, so a handle given to setDatabase counts
// from the next query on.
QSqlDatabase Tfrmchubanshe::db() const
{
    return Tdm::orMain(m_db);
}

Publisher Tfrmchubanshe::current() const
{
    return { DBGridEh1->currentValue(QStringLiteral("ISBN")).toString(),
             DBGridEh1->currentValue(QStringLiteral("出版社名称")).toString(),
             DBGridEh1->currentValue(QStringLiteral("出版地")).toString() };
}

// Each call replaces the grid's query with one built from a single filter. The two edits therefore
// do not combine: the one typed in last decides the list, whatever text the other still shows.
void Tfrmchubanshe::openRows(PublisherFilter by, const QString &text)
{
    const PickerQuery q = publisherRows(by, text, db());
    if (!DBGridEh1->open(db(), q.sql, q.binds))
        Messages::instance().error(DBGridEh1->lastError());
}

bool Tfrmchubanshe::mayEdit()
{
    return CommandGate::mayRun(QStringLiteral("N5"));
}

void Tfrmchubanshe::FormShow()
{
    // Only the pick and exit buttons write Picked. Closing by Esc or the title bar leaves it
    // alone, so without this reset an earlier pick would still count.
    Picked = false;
    // The pick and exit buttons are left out, so a user without the edit right can still choose a
    // publisher.
    for (QPushButton *b : { Button2, Button4, Button5 })
        b->setEnabled(mayEdit());
    // Clearing an edit that holds text emits textChanged, and each change would run its own query.
    // With both edits blocked the list is opened once, by the openRows call below.
    const QSignalBlocker b1(Edit1);
    const QSignalBlocker b2(Edit2);
    Edit1->clear();
    Edit2->clear();
    openRows(PublisherFilter::Isbn, QString());
    Edit1->setFocus();
}

void Tfrmchubanshe::Edit1Change()
{
    openRows(PublisherFilter::Isbn, Edit1->text());
}

void Tfrmchubanshe::Edit2Change()
{
    openRows(PublisherFilter::Name, Edit2->text());
}

// The dialog registered as frmAddCbs comes first. Without one, this window creates its own on
// first use and keeps it as a child for later calls.
TfrmAddCbs *Tfrmchubanshe::entryDialog()
{
    if (auto *shared = WindowRegistry::instance().get<TfrmAddCbs>(QStringLiteral("frmAddCbs")))
        return shared;
    if (!m_ownEntry)
        m_ownEntry = new TfrmAddCbs(this);
    return m_ownEntry;
}

// Makes the row with this ISBN current. If no row has it, the current row is left as it is.
void Tfrmchubanshe::selectIsbn(const QString &isbn)
{
    // The loop below ends at loadedRows(), so rows not fetched yet would be missed.
    DBGridEh1->queryModel()->fetchAll();
    for (int row = 0; row < DBGridEh1->loadedRows(); ++row) {
        if (DBGridEh1->value(row, QStringLiteral("ISBN")).toString() == isbn) {
            DBGridEh1->setCurrentRow(row);
            return;
        }
    }
}

void Tfrmchubanshe::Button2Click()
{
    // The enabled state dates from the last FormShow, and this slot is public, so the right is
    // checked again before anything is changed.
    if (!mayEdit())
        return;
    TfrmAddCbs *dlg = entryDialog();
    // The entry dialog may be a shared one, so it is given a database only when one was set on
    // this window.
    if (m_db.isValid())
        dlg->setDatabase(m_db);
    dlg->startAdd();
    dlg->exec();
    // Saved decides here, not the result of exec().
    if (dlg->Saved) {
        DBGridEh1->reopen();
        selectIsbn(dlg->Stored.isbn);
    }
}

void Tfrmchubanshe::Button4Click()
{
    if (!mayEdit())
        return;
    if (DBGridEh1->currentRow() < 0)
        return;
    TfrmAddCbs *dlg = entryDialog();
    if (m_db.isValid())
        dlg->setDatabase(m_db);
    dlg->startEdit(current());
    dlg->exec();
    if (dlg->Saved) {
        DBGridEh1->reopen();
        // Searches for the ISBN as stored, not the one read before editing, so the row is found
        // even when the ISBN itself was changed.
        selectIsbn(dlg->Stored.isbn);
    }
}

void Tfrmchubanshe::Button5Click()
{
    if (!mayEdit())
        return;
    if (DBGridEh1->currentRow() < 0)
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否确定删除当前出版社？"), QStringLiteral("确认"),
                                      Messages::Icon::Question))
        return;
    // Noted before reopening, because the deleted row can no longer be searched for.
    const int row = DBGridEh1->currentRow();
    try {
        deletePublisher(db(), current().isbn);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        // After a failed delete the list is not reopened and the current row stays.
        return;
    }
    DBGridEh1->reopen();
    // Selects the row that moved up, or the new last row. Deleting row 4 of rows 0 to 4 leaves
    // four rows, and min(4, 3) gives 3. An emptied list gives -1.
    DBGridEh1->setCurrentRow(std::min(row, DBGridEh1->loadedRows() - 1));
}

void Tfrmchubanshe::Button1Click()
{
    Picked = true;
    close();
}

void Tfrmchubanshe::Button6Click()
{
    Picked = false;
    close();
}

void Tfrmchubanshe::DBGridEh1DblClick()
{
    // In maintenance (pick button hidden) a double click does nothing.
    if (!Button1->isHidden())
        Button1Click();
}
