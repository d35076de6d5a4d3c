// The commands of the periodical list: add, edit, delete, marks, the
// pinyin batch, labels, printing, export and the contents.
#include "catalogue/items/CatalogueDb.h"
#include "catalogue/periodicals/addqikanDlg.h"
#include "catalogue/periodicals/addqikanMuluDlg.h"
#include "catalogue/periodicals/qikanDlg.h"
#include "catalogue/periodicals/qikanMuluDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridLayout.h"
#include "core/grid/GridReport.h"
#include "core/grid/TfrmDaoChu.h"
#include "core/report/ReportEngine.h"

using namespace catalogue;

namespace {

const QString kLabels = QStringLiteral("report/qikanCode.frf");

ReportData shownRows(DBGridEh *grid)
{
    GridQueryModel *m = grid->queryModel();
    m->fetchAll();
    QList<QVariantList> rows;
    for (int r = 0; r < m->loadedRows(); ++r) {
        QVariantList row;
        for (int f = 0; f < m->fieldNames().size(); ++f)
            row.append(m->value(r, f));
        rows.append(row);
    }
    return ReportData(m->fieldNames(), rows);
}

} // namespace

TfrmAddqikan *TfrmqiKan::qikanDialog()
{
    TfrmAddqikan *dlg = frmAddqikan();
    if (dlg) {
        dlg->setRecord(&EditRow);
        dlg->setDatabase(database());
    }
    return dlg;
}

void TfrmqiKan::SpeedButton13Click()
{
    SaveGridLayout(DBGridEh1, QStringLiteral("qk"));
}

void TfrmqiKan::addFromMainWindow()
{
    TfrmAddqikan *dlg = qikanDialog();
    if (!dlg)
        return;
    // The list stands on an empty result while the dialog adds.
    openRows(pager().allRows(ListFilter::of(QStringLiteral("1 = 0")), Dialect::quote(QStringLiteral("ID"))));
    EditRow.beginInsert(newQikanPresets(Clock::today()));
    dlg->setWindowTitle(QStringLiteral("添加新期刊资料"));
    dlg->exec();
}

void TfrmqiKan::SpeedButton14Click()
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

void TfrmqiKan::SpeedButton15Click()
{
    TfrmAddqikan *dlg = qikanDialog();
    if (!dlg)
        return;
    if (!hasRows()) {
        // Editing an empty list starts a blank row.
        EditRow.beginInsert({});
    } else {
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
    if (hasRows() && EditRow.id() == currentId()) {
        const int row = DBGridEh1->currentRow();
        DBGridEh1->reopen();
        DBGridEh1->setCurrentRow(row);
    }
    DataSource1DataChange();
}

void TfrmqiKan::SpeedButton16Click()
{
    if (!hasRows())
        return;
    Messages &msg = Messages::instance();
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
            deleteQikans(database(), { currentId() });
        } catch (const DbError &e) {
            msg.error(e.message());
        }
    }
    elseFind(FilterText);
}

void TfrmqiKan::SpeedButton17Click()
{
    if (DBGridEh1->loadedRows() == 0)
        return;
    Messages &msg = Messages::instance();
    if (!msg.confirm(QStringLiteral("是否确定批量删除所选中的记录？"), QStringLiteral("提示"),
                     Messages::Icon::Warning)
        || !msg.confirm(QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！"),
                        QStringLiteral("提示"), Messages::Icon::Information))
        return;
    try {
        deleteQikans(database(), markedQikanIds(database()));
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    SpeedButton20Click();
}

void TfrmqiKan::N8Click()
{
    openRows(pager().allRows(
        ListFilter::of(Dialect::quote(QStringLiteral("选中")) + QStringLiteral(" = ?"), { true }),
        Dialect::quote(QStringLiteral("期刊编号")) + QStringLiteral(", ")
            + Dialect::quote(QStringLiteral("ID"))));
}

void TfrmqiKan::N10Click()
{
    try {
        markAllQikans(database());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    SpeedButton20Click();
}

void TfrmqiKan::N12Click()
{
    try {
        unmarkAllQikans(database());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    SpeedButton20Click();
}

void TfrmqiKan::N14Click()
{
    Messages &msg = Messages::instance();
    if (!msg.confirm(QStringLiteral("是否确定执行【批量获取期刊名称拼音简码】？"), QStringLiteral("提示"),
                     Messages::Icon::Information))
        return;
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    wait->show();
    try {
        fillQikanInitials(
            database(), [&wait](int total) { wait->setSteps(QStringLiteral("系统正在执行操作... "), total); },
            [&wait](int done) { wait->reportStep(done); });
    } catch (const DbError &e) {
        wait.reset();
        msg.error(e.message());
    }
}

void TfrmqiKan::SpeedButton21Click()
{
    ReportEngine::preview(kLabels, shownRows(DBGridEh1));
}

void TfrmqiKan::SpeedButton22Click()
{
    if (const auto fields = designFields(DBGridEh1->queryModel()->fieldNames(), database(), qikanTable()))
        ReportEngine::design(kLabels, *fields);
}

void TfrmqiKan::SpeedButton23Click()
{
    PrintGridReport(DBGridEh1, QStringLiteral("期刊资料报表"));
}

void TfrmqiKan::exportRows(int kind)
{
    static const ExportKind kinds[]
        = { ExportKind::Excel, ExportKind::Word, ExportKind::Text, ExportKind::Web };
    if (kind >= 0 && kind < 4)
        ExportGridToFile(DBGridEh1, kinds[kind]);
}

void TfrmqiKan::SpeedButton26Click()
{
    if (TfrmqikanMulu *w = frmqikanMulu()) {
        w->setDatabase(database());
        w->loadRows({}, contentsOrder());
        w->exec();
    }
}

void TfrmqiKan::N3Click()
{
    if (!hasRows())
        return;
    if (TfrmqikanMulu *w = frmqikanMulu()) {
        w->setDatabase(database());
        w->loadRows(contentsOfIssue(DBGridEh1->currentValue(QStringLiteral("期刊名称")),
                                    DBGridEh1->currentValue(QStringLiteral("期刊刊次"))),
                    Dialect::quote(QStringLiteral("ID")));
        w->exec();
    }
}

void TfrmqiKan::N2Click()
{
    if (!hasRows())
        return;
    if (TfrmqikanMulu *w = frmqikanMulu()) {
        w->setDatabase(database());
        w->addAlone(DBGridEh1->currentValue(QStringLiteral("期刊名称")).toString(),
                    DBGridEh1->currentValue(QStringLiteral("期刊刊次")).toString());
    }
}

void TfrmqiKan::SpeedButton25Click()
{
    close();
}
