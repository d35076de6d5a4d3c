/*
 * Describes the book list to the shared item list window as a profile of columns, captions, search
 * choices and function pointers, then adds what the books need on top: label menus, loan queries
 * and totals. Two members carry state between the steps. applyMode sets m_full before the window
 * shows, and the select list, the visible panels and the totals follow it; beforeFind stores
 * KindCondition, which computeTotals later hands to bookTotals. The menu commands are wired here
 * by index or by slot.
 */
#include "catalogue/books/bookDlg.h"

#include "catalogue/books/BookWriteOff.h"
#include "core/CommandGate.h"
#include "core/Db.h"
#include "core/ItemKinds.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/TfrmDaoChu.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace catalogue;

namespace {

using Footer = GridColumn::Footer;

// The field names are the database's own column names, so a renamed column must be renamed here
// too. A separate heading is passed for two of them: 当前本数 is titled 卷册号 and 中图分类 is titled 分类号.
GridColumns bookColumns()
{
    // Takes the width before the title, the reverse of GridColumn::of, so that the many columns
    // without a heading of their own stay short. The narrow literals are read as UTF-8, so the
    // source has to be compiled with that encoding.
    auto c = [](const char *field, int width, const QString &title = QString()) {
        return GridColumn::of(QString::fromUtf8(field), title, width);
    };
    return {
        GridColumn::rowNumber(),
        c("选中", 40),
        c("在馆状态", 60),
        c("书籍编号", 90).withFooter(Footer::Text, QStringLiteral("本页合计")),
        c("书籍名称", 200).withFooter(Footer::Count),
        c("当前本数", 60, QStringLiteral("卷册号")),
        c("标准ISBN", 120),
        c("作者信息", 120),
        c("中图分类", 80, QStringLiteral("分类号")),
        c("分类名称", 100),
        c("种次号", 50),
        c("索书号", 90),
        c("书籍价格", 80).withFormat(QStringLiteral("￥,0.00")).withFooter(Footer::Sum),
        c("藏书总量", 60).withFooter(Footer::Sum),
        c("馆内剩余", 60).withFooter(Footer::Sum),
        c("出版社名", 140),
        c("出版地点", 80),
        c("出版日期", 80),
        c("书籍页码", 60),
        c("密级", 50),
        c("馆藏地", 80),
        c("存放位置", 80),
        c("书籍开本", 60),
        c("所属语种", 60),
        c("配送物品", 80),
        c("书籍版次", 60),
        c("所属丛书", 100),
        c("印刷版面", 60),
        c("借出次数", 60).withFooter(Footer::Sum),
        c("入库时间", 90),
        c("备注信息", 120),
        c("内容简介", 120).hidden(),
    };
}

// One function serves both loan sheets, since the profile keeps a pointer to it and the flag picks
// the sheet. Returned loans get 11 columns (row number, five reader and date fields, four of the
// return, the operator); open loans get 9, with the due date and the renewal in place of those
// four.
GridColumns loanColumns(bool returned)
{
    GridColumns cols { GridColumn::rowNumber(),
                       GridColumn::of(QStringLiteral("读者编号")),
                       GridColumn::of(QStringLiteral("读者姓名")),
                       GridColumn::of(QStringLiteral("读者类型")),
                       GridColumn::of(QStringLiteral("单位部门"), QString(), 120),
                       GridColumn::of(QStringLiteral("借阅日期"), QString(), 90) };
    if (returned) {
        cols += { GridColumn::of(QStringLiteral("归还日期"), QString(), 90),
                  GridColumn::of(QStringLiteral("借出天数")),
                  GridColumn::of(QStringLiteral("租金金额")).withFormat(QStringLiteral("￥,0.00")),
                  GridColumn::of(QStringLiteral("罚款金额")).withFormat(QStringLiteral("￥,0.00")) };
    } else {
        cols += { GridColumn::of(QStringLiteral("应还日期"), QString(), 90),
                  GridColumn::of(QStringLiteral("已经续借")) };
    }
    cols += GridColumn::of(QStringLiteral("操作员"));
    return cols;
}

ItemListWindow::Profile bookProfile()
{
    ItemListWindow::Profile p;
    p.objectName = "frmbook";
    p.caption = QStringLiteral("书籍资料管理");
    p.kind = &ItemKinds::books();
    p.layoutName = QStringLiteral("book");
    p.reportTitle = QStringLiteral("书籍资料报表");
    p.columns = bookColumns();
    p.loanColumns = loanColumns;
    // These are handed over as functions, not results: no loan query runs while the profile is
    // built.
    p.openLoans = openLoansOf;
    p.returnedLoans = returnedLoansOf;
    p.searchCaptions = { QStringLiteral("按书籍编号"), QStringLiteral("按书名拼音"),
                         QStringLiteral("按书籍名称"), QStringLiteral("按ISBN") };
    // Search columns are appended in the order of searchCaptions, so entry i of one list belongs
    // to entry i of the other. A new caption needs the loop bound raised and a case in
    // quickSearchColumn.
    for (int radio = 0; radio < 4; ++radio)
        p.searchColumns.append(quickSearchColumn(radio));
    // Zero-based, so 3 is the fourth choice, 按ISBN.
    p.searchChecked = 3;
    p.showAllWord = QStringLiteral("全部图书");
    p.addCaption = QStringLiteral("添加新书");
    p.deleteCaption = QStringLiteral("删除书籍");
    p.initialsCaption = QStringLiteral("【批量获取书籍名称拼音简码】");
    p.priceCaption = QStringLiteral("图书总价：");
    // The constructor fetches this label again through figure("Label14"), so the two names must
    // stay equal.
    p.figures = { { QStringLiteral("书籍种类:"), "Label14" } };
    p.loanSheets = true;
    p.markAll = markAllBooks;
    p.unmarkAll = unmarkAllBooks;
    return p;
}

} // namespace

Tfrmbook *frmbook()
{
    return WindowRegistry::instance().get<Tfrmbook>(QStringLiteral("frmbook"));
}

Tfrmbook::Tfrmbook(QWidget *parent) : ItemListWindow(bookProfile(), parent)
{
    // Looked up by object name among the widgets the base has already built; a different name
    // there would leave the pointer null.
    RadioButton4 = findChild<QRadioButton *>(QStringLiteral("RadioButton4"));
    // Milliseconds: a closed branch opens when something dragged rests on it this long.
    TreeView1->setAutoExpandDelay(300);
    Label14 = figure("Label14");

    // The light mode's row count in place of the price total.
    Label6 = priceCaption();
    Label6->setObjectName(QStringLiteral("Label6"));
    Label1 = new QLabel(QStringLiteral("总行数："), Panel7);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(Panel7);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setMinimumWidth(60);
    pagingLayout()->addWidget(Label1);
    pagingLayout()->addWidget(Label2);

    // Pointing at the cover shows it enlarged.
    Image1->setAttribute(Qt::WA_Hover);
    Image1->installEventFilter(this);

    // The lambdas read PopupMenu1 and PopupMenu2 at the click, not now, which is why they may be
    // connected before buildMenus creates the menus.
    connect(SpeedButton21, &QToolButton::clicked, this, [this] { popupBelow(SpeedButton21, PopupMenu1); });
    connect(SpeedButton22, &QToolButton::clicked, this, [this] { popupBelow(SpeedButton22, PopupMenu2); });
    layOut();
    buildMenus();
}

// Defined here rather than in the header because m_doneNotice is a unique_ptr to a type the header
// only declares; destroying it needs the full TfrmDaoChu.
Tfrmbook::~Tfrmbook() = default;

void Tfrmbook::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    // PopupMenu3 and PopupMenu4 come from the base and are only extended here, while PopupMenu1
    // and PopupMenu2 are created below.
    ISBN131 = action(PopupMenu3, "ISBN131", QStringLiteral("【批量修改ISBN为标准13位】"));
    connect(ISBN131, &QAction::triggered, this, &Tfrmbook::ISBN131Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const struct
    {
        const char *print;
        QString printCaption;
        const char *design;
        QString designCaption;
    } labels[] = {
        { "N1", QStringLiteral("打印书籍条形码"), "MenuItem1", QStringLiteral("设计书籍条形码") },
        { "N6", QStringLiteral("打印书标--方案1--分类号/种次号"), "MenuItem3",
          QStringLiteral("设计书标--方案1--分类号/种次号") },
        { "N5", QStringLiteral("打印书标--方案2--分类号/种次号/书籍编号"), "MenuItem7",
          QStringLiteral("设计书标--方案2--分类号/种次号/书籍编号") },
        { "N3", QStringLiteral("打印书标--方案3--分类号/种次号/书籍名称"), "MenuItem5",
          QStringLiteral("设计书标--方案3--分类号/种次号/书籍名称") },
        { "N4", QStringLiteral("自定义书标方案"), "MenuItem6", QStringLiteral("设计自定义书标方案") },
    };
    // The order here must match labels and labelTemplates(), since the position is the template
    // index. For i = 1 that gives N6 to print, MenuItem3 to design and report/suoshuhao.frf as the
    // template.
    QAction **printActions[] = { &N1, &N6, &N5, &N3, &N4 };
    QAction **designActions[] = { &MenuItem1, &MenuItem3, &MenuItem7, &MenuItem5, &MenuItem6 };
    for (int i = 0; i < 5; ++i) {
        *printActions[i] = action(PopupMenu1, labels[i].print, labels[i].printCaption);
        *designActions[i] = action(PopupMenu2, labels[i].design, labels[i].designCaption);
        // i is captured by value, so each action keeps its own index after the loop ends.
        connect(*printActions[i], &QAction::triggered, this, [this, i] { printLabels(i); });
        connect(*designActions[i], &QAction::triggered, this, [this, i] { designLabels(i); });
    }

    N2 = action(PopupMenu4, "N2", QStringLiteral("查看图片"));
    N18 = action(PopupMenu4, "N18", QStringLiteral("查询借阅者"));
    N20 = action(PopupMenu4, "N20", QStringLiteral("查询历史借阅记录"));
    N22 = action(PopupMenu4, "N22", QStringLiteral("统计汇总"));
    connect(N2, &QAction::triggered, this, &Tfrmbook::N2Click);
    connect(N18, &QAction::triggered, this, &Tfrmbook::N18Click);
    connect(N20, &QAction::triggered, this, &Tfrmbook::N20Click);
    // Set once now and again each time the menu opens, as windows can be registered and rights can
    // change after this window is built.
    enableLoanQueries();
    connect(PopupMenu4, &QMenu::aboutToShow, this, &Tfrmbook::enableLoanQueries);
    // The totals window lives with the statistics, above this subsystem.
    connect(N22, &QAction::triggered, this,
            [] { WindowRegistry::instance().run(QStringLiteral("frmbook.N22")); });
}

// printLabels and designLabels take an index in this order, so inserting a template in the middle
// shifts the commands after it.
QStringList Tfrmbook::labelTemplates()
{
    return { QStringLiteral("report/bookCode.frf"), QStringLiteral("report/suoshuhao.frf"),
             QStringLiteral("report/fenlei_bianhao.frf"), QStringLiteral("report/fenlei_name.frf"),
             QStringLiteral("report/fenlei_zdy.frf") };
}

void Tfrmbook::applyMode()
{
    // Without a Tdm instance the window falls back to the light mode.
    m_full = Tdm::exists() && Tdm::instance().fullListMode();
    try {
        // Choosing the columns reads the database and can throw; the handler falls back to every
        // column so that the list still opens after the message.
        pager().setSelectList(bookSelectList(database(), m_full));
    } catch (const DbError &e) {
        // Without the table's columns the light list cannot be chosen.
        pager().setSelectList(QStringLiteral("*"));
        Messages::instance().error(e.message());
    }
    // The two modes swap widgets in the same place: full shows the price caption and its total,
    // light shows the row count of Label1 and Label2. Each pair must get opposite flags or both
    // would appear together.
    Panel4->setVisible(m_full);
    Label6->setVisible(m_full);
    Label7->setVisible(m_full);
    Panel5->setVisible(m_full);
    Label1->setVisible(!m_full);
    Label2->setVisible(!m_full);
    DBGridEh1->setOddRowTint(m_full);
    DBGridEh1->setLentTint(true);
}

void Tfrmbook::beforeFind()
{
    // Stored before the totals are computed, since computeTotals reads the member and not the
    // login state.
    KindCondition = LoginState::instance().kindCondition(database());
    // The command belongs to another subsystem, so the item is live only once something has
    // registered that name.
    N22->setEnabled(WindowRegistry::instance().hasCommand(QStringLiteral("frmbook.N22")));
    enableLoanQueries();
}

void Tfrmbook::enableLoanQueries()
{
    // The loan queries live in a later subsystem: on only when registered,
    // and only with the right of their menu items (书籍借阅查询, 书籍归还查询).
    N18->setEnabled(WindowRegistry::instance().hasWindow(QStringLiteral("frmbooklendFind"))
                    && CommandGate::mayRun(QStringLiteral("N41")));
    N20->setEnabled(WindowRegistry::instance().hasWindow(QStringLiteral("frmbookreturnfind"))
                    && CommandGate::mayRun(QStringLiteral("N42")));
}

qint64 Tfrmbook::computeTotals(const ListFilter &filter)
{
    // Besides the filter, the totals depend on the list mode, the one-to-one setting and the kind
    // condition, so a change in any of these needs a new call.
    const BookTotals t
        = bookTotals(database(), filter, m_full, LoginState::instance().oneToOne(database()), KindCondition);
    showTotals(t);
    // A failure in counting the kinds is reported without giving up the other figures: they are
    // already shown, and the row count is still returned.
    if (!t.kindError.isEmpty())
        Messages::instance().error(t.kindError);
    return t.rows;
}

void Tfrmbook::showTotals(const BookTotals &t)
{
    // Light mode writes the row count alone and leaves the other labels untouched; applyMode hides
    // the price labels then.
    if (!m_full) {
        Label2->setText(QString::number(t.rows));
        return;
    }
    Label4->setText(QString::number(t.rows));
    Label17->setText(Db::textOf(t.copies));
    Label9->setText(Db::textOf(t.lent));
    Label12->setText(Db::textOf(t.remaining));
    Label14->setText(Db::textOf(t.kinds));
    Label7->setText(priceTotalText(t.price));
}

void Tfrmbook::showCurrentPicture()
{
    // Stays null when the row has no image or the bytes cannot be decoded. showPicture is called
    // in those cases too, so that moving to a book without a cover is passed on like any other
    // move.
    QPixmap pixmap;
    const QByteArray data = DBGridEh1->currentValue(QStringLiteral("bookimage")).toByteArray();
    if (!data.isEmpty())
        pixmap.loadFromData(data);
    showPicture(pixmap);
}

// Enlarging needs the full mode and a visible, non-null cover. The event is not consumed: it goes
// on to the base, whose own filtering must keep working.
bool Tfrmbook::eventFilter(QObject *watched, QEvent *event)
{
    // Pointing at the cover shows it enlarged.
    if (watched == Image1 && event->type() == QEvent::Enter && m_full && Image1->isVisible()
        && !Image1->pixmap().isNull())
        N2Click();
    return ItemListWindow::eventFilter(watched, event);
}
