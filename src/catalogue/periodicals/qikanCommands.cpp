// The commands of the periodical list: add, edit, delete, marks, the
// pinyin batch, labels, printing, export and the contents.
#include "catalogue/periodicals/addqikanDlg.h"
#include "catalogue/periodicals/addqikanMuluDlg.h"
#include "catalogue/periodicals/qikanDlg.h"
#include "catalogue/periodicals/qikanMuluDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/ItemLoans.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/grid/DBGridEh.h"

using namespace catalogue;

namespace {

// The path is shared by SpeedButton21Click() and SpeedButton22Click(), so a layout changed in the
// designer is the one the next print uses.
const QString kLabels = QStringLiteral("report/qikanCode.frf");

} // namespace

// Hands the shared dialog this window's EditRow and database anew on each call. The dialog holds
// only a pointer to EditRow, so the window has to outlive its use. A null result means there is no
// dialog, and the callers stop before touching the list or the row.
TfrmAddqikan *TfrmqiKan::qikanDialog()
{
    TfrmAddqikan *dlg = frmAddqikan();
    if (dlg) {
        dlg->setRecord(&EditRow);
        dlg->setDatabase(database());
    }
    return dlg;
}

// Unlike addItem(), this does not run elseFind() after the dialog closes, so nothing here brings
// the former list back.
void TfrmqiKan::addFromMainWindow()
{
    TfrmAddqikan *dlg = qikanDialog();
    if (!dlg)
        return;
    // The list stands on an empty result while the dialog adds.
    openRows(pager().allRows(ListFilter::of(QStringLiteral("1 = 0")), QStringLiteral(R"("ID")")));
    EditRow.beginInsert(newQikanPresets(Clock::today()));
    dlg->setWindowTitle(QStringLiteral("添加新期刊资料"));
    dlg->exec();
}

// The new row takes its presets from today's date and has to be begun before exec(), because the
// dialog works on EditRow itself. Afterwards elseFind() gets the text kept in FilterText, so the
// search in force stays in force.
void TfrmqiKan::addItem()
{
    TfrmAddqikan *dlg = qikanDialog();
    if (!dlg)
        return;
    EditRow.beginInsert(newQikanPresets(Clock::today()));
    DataSource1DataChange();
    dlg->setWindowTitle(QStringLiteral("添加新期刊资料"));
    dlg->exec();
    elseFind(FilterText);
}

void TfrmqiKan::editItem()
{
    TfrmAddqikan *dlg = qikanDialog();
    if (!dlg)
        return;
    if (!hasCurrentRow()) {
        // Editing an empty list starts a blank row.
        EditRow.beginInsert({});
    } else {
        // beginEdit() can fail on the database. The message is then shown and the dialog stays
        // closed, since EditRow holds no row to work on.
        try {
            EditRow.beginEdit(database(), currentId());
        } catch (const DbError &e) {
            Messages::instance().error(e.message());
            return;
        }
    }
    DataSource1DataChange();
    dlg->setWindowTitle(QStringLiteral("修改期刊资料"));
    dlg->exec();
    // The page keeps its rows; the shown row takes the stored values.
    if (hasCurrentRow() && EditRow.id() == currentId()) {
        // The row number is read before reopen() and put back after it, so the selection stays on
        // the edited periodical. This is skipped when EditRow ends on another id than the current
        // one.
        const int row = DBGridEh1->currentRow();
        DBGridEh1->reopen();
        DBGridEh1->setCurrentRow(row);
    }
    DataSource1DataChange();
}

void TfrmqiKan::deleteItem()
{
    if (!hasCurrentRow())
        return;
    Messages &msg = Messages::instance();
    // The && asks this question only for a periodical that counts as lent. A refusal leaves at
    // once; a yes still leads to the question with the title, so a lent periodical takes two
    // confirmations.
    if (qikanIsLent(LoginState::instance().oneToOne(database()),
                    DBGridEh1->currentValue(QStringLiteral("在馆状态")),
                    DBGridEh1->currentValue(QStringLiteral("馆内剩余")),
                    DBGridEh1->currentValue(QStringLiteral("馆藏总量")))
        && !msg.confirm(QStringLiteral("此期刊已经被借出！是否继续删除？"), QStringLiteral("提示"),
                        Messages::Icon::Warning))
        return;
    const QString title = DBGridEh1->currentValue(QStringLiteral("期刊名称")).toString();
    if (msg.confirm(QStringLiteral("是否确定删除期刊：《%1》？").arg(title), QStringLiteral("确认"),
                    Messages::Icon::Question)) {
        try {
            deleteQikans(database(), { currentId() }, ItemLoans::Removal::now(database()));
        } catch (const DbError &e) {
            msg.error(e.message());
        }
    }
    // Reached after a delete, a failed delete and a no to the title question alike.
    elseFind(FilterText);
}

void TfrmqiKan::deleteMarked()
{
    if (!hasRows())
        return;
    // The || chain puts the second question only after a yes to the first, and one refusal is
    // enough to stop.
    Messages &msg = Messages::instance();
    if (!msg.confirm(QStringLiteral("是否确定批量删除所选中的记录？"), QStringLiteral("提示"),
                     Messages::Icon::Warning)
        || !msg.confirm(QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！"),
                        QStringLiteral("提示"), Messages::Icon::Information))
        return;
    try {
        // markedQikanIds() is given the database alone, neither the grid nor the filter, so the
        // ids are not read from the page on show.
        deleteQikans(database(), markedQikanIds(database()), ItemLoans::Removal::now(database()));
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    SpeedButton20Click();
}

void TfrmqiKan::fillInitials()
{
    const QSqlDatabase db = database();
    // The lambda takes its own copy of the database handle; copies of a QSqlDatabase refer to the
    // same connection. The total and progress callbacks come from runBatch() and go straight on to
    // fillQikanInitials().
    runBatch(QStringLiteral("是否确定执行【批量获取期刊名称拼音简码】？"),
             [db](const std::function<void(int)> &total, const std::function<void(int)> &progress) {
                 return fillQikanInitials(db, total, progress);
             });
}

void TfrmqiKan::SpeedButton21Click()
{
    printLabelTemplate(kLabels);
}

void TfrmqiKan::SpeedButton22Click()
{
    designLabelTemplate(kLabels);
}

void TfrmqiKan::SpeedButton26Click()
{
    if (TfrmqikanMulu *w = frmqikanMulu()) {
        w->setDatabase(database());
        // An empty filter adds no WHERE, so the window opens on the contents of all issues.
        // setDatabase() has to come first, because loadRows() queries at once.
        w->loadRows({}, contentsOrder());
        w->exec();
    }
}

void TfrmqiKan::N3Click()
{
    if (!hasCurrentRow())
        return;
    if (TfrmqikanMulu *w = frmqikanMulu()) {
        w->setDatabase(database());
        // Title and issue number together pick the issue, so only its articles are listed, in the
        // order of their ids.
        w->loadRows(contentsOfIssue(DBGridEh1->currentValue(QStringLiteral("期刊名称")),
                                    DBGridEh1->currentValue(QStringLiteral("期刊刊次"))),
                    QStringLiteral(R"("ID")"));
        w->exec();
    }
}

void TfrmqiKan::N2Click()
{
    if (!hasCurrentRow())
        return;
    if (TfrmqikanMulu *w = frmqikanMulu()) {
        w->setDatabase(database());
        // There is no exec() here: addAlone() runs the contents dialog itself.
        w->addAlone(DBGridEh1->currentValue(QStringLiteral("期刊名称")).toString(),
                    DBGridEh1->currentValue(QStringLiteral("期刊刊次")).toString());
    }
}

