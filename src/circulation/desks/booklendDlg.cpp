/*
 * Collects items for one reader in a pending list and lends them together in one commit.
 * readReader supplies the reader's rules and current loan count; the three entry fields and the
 * picker all lead into addBook, which checks quota, lookup, duplicates and availability before
 * appendPending adds a line. ListView1 and m_pending are parallel and must change together, since
 * removal and refusal handling go by row index. The ItemKind passed to the constructor decides
 * which tables, rules and wording are used.
 */
#include "circulation/desks/booklendDlg.h"

#include "circulation/desks/DeskBookPickers.h"
#include "circulation/desks/DeskWidgets.h"
#include "circulation/desks/booklendokDlg.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/readers/ReaderTypes.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"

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
// The numbers follow the shared item columns and must keep the order of the pairs in profile().
// ColSecrecy comes last because a profile may leave that column out; appendPending tests for it.
enum Column { ColDue = DeskFrame::ItemColumns, ColId, ColSecrecy };
const int kBookDeskHeight = 504;

DeskFrame::Profile profile()
{
    return { "frmbookLend", QStringLiteral("书籍借阅"), Desk::BookLending,
             DeskFrame::itemListColumns(ItemKind::books().noun)
                 + QList<QPair<QString, int>> { { QStringLiteral("应还日期"), 100 },
                                                { QStringLiteral("ID"), 1 },
                                                { QStringLiteral("密级"), 0 } } };
}
} // namespace

TfrmbookLend::TfrmbookLend(const QSqlDatabase &db, QWidget *parent)
    : TfrmbookLend(ItemKind::books(), profile(), kBookDeskHeight, db, parent)
{ }

// The constructor shared by the item kinds. m_items is kept as a reference, and a pointer to it
// goes into the commit, so the ItemKind object must outlive the desk.
TfrmbookLend::TfrmbookLend(const ItemKind &items, const Profile &profile, int height, const QSqlDatabase &db,
                           QWidget *parent)
    : LendingDesk(profile, db, parent), m_items(items)
{
    using namespace DeskWidgets;
    Edit12 = edit(this, "Edit12", true);
    Edit9 = edit(this, "Edit9");
    Edit8 = edit(this, "Edit8");
    SpeedButton12 = tool(this, "SpeedButton12", QStringLiteral("已借信息"));
    SpeedButton9 = tool(this, "SpeedButton9", QStringLiteral("…"));
    SpeedButton9->setToolTip(QStringLiteral("选择") + items.noun);
    addCommands();

    QGridLayout *g = lendingReaderGrid();
    place(g, QStringLiteral("已借数量"), row({ Edit10, SpeedButton12 }), 4, 0);
    place(g, QStringLiteral("允许续借"), row({ Edit12, new QLabel(QStringLiteral("次"), this) }), 4, 2);

    auto *bookBox = new QGroupBox(items.noun + QStringLiteral("信息"), this);
    auto *b = new QHBoxLayout(bookBox);
    b->addWidget(new QLabel(items.noun + QStringLiteral("编号【F3】"), this));
    b->addWidget(Edit7);
    b->addWidget(SpeedButton9);
    b->addWidget(new QLabel(items.isbn, this));
    b->addWidget(Edit9);
    b->addWidget(new QLabel(items.title, this));
    b->addWidget(Edit8);

    layOut({ BitBtn1, BitBtn2, BitBtn3, BitBtn4 }, bookBox, nullptr, 792, height);

    connect(SpeedButton12, &QToolButton::clicked, this, &TfrmbookLend::SpeedButton12Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &TfrmbookLend::SpeedButton9Click);
    connect(Edit7, &QLineEdit::returnPressed, this, &TfrmbookLend::Edit7Enter);
    connect(Edit8, &QLineEdit::returnPressed, this, &TfrmbookLend::Edit8Enter);
    connect(Edit9, &QLineEdit::returnPressed, this, &TfrmbookLend::Edit9Enter);
}

QList<qint64> TfrmbookLend::pendingIds() const
{
    QList<qint64> ids;
    for (const Pending &p : m_pending)
        ids << p.book.id;
    return ids;
}

// The picker button is of use only while a picker is registered, so its state is set again before
// the desk is shown.
void TfrmbookLend::beforeShow()
{
    SpeedButton9->setEnabled(DeskBookPickers::current() != nullptr);
}

// Empties the tree and m_pending together; leaving either one filled would break the match between
// row numbers and pending books.
void TfrmbookLend::cleared()
{
    Edit9->clear();
    Edit8->clear();
    ListView1->clear();
    m_pending.clear();
}

// Drops the limits along with their display, so the next reader is not measured against the
// previous reader's quota or loan count.
void TfrmbookLend::readerDropped()
{
    m_rules = LoanRules();
    m_loans = 0;
    clearReaderCounts();
    Edit12->clear();
}

// Count and rules are queried first and copied into the returned function. If a query throws,
// neither the fields nor m_rules and m_loans have changed. Running the function sets both and
// moves the focus to the item number, ready for the first item.
std::function<void()> TfrmbookLend::readReader(const Reader &reader)
{
    const int loans = Lending::currentLoans(db(), reader.number, m_items);
    const LoanRules rules = m_items.rules(db(), reader.type);
    return [this, name = reader.name, loans, rules] {
        ComboBox1->setEditText(name);
        Edit10->setText(QString::number(loans));
        Edit5->setText(QString::number(rules.quota));
        Edit6->setText(QString::number(rules.days));
        Edit12->setText(QString::number(rules.renewals));
        m_rules = rules;
        m_loans = loans;
        Edit7->setFocus();
    };
}

void TfrmbookLend::SpeedButton12Click()
{
    // The kind is told by address, not by content: m_items must be the very object that
    // ItemKind::periodicals() returns, since a copy of it would show the book loans.
    if (requireReader())
        TfrmbookLendOk::showLoans(Edit1, &m_items == &ItemKind::periodicals());
}

void TfrmbookLend::SpeedButton9Click()
{
    // Looked up again at the click, as the picker may have gone since beforeShow enabled the
    // button. A picked number then takes the same path as a typed one; with no pick the field
    // keeps its text.
    DeskBookPickers *pickers = DeskBookPickers::current();
    if (!pickers)
        return;
    if (const std::optional<QString> number = pickers->pickNumber(Edit7, m_items)) {
        Edit7->setText(*number);
        Edit7Enter();
    }
}

void TfrmbookLend::Edit7Enter()
{
    addBook(ItemField::Number);
}

void TfrmbookLend::Edit8Enter()
{
    addBook(ItemField::Title);
}

void TfrmbookLend::Edit9Enter()
{
    addBook(ItemField::Isbn);
}

// Sends the operator round the three fields: an empty number leads to the ISBN, an empty ISBN to
// the title, and an empty title back to the number.
void TfrmbookLend::emptyField(ItemField field)
{
    (field == ItemField::Number ? Edit9 : field == ItemField::Isbn ? Edit8 : Edit7)->setFocus();
}

// One hit is taken without asking. With several, the operator's choice comes back as an ID and is
// looked up in the found rows; a dropped choice, or an ID that is not among them, gives no item
// and ends the add.
std::optional<ItemRow> TfrmbookLend::oneOf(const QList<ItemRow> &found, ItemField field, const QString &text)
{
    if (found.size() == 1)
        return found.first();
    const std::optional<qint64> id = chooseAmong(field, text);
    if (!id)
        return std::nullopt;
    auto it = std::find_if(found.begin(), found.end(),
                           [chosen = *id](const ItemRow &b) { return b.id == chosen; });
    if (it == found.end())
        return std::nullopt;
    return *it;
}

// After a number the field is emptied for the next one. A title or ISBN stays but is selected, so
// it can be used again or typed over.
void TfrmbookLend::added(ItemField field, QLineEdit *e)
{
    if (field == ItemField::Number)
        Edit7->clear();
    else
        e->selectAll();
    e->setFocus();
}

// Checks one entry and puts it on the pending list. Nothing is written to the database here, and
// any refusal returns before appendPending, so the list stays as it was.
void TfrmbookLend::addBook(ItemField field)
{
    QLineEdit *e = field == ItemField::Number ? Edit7 : field == ItemField::Title ? Edit8 : Edit9;
    Messages &m = Messages::instance();
    if (!requireReader())
        return;
    // Pending books count as if already lent. With a quota of 5, 3 books on loan and 2 pending, 3
    // + 2 >= 5 refuses the next one; with 1 pending, 4 >= 5 is false and it may join. A quota of 0
    // refuses the first book.
    if (m_loans + m_pending.size() >= m_rules.quota) {
        m.warning(QStringLiteral("借阅数量已经到达可借数量！"));
        refusalField(e)->clear();
        refusalField(e)->setFocus();
        return;
    }
    const QString text = e->text().trimmed();
    if (text.isEmpty()) {
        emptyField(field);
        return;
    }
    ItemRow book;
    Availability available;
    // Both queries sit in one try block, so a database error in either is reported and ends the
    // add. book and available are declared outside because the steps below need them.
    try {
        const QList<ItemRow> found = Lending::findItems(db(), field, text, m_items);
        if (found.isEmpty()) {
            m.warning(field == ItemField::Number ? m_items.numberNotFound : m_items.notFound);
            e->selectAll();
            e->setFocus();
            return;
        }
        const std::optional<ItemRow> one = oneOf(found, field, text);
        if (!one)
            return;
        book = *one;
        // Compared by ID rather than by the text entered, so a book added by number is also caught
        // when it is entered again by title or ISBN.
        if (std::any_of(m_pending.begin(), m_pending.end(),
                        [&](const Pending &p) { return p.book.id == book.id; })) {
            m.warning(m_items.alreadyPending);
            e->selectAll();
            e->setFocus();
            return;
        }
        available = Lending::availability(db(), book, m_reader->number, LoginState::instance().OneToOne == 1,
                                          m_items);
    } catch (const DbError &err) {
        m.error(err.message());
        return;
    }
    switch (available.kind) {
    case Availability::Kind::Available:
        break;
    case Availability::Kind::ReservedForOther:
        m.warning(available.message());
        return;
    case Availability::Kind::NotInLibrary:
        m.warning(available.message());
        refusalField(e)->selectAll();
        refusalField(e)->setFocus();
        return;
    case Availability::Kind::NoCopyLeft:
        m.warning(available.message());
        Edit7->setFocus();
        return;
    }
    appendPending(book);
    added(field, e);
}

// Adds the line and its m_pending entry as a pair, both at the end, which keeps their indexes
// equal. The due date is worked out once, from today and the reader's loan days, and the same date
// is shown and later committed.
void TfrmbookLend::appendPending(const ItemRow &book)
{
    const QDate due = Lending::dueDate(Clock::today(), m_rules.days);
    auto *item = new QTreeWidgetItem(ListView1);
    item->setText(ColNumber, book.number);
    item->setText(ColTitle, book.displayTitle());
    item->setText(ColClass, book.className);
    item->setText(ColPrice, book.price);
    item->setText(ColPublisher, book.publisher);
    item->setText(ColDue, due.toString(QStringLiteral("yyyy-MM-dd")));
    item->setText(ColId, QString::number(book.id));
    // A desk whose profile has no secrecy column skips this text.
    if (ListView1->columnCount() > ColSecrecy)
        item->setText(ColSecrecy, book.secrecy);
    m_pending.append({ book, due });
}

void TfrmbookLend::BitBtn2Click()
{
    const int row = DeskWidgets::removeSelectedLine(ListView1);
    // The row removed from the tree is the index to remove from m_pending; a negative row means
    // there is nothing to take out.
    if (row >= 0)
        m_pending.removeAt(row);
}

// Lends the whole pending list. The commit carries the quota and renewals read with the reader,
// and each book's due date as fixed when it was added, so a long stay on the list does not move
// the date.
void TfrmbookLend::BitBtn1Click()
{
    if (!requireReader())
        return;
    if (m_pending.isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入") + m_items.noun + QStringLiteral("信息！"));
        Edit7->setFocus();
        return;
    }
    auto c = commitFor<LendingCommit>();
    c.quota = m_rules.quota;
    c.renewals = m_rules.renewals;
    c.items = &m_items;
    for (const Pending &p : m_pending)
        c.loans.append({ p.book.id, p.dueDate });
    commit([&] { Lending::commit(db(), c); }, m_items.noun + QStringLiteral("借阅成功！"),
           [this](const DeskRefusal &refusal) {
               // The book in question is selected.
               for (int i = 0; i < m_pending.size(); ++i) {
                   // An item ID of 0 means the refusal names no particular book, and the selection
                   // is left alone. Otherwise the matching index in m_pending is also the line to
                   // select.
                   if (refusal.itemId() != 0 && m_pending.at(i).book.id == refusal.itemId())
                       ListView1->setCurrentItem(ListView1->topLevelItem(i));
               }
           });
}
