// The commands of the book list: add, edit, delete with the write-off copy,
// marks, batch repairs, labels, printing, export and the picture.
#include "catalogue/books/BookWriteOff.h"
#include "catalogue/books/addbookDlg.h"
#include "catalogue/books/bookDlg.h"
#include "catalogue/pictures/showpicDlg.h"
#include "core/Clock.h"
#include "core/CommandGate.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/TfrmDaoChu.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTimer>

using namespace catalogue;

// Runs the book list's commands on the current row, on the marked books or on the whole table.
// Adding and editing share one dialog that works directly on the list's EditRow: the dialog is
// bound to the row and database first, the row is put into insert or edit state next, the caption
// that selects the dialog's mode is set, and only then is it executed. Afterwards the list is
// queried again or just refreshed, depending on Saved and m_full. Both delete commands go through
// deleteBooksWithWriteOff, and the loan queries open windows found by their registered names.
TfrmAddBook *Tfrmbook::bookDialog()
{
    TfrmAddBook *dlg = frmAddBook();
    if (dlg) {
        dlg->setRecord(&EditRow);
        dlg->setDatabase(database());
    }
    return dlg;
}

// Same preparation as addItem, but the list itself is neither refreshed before the dialog nor
// queried after it.
void Tfrmbook::addFromMainWindow()
{
    TfrmAddBook *dlg = bookDialog();
    if (!dlg)
        return;
    EditRow.beginInsert(newBookPresets(Clock::today()));
    dlg->setWindowTitle(QStringLiteral("添加新书籍资料"));
    dlg->exec();
}

void Tfrmbook::addItem()
{
    TfrmAddBook *dlg = bookDialog();
    if (!dlg)
        return;
    EditRow.beginInsert(newBookPresets(Clock::today()));
    DataSource1DataChange();
    dlg->setWindowTitle(QStringLiteral("添加新书籍资料"));
    dlg->exec();
    // Outside the full mode the query is repeated even after a cancel; in full mode a cancelled
    // add only refreshes the display for the current row.
    if (dlg->Saved || !m_full)
        elseFind(FilterText);
    else
        DataSource1DataChange();
}

void Tfrmbook::editItem()
{
    if (!hasRows() || DBGridEh1->currentRow() < 0)
        return;
    TfrmAddBook *dlg = bookDialog();
    if (!dlg)
        return;
    // Taken before the dialog opens, because execSql reloads the list and selectId needs the id to
    // find the book again.
    const qint64 id = currentId();
    try {
        // When the row cannot be loaded, the dialog does not open, so it never shows an edit state
        // without its book.
        EditRow.beginEdit(database(), id);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    DataSource1DataChange();
    dlg->setWindowTitle(QStringLiteral("修改书籍资料"));
    dlg->exec();
    if (!m_full) {
        elseFind(FilterText);
        return;
    }
    // The full mode stays on the edited book, now with its stored values.
    if (dlg->Saved) {
        execSql();
        selectId(id);
    }
    DataSource1DataChange();
}

void Tfrmbook::deleteItem()
{
    if (!hasRows() || DBGridEh1->currentRow() < 0)
        return;
    Messages &msg = Messages::instance();
    // Read once and used twice: for the test whether the book is lent and for the flag passed to
    // the delete. A lent book therefore needs two confirmations, any other book one.
    const int oneToOne = LoginState::instance().oneToOne(database());
    if (bookIsLent(oneToOne, DBGridEh1->currentValue(QStringLiteral("在馆状态")),
                   DBGridEh1->currentValue(QStringLiteral("馆内剩余")),
                   DBGridEh1->currentValue(QStringLiteral("藏书总量")))
        && !msg.confirm(QStringLiteral("此书已经被借出！是否继续删除？"), QStringLiteral("提示"),
                        Messages::Icon::Warning))
        return;
    const QString title = DBGridEh1->currentValue(QStringLiteral("书籍名称")).toString();
    if (!msg.confirm(QStringLiteral("是否确定继续删除图书：《%1》？").arg(title), QStringLiteral("提示"),
                     Messages::Icon::Warning))
        return;
    try {
        deleteBooksWithWriteOff(database(), { currentId() }, LoginState::instance().OperatorName,
                                Clock::today(), oneToOne == 1);
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    // Repeats the query with the filter in force, so the user keeps the same selection of books
    // minus the deleted one.
    elseFind(FilterText);
}

void Tfrmbook::deleteMarked()
{
    if (!hasRows())
        return;
    Messages &msg = Messages::instance();
    int n = 0;
    try {
        n = markedBookCount(database());
    } catch (const DbError &) {
        n = 0;
    }
    if (n == 0) {
        msg.warning(QStringLiteral("未选中记录！"));
        return;
    }
    // Two questions in a row, the second with the error icon. Refusing the first skips the second,
    // and either refusal leaves the books untouched.
    if (!msg.confirm(QStringLiteral("您已经选中【%1】记录！是否确定批量删除所选中的记录？").arg(n),
                     QStringLiteral("提示"), Messages::Icon::Warning)
        || !msg.confirm(QStringLiteral("您已经选中【%1】记录！请再次确认是否批量删除所选中的记录？").arg(n),
                        QStringLiteral("提示"), Messages::Icon::Error))
        return;
    N8Click();
    QList<qint64> ids;
    try {
        ids = markedBookIds(database());
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    // Without a progress notice the deletion does not start.
    if (!wait)
        return;
    wait->setSteps(QStringLiteral("系统正在执行删除操作... "), int(ids.size()));
    wait->show();
    try {
        deleteBooksWithWriteOff(database(), ids, LoginState::instance().OperatorName, Clock::today(),
                                LoginState::instance().oneToOne(database()) == 1,
                                [&wait](int done) { wait->reportStep(done); });
    } catch (const DbError &e) {
        // The notice is taken down before the message box opens; the list is then reloaded with
        // its filter kept, whereas a successful run drops the filter.
        wait.reset();
        msg.error(e.message());
        elseFind(FilterText);
        return;
    }
    wait->setText(QStringLiteral("删除成功！ "));
    // The notice stays up for a second without holding up the list.
    m_doneNotice = std::move(wait);
    // With this as context object, Qt drops the timer when the window is destroyed first, so the
    // lambda cannot touch a dead m_doneNotice.
    QTimer::singleShot(1000, this, [this] { m_doneNotice.reset(); });
    elseFind({});
}

void Tfrmbook::fillInitials()
{
    // QSqlDatabase is a handle to a shared connection, so the copy held by the lambda works on the
    // same database and does not depend on this method's locals.
    const QSqlDatabase db = database();
    runBatch(QStringLiteral("是否确定执行【批量获取书籍名称拼音简码】？"),
             [db](const std::function<void(int)> &total, const Progress &progress) {
                 return fillTitleInitials(db, total, progress);
             });
}

void Tfrmbook::ISBN131Click()
{
    const QSqlDatabase db = database();
    runBatch(QStringLiteral("是否确定执行【批量修改ISBN为13位】？"),
             [db](const std::function<void(int)> &total, const Progress &progress) {
                 return normalizeAllIsbns(db, total, progress);
             });
}

void Tfrmbook::printLabels(int templateIndex)
{
    printLabelTemplate(labelTemplates().value(templateIndex));
}

void Tfrmbook::designLabels(int templateIndex)
{
    designLabelTemplate(labelTemplates().value(templateIndex));
}

// Reads the picture from the table by the current book's id instead of from the grid. A book
// without a picture yields an empty array, and the command ends without a message.
void Tfrmbook::N2Click()
{
    if (!hasRows() || DBGridEh1->currentRow() < 0)
        return;
    QByteArray picture;
    try {
        picture
            = Db::scalar(database(), QStringLiteral(R"(SELECT "bookimage" FROM "书籍资料" WHERE "ID" = ?)"),
                         { currentId() })
                  .toByteArray();
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    if (picture.isEmpty())
        return;
    TfrmShowPic *show = WindowRegistry::instance().get<TfrmShowPic>(QStringLiteral("frmShowPic"));
    std::unique_ptr<TfrmShowPic> own;
    if (!show) {
        // Stands in when no registered window exists. The unique_ptr deletes it at the end of this
        // method, which also removes it from its parent, so the parent does not delete it again.
        own = std::make_unique<TfrmShowPic>(this);
        show = own.get();
    }
    if (show->setPictureData(picture))
        show->exec();
}

namespace {

// Opens a loan query of the query subsystem, reached by its registered name,
// on one book number, as its own item-number search would.
void openBookQuery(const QString &window, const QString &caption, const QString &number)
{
    // The cast gives null for an unregistered window and for one that is not a QDialog; the
    // command then does nothing.
    auto *w = qobject_cast<QDialog *>(WindowRegistry::instance().window(window));
    if (!w)
        return;
    w->setWindowTitle(caption);
    if (auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit1")))
        edit->setText(number);
    // Called by name, since only the QDialog type is known here. The number must already be in
    // Edit1, and the search runs before exec, so the window opens with its result.
    QMetaObject::invokeMethod(w, "SpeedButton1Click");
    w->exec();
}

} // namespace

void Tfrmbook::N18Click()
{
    if (!CommandGate::mayRun(QStringLiteral("N41")) || !hasRows() || DBGridEh1->currentRow() < 0)
        return;
    // A book that is in the library has no open loan to show, so the user gets a notice instead of
    // an empty query.
    if (DBGridEh1->currentValue(QStringLiteral("在馆状态")).toString() == QStringLiteral("在馆")) {
        Messages::instance().warning(QStringLiteral("此书正在馆内！"));
        return;
    }
    openBookQuery(QStringLiteral("frmbooklendFind"), QStringLiteral("书籍借阅查询"),
                  DBGridEh1->currentValue(QStringLiteral("书籍编号")).toString());
}

// Has no 在馆 test, unlike N18Click: a book back on the shelf is just the one that can have returns
// to list.
void Tfrmbook::N20Click()
{
    if (!CommandGate::mayRun(QStringLiteral("N42")) || !hasRows() || DBGridEh1->currentRow() < 0)
        return;
    openBookQuery(QStringLiteral("frmbookreturnfind"), QStringLiteral("书籍归还查询"),
                  DBGridEh1->currentValue(QStringLiteral("书籍编号")).toString());
}

