/*
 * Sets up the shared item list window for periodicals. qikanProfile() gathers the captions,
 * columns, search fields and list functions, and the base window is built from it before the
 * constructor body runs. The constructor then connects the label and contents buttons and adds two
 * contents commands to the popup menu. Two overrides feed the labels with the totals of a filter
 * and show the current row's picture. The window is obtained through the registry.
 */
#include "catalogue/periodicals/qikanDlg.h"

#include "catalogue/books/BookList.h"
#include "core/Db.h"
#include "core/Home.h"
#include "core/ItemKinds.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>

using namespace catalogue;

namespace {

using Footer = GridColumn::Footer;

GridColumn col(const char *field, int width)
{
    return GridColumn::of(QString::fromUtf8(field), QString(), width);
}

// The first footer cell is labelled as the page's total, so the sums under price, copies,
// remaining and times lent belong to the page; computeTotals() works on the whole filter instead.
GridColumns qikanColumns()
{
    GridColumns cols {
        GridColumn::rowNumber(),
        col("选中", 40),
        col("在馆状态", 60),
        col("期刊编号", 120).withFooter(Footer::Text, QStringLiteral("本页合计")),
        col("期刊名称", 200).withFooter(Footer::Count),
        col("标准ISSN", 100),
        col("主编信息", 100),
        col("期刊价格", 100).withFormat(QStringLiteral("￥,0.00")).withFooter(Footer::Sum),
        col("中图分类", 80),
        col("分类名称", 80),
        col("馆藏总量", 80).withFooter(Footer::Sum),
        col("馆内剩余", 80).withFooter(Footer::Sum),
        col("期刊刊次", 100),
    };
    for (const char *c : { "出版社名", "出版地点", "所属语种", "配送物品", "存放位置", "期刊开本", "期刊刊期",
                           "总刊次数", "期刊页数" })
        cols.append(col(c, 80));
    cols += { col("借出次数", 70).withFooter(Footer::Sum), col("入库时间", 80), col("备注信息", 120) };
    return cols;
}

// One builder serves both loan grids. Open loans get 15 columns with the due date; returned loans
// show the return date in the same place and gain the overdue days and the fine, 17 in all.
// Number, title and class of the periodical start hidden.
GridColumns loanColumns(bool returned)
{
    GridColumns cols { col("读者编号", 80).withFooter(Footer::Text, QStringLiteral("合计")),
                       col("读者姓名", 80),
                       col("读者类型", 80),
                       col("期刊编号", 80).hidden().withFooter(Footer::Count),
                       col("期刊名称", 120).hidden(),
                       col("中图分类", 80).hidden(),
                       col("借阅日期", 90),
                       col(returned ? "归还日期" : "应还日期", 90),
                       col("期刊价格", 80).withFooter(Footer::Sum) };
    for (const char *c : { "主编信息", "分类名称", "出版社名", "期刊刊次", "期刊页数" })
        cols.append(col(c, 80));
    if (returned)
        cols += { col("超期天数", 60), col("罚款金额", 70).withFooter(Footer::Sum) };
    cols.append(col("操作员", 70));
    return cols;
}

ItemListWindow::Profile qikanProfile()
{
    ItemListWindow::Profile p;
    p.objectName = "frmqiKan";
    p.caption = QStringLiteral("期刊资料管理");
    p.kind = &ItemKinds::periodicals();
    p.layoutName = QStringLiteral("qk");
    p.reportTitle = QStringLiteral("期刊资料报表");
    p.columns = qikanColumns();
    // The function itself is stored, not its result, because the columns depend on whether the
    // loans are open or returned.
    p.loanColumns = loanColumns;
    p.openLoans = qikanLoansOf;
    p.returnedLoans = qikanReturnsOf;
    p.searchCaptions
        = { QStringLiteral("按期刊编号"), QStringLiteral("按期刊拼音"), QStringLiteral("按期刊名称") };
    // The position in searchColumns has to match the caption at the same position: 0 is the
    // number, 1 the pinyin, 2 the title.
    for (int radio = 0; radio < 3; ++radio)
        p.searchColumns.append(qikanSearchColumn(radio));
    p.searchAsTyped = true;
    p.searchAboveTree = false;
    p.addCaption = QStringLiteral("添加期刊");
    p.deleteCaption = QStringLiteral("删除期刊");
    p.initialsCaption = QStringLiteral("【批量获取期刊名称拼音简码】");
    p.priceCaption = QStringLiteral("期刊总价：");
    // The constructor fetches this button with tool() by the same name, so both strings have to
    // change together.
    p.tools = { { "SpeedButton26", QStringLiteral("期刊目录"), QStyle::SP_FileDialogStart } };
    p.loanFooters = true;
    p.pictureHeight = 168;
    p.markAll = markAllQikans;
    p.unmarkAll = unmarkAllQikans;
    return p;
}

} // namespace

TfrmqiKan *frmqiKan()
{
    return WindowRegistry::instance().get<TfrmqiKan>(QStringLiteral("frmqiKan"));
}

TfrmqiKan::TfrmqiKan(QWidget *parent) : ItemListWindow(qikanProfile(), parent)
{
    DBGridEh1->setOddRowTint(true);
    DBGridEh1->setLentTint(true);
    // The button is made from the profile's tools, so it has to be looked up before the connect
    // below can use it.
    SpeedButton26 = tool("SpeedButton26");
    connect(SpeedButton21, &QToolButton::clicked, this, &TfrmqiKan::SpeedButton21Click);
    connect(SpeedButton22, &QToolButton::clicked, this, &TfrmqiKan::SpeedButton22Click);
    connect(SpeedButton26, &QToolButton::clicked, this, &TfrmqiKan::SpeedButton26Click);
    layOut();

    N2 = PopupMenu4->addAction(QStringLiteral("添加目录"));
    N2->setObjectName(QStringLiteral("N2"));
    connect(N2, &QAction::triggered, this, &TfrmqiKan::N2Click);
    N3 = PopupMenu4->addAction(QStringLiteral("目录管理"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(N3, &QAction::triggered, this, &TfrmqiKan::N3Click);
}

// One qikanTotals() call fills all five labels, so they describe the same set of rows. The row
// count is also the return value.
qint64 TfrmqiKan::computeTotals(const ListFilter &filter)
{
    const QikanTotals t = qikanTotals(database(), filter, LoginState::instance().oneToOne(database()));
    Label4->setText(QString::number(t.rows));
    Label17->setText(Db::textOf(t.copies));
    Label9->setText(Db::textOf(t.lent));
    Label12->setText(Db::textOf(t.remaining));
    Label7->setText(priceTotalText(t.price));
    return t.rows;
}

void TfrmqiKan::showCurrentPicture()
{
    // The stored name goes through Home::safeBaseName() before it is joined to the picture folder;
    // a name it leaves as "12.jpg" is read from bookpic/12.jpg.
    const QString picture = Home::safeBaseName(Db::textOf(DBGridEh1->currentValue(QStringLiteral("图片"))));
    QPixmap pixmap;
    if (!picture.isEmpty())
        pixmap.load(Home::path(QStringLiteral("bookpic/") + picture));
    // Called with a null pixmap too, when the name is empty or the file does not load, so the
    // picture of the row before is not simply left standing.
    showPicture(pixmap);
}
