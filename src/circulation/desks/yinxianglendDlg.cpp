/*
 * Collects audio-visual items for one reader and lends them together. A scanned number passes the
 * quota, lookup, duplicate and refusal tests in SpeedButton2Click, then becomes a line of
 * ListView1 and an entry of m_pending; BitBtn1Click commits the entries. Line i of the list and
 * entry i of m_pending describe the same item, so a change to one must be made to the other as
 * well. The loan count that the quota test uses comes from readReader.
 */
#include "circulation/desks/yinxianglendDlg.h"

#include "circulation/desks/DeskWidgets.h"
#include "circulation/loans/DeskRefusal.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace circulation;

namespace {
// Indexes of the two columns that follow the frame's item columns; their order must match the
// column list in profile().
enum Column { ColDue = DeskFrame::ItemColumns, ColId };

DeskFrame::Profile profile()
{
    return { "frmYinXiangLend",
             QStringLiteral("音像、资料、物品借阅"),
             Desk::AudioVisualLending,
             { { QStringLiteral("编号"), 120 },
               { QStringLiteral("名称"), 200 },
               { QStringLiteral("类型"), 100 },
               { QStringLiteral("价格"), 70 },
               { QStringLiteral("出版社"), 140 },
               { QStringLiteral("应还日期"), 100 },
               { QStringLiteral("ID"), 1 } } };
}
} // namespace

TfrmYinXiangLend::TfrmYinXiangLend(const QSqlDatabase &db, QWidget *parent)
    : LendingDesk(profile(), db, parent)
{
    using namespace DeskWidgets;
    // This desk names its buttons otherwise: the reader picker is
    // SpeedButton8, the hidden card button SpeedButton9, and SpeedButton5
    // adds the item beside its number.
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton8"));
    SpeedButton8->setObjectName(QStringLiteral("SpeedButton9"));
    // Takes the name SpeedButton5 after the frame's own button has given it up above, so that a
    // lookup by name is not ambiguous.
    AddButton = tool(this, "SpeedButton5", QStringLiteral("添加"));
    SpeedButton2 = tool(this, "SpeedButton2", QStringLiteral("添加"));
    SpeedButton2->hide();
    addCommands();

    place(lendingReaderGrid(), QStringLiteral("已借数量"), Edit10, 4, 0);

    auto *itemBox = new QGroupBox(QStringLiteral("音像资料物品信息"), this);
    auto *b = new QHBoxLayout(itemBox);
    b->addWidget(new QLabel(QStringLiteral("编号【F3】"), this));
    b->addWidget(Edit7, 1);
    b->addWidget(AddButton);
    b->addWidget(SpeedButton2);

    layOut({ BitBtn1, BitBtn2, BitBtn3, BitBtn4 }, itemBox, nullptr, 792, 504,
           { QStringLiteral("SpeedButton6"), QStringLiteral("SpeedButton7"), QStringLiteral("SpeedButton10"),
             QStringLiteral("SpeedButton11") });

    // Enter and the visible button both click the hidden SpeedButton2, so one slot does all the
    // adding. click() works on a hidden button but does nothing on a disabled one.
    connect(Edit7, &QLineEdit::returnPressed, SpeedButton2, &QToolButton::click);
    connect(AddButton, &QToolButton::clicked, SpeedButton2, &QToolButton::click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmYinXiangLend::SpeedButton2Click);
}

QList<qint64> TfrmYinXiangLend::pendingIds() const
{
    QList<qint64> ids;
    for (const Pending &p : m_pending)
        ids << p.item.id;
    return ids;
}

// Empties the list and m_pending together; clearing just one would break the pairing by index.
void TfrmYinXiangLend::cleared()
{
    ListView1->clear();
    m_pending.clear();
}

void TfrmYinXiangLend::readerDropped()
{
    // Without this reset the quota test would go on counting the former reader's loans.
    m_loans = 0;
    clearReaderCounts();
}

std::function<void()> TfrmYinXiangLend::readReader(const Reader &reader)
{
    // The query runs before the closure is built, so a database error leaves the form and m_loans
    // as they were. The closure holds copies of the name and the count, as reader may be gone when
    // it runs.
    const int loans = AudioVisualLoans::currentLoans(db(), reader.number);
    return [this, name = reader.name, loans] {
        ComboBox1->setEditText(name);
        Edit5->setText(QString::number(AudioVisualLoans::kQuota));
        Edit6->setText(QString::number(AudioVisualLoans::kLoanDays));
        Edit10->setText(QString::number(loans));
        m_loans = loans;
        Edit7->setFocus();
    };
}

void TfrmYinXiangLend::SpeedButton2Click()
{
    Messages &m = Messages::instance();
    if (!requireReader())
        return;
    // Pending lines count like loans already made. With a quota of 1000, 998 loans and 2 pending
    // lines refuse the next item, while 997 and 2 still admit it.
    if (AudioVisualLoans::kQuota <= m_loans + m_pending.size()) {
        m.warning(QStringLiteral("借阅数量已经到达可借数量！"));
        Edit7->clear();
        Edit7->setFocus();
        return;
    }
    const QString number = Edit7->text().trimmed();
    if (number.isEmpty()) {
        m.warning(QStringLiteral("请输入编号！"));
        Edit7->setFocus();
        return;
    }
    std::optional<AvItem> item;
    try {
        item = AudioVisualLoans::findItem(db(), number);
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    if (!item) {
        m.warning(QStringLiteral("没有找到该编号！"));
        Edit7->selectAll();
        Edit7->setFocus();
        return;
    }
    // An item is listed once: the stock test does not count pending rows.
    if (std::any_of(m_pending.cbegin(), m_pending.cend(),
                    [&](const Pending &p) { return p.item.id == item->id; })) {
        m.warning(QStringLiteral("该资料已经在借阅列表中！"));
        Edit7->selectAll();
        Edit7->setFocus();
        return;
    }
    // An empty text lets the item through. The OneToOne setting is read at each scan, so a change
    // takes effect with the next item.
    const QString refusal = AudioVisualLoans::refusal(*item, LoginState::instance().OneToOne == 1);
    if (!refusal.isEmpty()) {
        m.warning(refusal);
        Edit7->selectAll();
        Edit7->setFocus();
        return;
    }
    // The due date is fixed when the item is added and stored with it. A list saved after midnight
    // keeps the dates shown in it.
    const QDate due = Clock::today().addDays(AudioVisualLoans::kLoanDays);
    auto *row = new QTreeWidgetItem(ListView1);
    row->setText(ColNumber, item->number);
    row->setText(ColTitle, item->title);
    row->setText(ColClass, item->className);
    row->setText(ColPrice, item->price);
    row->setText(ColPublisher, item->publisher);
    row->setText(ColDue, due.toString(QStringLiteral("yyyy-MM-dd")));
    row->setText(ColId, QString::number(item->id));
    // A tree item built with the list as its parent goes to the end, and so does this entry, which
    // keeps both at the same index.
    m_pending.append({ *item, due });
    Edit7->selectAll();
    Edit7->setFocus();
}

void TfrmYinXiangLend::BitBtn2Click()
{
    // The index of the removed line is also that of its entry in m_pending; a negative one means
    // that no entry has to go.
    const int row = DeskWidgets::removeSelectedLine(ListView1);
    if (row >= 0)
        m_pending.removeAt(row);
}

void TfrmYinXiangLend::BitBtn1Click()
{
    if (!requireReader())
        return;
    if (m_pending.isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入音像资料物品信息！"));
        Edit7->setFocus();
        return;
    }
    auto c = commitFor<AvLendCommit>();
    // Both lists are filled in the same pass, so dueDates[i] belongs to itemIds[i].
    for (const Pending &p : m_pending) {
        c.itemIds << p.item.id;
        c.dueDates << p.dueDate;
    }
    // The first lambda uses c by reference, so it has to run before this method returns.
    commit([&] { AudioVisualLoans::lend(db(), c); }, QStringLiteral("借阅成功！"),
           [this](const DeskRefusal &refusal) {
               // Points the librarian to the refused item. An item ID of 0 names no item and
               // leaves the selection alone; since an item is listed once, one line at most
               // matches.
               for (int i = 0; i < m_pending.size(); ++i) {
                   if (refusal.itemId() != 0 && m_pending.at(i).item.id == refusal.itemId())
                       ListView1->setCurrentItem(ListView1->topLevelItem(i));
               }
           });
}
