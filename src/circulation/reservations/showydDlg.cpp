/*
 * Shows two lists in one window, the reservations above and the return requests below, each with
 * its own buttons to delete, export and print. Showing the window first clears out reservations
 * that have ended and then loads both grids. Deletions go through Reservations, wrapped in run,
 * which turns a database error into a message and a false result. Afterwards only the grid
 * concerned is loaded again.
 */
#include "circulation/reservations/showydDlg.h"

#include "circulation/reservations/Reservations.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using circulation::Reservations;

namespace {

GridColumn col(const char *field, const char *title = "", int width = 80)
{
    return GridColumn::of(QString::fromUtf8(field), QString::fromUtf8(title), width);
}

GridColumns reservationColumns()
{
    using F = GridColumn::Footer;
    // 当前本数 is shown under the title 书籍编号, so the field and its title differ on purpose of display
    // only. The hidden 序号 must stay among the columns: it is the key by which the current
    // reservation is deleted.
    return { col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
             col("读者姓名"),
             col("联系电话", "", 100),
             col("当前本数", "书籍编号"),
             col("书籍名称", "", 200).withFooter(F::Count),
             col("中图分类"),
             col("预定日期", "", 90),
             col("终止日期", "", 90),
             col("序号").hidden() };
}

GridColumns requestColumns()
{
    using F = GridColumn::Footer;
    // Here 书籍编号 is a field of its own, unlike in the list above. The hidden 序号 again serves as the
    // key for deletion.
    return { col("读者编号").withFooter(F::Text, QStringLiteral("合计")),
             col("读者姓名"),
             col("联系电话", "", 100),
             col("书籍编号"),
             col("书籍名称", "", 200).withFooter(F::Count),
             col("中图分类"),
             col("申请日期", "", 90),
             col("序号").hidden() };
}

// Both grids get the same set-up, and the footer must be switched on for the counts in the columns
// to show.
DBGridEh *grid(QWidget *parent, const char *name, const GridColumns &columns)
{
    auto *g = new DBGridEh(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDesignedColumns(columns);
    g->setShowFooter(true);
    return g;
}

bool stockConfirm(const QString &question)
{
    return Messages::instance().confirm(question, QStringLiteral("确认"), Messages::Icon::Question);
}

} // namespace

TfrmShowYd::TfrmShowYd(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmShowYd"));
    setWindowTitle(QStringLiteral("查看读者预定"));
    resize(860, 600);
    Button1 = FormHelpers::button(this, "Button1", QStringLiteral("删除全部预定(&D)"));
    Button4 = FormHelpers::button(this, "Button4", QStringLiteral("删除当前预定(&C)"));
    Button2 = FormHelpers::button(this, "Button2", QStringLiteral("导出EXCEL"));
    Button3 = FormHelpers::button(this, "Button3", QStringLiteral("打印报表"));
    BitBtn1 = FormHelpers::button(this, "BitBtn1", QStringLiteral("关闭ESC"));
    Button5 = FormHelpers::button(this, "Button5", QStringLiteral("删除当前申请"));
    Button6 = FormHelpers::button(this, "Button6", QStringLiteral("删除全部申请"));
    Button7 = FormHelpers::button(this, "Button7", QStringLiteral("导出EXCEL"));
    Button8 = FormHelpers::button(this, "Button8", QStringLiteral("打印报表"));
    // Push buttons in a dialog are auto-default in Qt, so Return could otherwise press one of
    // them, and the first one deletes every reservation.
    for (QPushButton *b : { Button1, Button4, Button2, Button3, BitBtn1, Button5, Button6, Button7, Button8 })
        b->setAutoDefault(false);
    DBGridEh1 = grid(this, "DBGridEh1", reservationColumns());
    DBGridEh2 = grid(this, "DBGridEh2", requestColumns());

    auto *upper = new QGroupBox(QStringLiteral("读者预定记录"), this);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->addWidget(DBGridEh1);
    upperLayout->addLayout(FormHelpers::buttonRow({ Button1, Button4, Button2, Button3 }, { BitBtn1 }));
    auto *lower = new QGroupBox(QStringLiteral("申请归还记录"), this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->addWidget(DBGridEh2);
    lowerLayout->addLayout(FormHelpers::buttonRow({ Button5, Button6, Button7, Button8 }, {}));
    auto *top = new QVBoxLayout(this);
    top->addWidget(upper);
    top->addWidget(lower);

    connect(Button1, &QPushButton::clicked, this, &TfrmShowYd::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmShowYd::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmShowYd::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmShowYd::Button3Click);
    // Goes straight to reject, which is also what the Esc key does in a QDialog.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button5, &QPushButton::clicked, this, &TfrmShowYd::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmShowYd::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmShowYd::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TfrmShowYd::Button8Click);
}

QSqlDatabase TfrmShowYd::db() const
{
    return Tdm::orMain(m_db);
}

bool TfrmShowYd::run(const std::function<void()> &work)
{
    // Only DbError is caught here; another exception passes on to the caller. The result tells a
    // caller whether it may go on to report success.
    try {
        work();
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return false;
    }
    return true;
}

void TfrmShowYd::openReservations()
{
    if (!DBGridEh1->open(db(), Reservations::reservationsQuery()))
        Messages::instance().error(DBGridEh1->lastError());
}

void TfrmShowYd::openRequests()
{
    if (!DBGridEh2->open(db(), Reservations::requestsQuery()))
        Messages::instance().error(DBGridEh2->lastError());
}

void TfrmShowYd::FormShow()
{
    // A failed purge still lists what is there.
    run([&] { Reservations::purge(db(), Clock::today()); });
    // Loaded after the purge, so that reservations it has just removed are not listed.
    openReservations();
    openRequests();
}

void TfrmShowYd::Button1Click()
{
    if (!stockConfirm(QStringLiteral("是否确定删除全部预定？")))
        return;
    // The result is not needed, as the list is loaded again in either case and shows what the
    // table really holds after a failure too.
    run([&] { Reservations::removeAll(db()); });
    openReservations();
}

void TfrmShowYd::Button4Click()
{
    // Both tests are needed: rows can be loaded without one being current, and without a current
    // row there is no key to delete by.
    if (DBGridEh1->loadedRows() == 0 || DBGridEh1->currentRow() < 0)
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否删除当前预定记录？"), QStringLiteral("提示"),
                                      Messages::Icon::Warning))
        return;
    // The key is taken from the hidden column of the current row, only after the user has agreed.
    const qint64 serial = DBGridEh1->currentValue(QStringLiteral("序号")).toLongLong();
    // Only a database error stops here. When the reservation was already gone, remove returns
    // false without throwing, so the list is still refreshed and the message still appears.
    if (!run([&] { Reservations::remove(db(), serial); }))
        return;
    // The refresh comes before the message, so the row has left the list while the message is
    // open.
    openReservations();
    Messages::instance().info(QStringLiteral("删除成功！"));
}

void TfrmShowYd::Button5Click()
{
    // The same guard as for reservations, on the lower grid.
    if (DBGridEh2->loadedRows() == 0 || DBGridEh2->currentRow() < 0)
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否删除当前申请归还记录？"), QStringLiteral("提示"),
                                      Messages::Icon::Warning))
        return;
    const qint64 serial = DBGridEh2->currentValue(QStringLiteral("序号")).toLongLong();
    // As with reservations, a request that is already gone raises no error and ends in the same
    // refresh and message.
    if (!run([&] { Reservations::removeRequest(db(), serial); }))
        return;
    // A request changes no book or reservation, so the upper grid needs no reload.
    openRequests();
    Messages::instance().info(QStringLiteral("删除成功！"));
}

void TfrmShowYd::Button6Click()
{
    if (!stockConfirm(QStringLiteral("是否确定删除全部申请记录？")))
        return;
    // On an error run has already shown the message; the reload then brings back the requests that
    // are still stored.
    run([&] { Reservations::removeAllRequests(db()); });
    openRequests();
}

void TfrmShowYd::Button2Click()
{
    // Takes the upper grid as last loaded; no new query is run for the export.
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

void TfrmShowYd::Button7Click()
{
    ExportGridToFile(DBGridEh2, ExportKind::Excel);
}

void TfrmShowYd::Button3Click()
{
    PrintGridReport(DBGridEh1, QStringLiteral("预定记录"));
}

void TfrmShowYd::Button8Click()
{
    // The report is built from the lower grid, so it has the requests of the last load under the
    // grid's own column titles.
    PrintGridReport(DBGridEh2, QStringLiteral("申请归还记录"));
}
