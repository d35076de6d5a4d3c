/*
 * Takes back a reader's loans and shows the fines and rent due for the ticked ones. Depending on
 * ReturnMode, an item number either adds that item's loans for the reader already checked, or
 * finds the borrower and loads that reader's loans ready ticked. ListView1 and m_rows are
 * parallel, and tickedRows joins them by index for the totals, the return commit and the deposit
 * deduction alike. m_filling holds back the totals while the code itself changes the list; whoever
 * fills it calls updateTotals afterwards.
 */
#include "circulation/desks/bookreturnDlg.h"

#include "circulation/desks/DeskWidgets.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/money/Deposits.h"
#include "circulation/money/readerczDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"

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
// These follow the shared item columns in the order of the pairs in profileFor, and the two must
// be changed together.
enum Column { ColLent = DeskFrame::ItemColumns, ColDue, ColDays, ColRent, ColOverdue, ColFine, ColId };

DeskFrame::Profile profile()
{
    return Tfrmbookreturn::profileFor("frmbookreturn", ItemKind::books());
}
} // namespace

// Builds the window name, title and columns from the item kind, so desks for different kinds can
// share one layout and one set of column numbers.
DeskFrame::Profile Tfrmbookreturn::profileFor(const char *objectName, const ItemKind &items)
{
    return { objectName, items.noun + QStringLiteral("归还"), Desk::Return,
             DeskFrame::itemListColumns(items.noun)
                 + QList<QPair<QString, int>> { { QStringLiteral("借阅日期"), 100 },
                                                { QStringLiteral("应还日期"), 100 },
                                                { QStringLiteral("借出天数"), 100 },
                                                { QStringLiteral("租金金额"), 100 },
                                                { QStringLiteral("超期天数"), 100 },
                                                { QStringLiteral("罚款金额"), 100 },
                                                { QStringLiteral("ID"), 1 } } };
}

Tfrmbookreturn::Tfrmbookreturn(const QSqlDatabase &db, QWidget *parent)
    : Tfrmbookreturn(ItemKind::books(), profile(), db, parent)
{ }

// m_items is a reference, and its address is put into the return commit, so the ItemKind object
// has to live as long as the desk.
Tfrmbookreturn::Tfrmbookreturn(const ItemKind &items, const Profile &profile, const QSqlDatabase &db,
                               QWidget *parent)
    : DeskFrame(profile, db, parent), m_items(items)
{
    using namespace DeskWidgets;
    Edit2 = edit(this, "Edit2", true);
    Edit10 = edit(this, "Edit10", true);
    SpeedButton3 = tool(this, "SpeedButton3", QStringLiteral("…"));
    SpeedButton2 = tool(this, "SpeedButton2", QStringLiteral("从押金里扣"));
    Label6 = label("Label6");
    Label9 = label("Label9");
    Label15 = label("Label15");
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("归还【F5】"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("选中全部"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("取消选中"));

    QGridLayout *g = readerGrid();
    place(g, QStringLiteral("读者编号【F2】"), numberRow(), 0, 0);
    place(g, items.noun + QStringLiteral("编号【F3】"), row({ Edit7, SpeedButton3 }), 0, 2);
    place(g, QStringLiteral("读者姓名"), Edit2, 1, 0);
    place(g, QStringLiteral("读者性别"), Edit3, 1, 2);
    place(g, QStringLiteral("读者类型"), Edit4, 2, 0);
    place(g, QStringLiteral("借阅数量"), Edit10, 2, 2);
    place(g, QStringLiteral("身份证号"), idRow(), 3, 0, 3);

    QHBoxLayout *totals = totalsRow({ { QStringLiteral("应收罚款："), Label6 },
                                      { QStringLiteral("应收租金："), Label9 },
                                      { QStringLiteral("合计："), Label15 } });
    totals->addWidget(SpeedButton2);
    totals->addStretch();
    layOut({ BitBtn1, BitBtn2, BitBtn5, BitBtn3, BitBtn4 }, nullptr, totals, 792, 504);

    // Enter in the number field acts as a click on the button, so typing and clicking run the same
    // code.
    connect(Edit7, &QLineEdit::returnPressed, SpeedButton3, &QToolButton::click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tfrmbookreturn::SpeedButton3Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrmbookreturn::SpeedButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmbookreturn::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmbookreturn::BitBtn2Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tfrmbookreturn::BitBtn5Click);
    // itemChanged fires for text changes as well as ticks. Without the flag, filling one line
    // would reckon the totals again for its cells; with it, a tick set by the operator still
    // updates them at once.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this] {
        if (!m_filling)
            updateTotals();
    });
    addKey(Qt::Key_F5, [this] { BitBtn1Click(); });
}

// The tree and m_rows are out of step between the two clears, and tickedRows would then ask for
// lines that are gone, so updates are held back. The totals of an empty list are simply written as
// 0.
void Tfrmbookreturn::clearList()
{
    m_filling = true;
    ListView1->clear();
    m_rows.clear();
    m_filling = false;
    for (QLabel *l : { Label6, Label9, Label15 })
        l->setText(QStringLiteral("0"));
}

void Tfrmbookreturn::readerDropped()
{
    // The list and its totals belong to the reader who passed the check.
    Edit2->clear();
    Edit10->clear();
    clearList();
}

// Reads rates, count and loans first and returns a function that fills the form from copies, so a
// query that throws leaves the form alone. The date is taken once, so the charges of all the
// listed loans are reckoned to the same day.
std::function<void()> Tfrmbookreturn::readReader(const Reader &reader)
{
    const QDate today = Clock::today();
    const Rates rates = Rates::of(db(), reader.type, m_items);
    const int count = Returns::loanCount(db(), reader.number, m_items);
    const bool all = LoginState::instance().ReturnMode == 1;
    QList<LoanRow> loans;
    // A reader with nothing on loan is spared the second query; the count of 0 is dealt with in
    // the returned function.
    if (count > 0)
        loans = Returns::loansOf(db(), reader.number, rates, today, m_items);
    // Scanning a book finds the loans of mode 0, but not a loan whose book
    // is gone: such loans are listed at once, for the librarian to tick.
    if (!all)
        loans.removeIf([](const LoanRow &r) { return !r.itemGone; });
    return [this, name = reader.name, rates, count, loans, all] {
        Edit2->setText(name);
        Edit10->setText(QString::number(count));
        m_rates = rates;
        // With no loans the focus goes back to the reader number for another reader. The rates
        // have been stored by then, and the list gets no lines.
        if (count == 0) {
            Messages::instance().info(QStringLiteral("该读者还未借阅") + m_items.noun + QStringLiteral("！"));
            Edit1->selectAll();
            Edit1->setFocus();
            return;
        }
        // In mode 1 the loans arrive ticked, ready to be returned together; otherwise the few
        // listed here start unticked.
        for (const LoanRow &row : loans)
            appendLoan(row, all);
        updateTotals();
        Edit7->setFocus();
    };
}

// Adds a line and its m_rows entry at the same index. The flag keeps the cell texts from setting
// off the totals, so the caller must call updateTotals once it has added its rows.
void Tfrmbookreturn::appendLoan(const LoanRow &row, bool ticked)
{
    m_filling = true;
    auto *item = new QTreeWidgetItem(ListView1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ColNumber, ticked ? Qt::Checked : Qt::Unchecked);
    item->setText(ColNumber, row.item.number);
    item->setText(ColTitle, row.item.displayTitle());
    item->setText(ColClass, row.item.className);
    item->setText(ColPrice, row.item.price);
    item->setText(ColPublisher, row.item.publisher);
    item->setText(ColLent, DeskWidgets::dateText(row.loanDate));
    item->setText(ColDue, DeskWidgets::dateText(row.dueDate));
    item->setText(ColDays, QString::number(row.charge.loanDays));
    item->setText(ColRent, row.charge.rent.toString());
    item->setText(ColOverdue, row.charge.overdueText());
    item->setText(ColFine, row.charge.fine.toString());
    item->setText(ColId, QString::number(row.item.id));
    m_rows.append(row);
    m_filling = false;
}

// The tick is read from the tree and the loan from m_rows at the same index. There is no null
// test, so the tree must hold at least as many lines as m_rows.
QList<LoanRow> Tfrmbookreturn::tickedRows() const
{
    QList<LoanRow> ticked;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (ListView1->topLevelItem(i)->checkState(ColNumber) == Qt::Checked)
            ticked.append(m_rows.at(i));
    }
    return ticked;
}

void Tfrmbookreturn::updateTotals()
{
    const Returns::Totals t = Returns::totals(tickedRows());
    Label6->setText(t.fines.toString());
    Label9->setText(t.rents.toString());
    Label15->setText(t.total().toString());
}

// The flag is held for the whole loop, so ticking 30 lines reckons the totals once at the end and
// not 30 times.
void Tfrmbookreturn::setAllTicks(bool ticked)
{
    m_filling = true;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(ColNumber, ticked ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    updateTotals();
}

void Tfrmbookreturn::BitBtn2Click()
{
    setAllTicks(true);
}

void Tfrmbookreturn::BitBtn5Click()
{
    setAllTicks(false);
}

// In mode 1 the item number serves to find the reader; otherwise a reader must already be checked,
// and the item's loans join that reader's list.
void Tfrmbookreturn::SpeedButton3Click()
{
    Messages &m = Messages::instance();
    const QString number = Edit7->text().trimmed();
    const QDate today = Clock::today();
    if (LoginState::instance().ReturnMode != 1) {
        if (!requireReader())
            return;
        QList<LoanRow> found;
        try {
            // The rates stored by readReader are used again, so a scanned loan is charged on the
            // same terms as those listed with the reader. A number without a loan adds no line,
            // and the field is selected for the next scan.
            found = Returns::loansOfItem(db(), m_reader->number, number, m_rates, today, m_items);
        } catch (const DbError &e) {
            m.error(e.message());
            return;
        }
        // A loan is listed once however often its book is scanned.
        for (const LoanRow &row : found) {
            const bool listed = std::any_of(m_rows.begin(), m_rows.end(),
                                            [&](const LoanRow &r) { return r.serial == row.serial; });
            if (!listed)
                appendLoan(row);
        }
        updateTotals();
        Edit7->selectAll();
        Edit7->setFocus();
        return;
    }

    // No value means the lookup has already shown its message or the choice was dropped, so
    // nothing more is said. An empty string means the item was found but nobody has it on loan.
    const std::optional<QString> borrower = borrowerOf(number);
    if (!borrower)
        return;
    if (borrower->isEmpty()) {
        m.warning(m_items.notLent);
        Edit7->selectAll();
        Edit7->setFocus();
        return;
    }
    // The borrower is entered as if typed into the reader field, and the handler of the frame's
    // button takes it from there.
    Edit1->setText(*borrower);
    SpeedButton1Click();
}

// Turns an item number into its borrower's number. Several items may share a number, in which case
// the operator chooses one. Database errors are reported here, so callers need not catch them.
std::optional<QString> Tfrmbookreturn::borrowerOf(const QString &number)
{
    Messages &m = Messages::instance();
    try {
        const QList<ItemRow> books = Lending::findItems(db(), ItemField::Number, number, m_items);
        if (books.isEmpty()) {
            m.warning(m_items.numberNotFound);
            Edit7->selectAll();
            Edit7->setFocus();
            return std::nullopt;
        }
        qint64 id = books.first().id;
        if (books.size() > 1) {
            const std::optional<qint64> chosen = chooseAmong(ItemField::Number, number);
            if (!chosen)
                return std::nullopt;
            id = *chosen;
        }
        return Returns::borrowerOf(db(), id, m_items);
    } catch (const DbError &e) {
        m.error(e.message());
        return std::nullopt;
    }
}

// Returns the ticked loans. The warnings differ for a reader with no listed loans and for a list
// with nothing ticked, and neither case reaches the commit.
void Tfrmbookreturn::BitBtn1Click()
{
    Messages &m = Messages::instance();
    if (!requireReader(QStringLiteral("请先输入读者编号或") + m_items.noun + QStringLiteral("编号！")))
        return;
    if (m_rows.isEmpty()) {
        m.warning(m_items.noLoansToReturn);
        Edit1->setFocus();
        return;
    }
    auto c = commitFor<ReturnCommit>();
    c.loans = tickedRows();
    if (c.loans.isEmpty()) {
        m.warning(QStringLiteral("请选中要归还的") + m_items.noun + QStringLiteral("！"));
        return;
    }
    c.items = &m_items;
    // The rates go along with the loans, so the commit has the same ones that the displayed
    // charges were reckoned with.
    c.rates = m_rates;
    // The message is built inside the function because its text depends on what the commit
    // returns: two reserved books give three lines, the success line first. If the commit throws,
    // the message is never finished.
    commitTelling([&] {
        // A reserved book goes aside for the reader who reserved it first.
        QStringList told { m_items.noun + QStringLiteral("归还成功！") };
        for (const ReservedReturn &r : Returns::commit(db(), c))
            told << r.text();
        return told.join(QLatin1Char('\n'));
    });
}

// Offers to take the amount for the ticked loans from the reader's deposit. Without a checked
// reader, a listed loan or an amount above zero to pay, the click has no effect. The sum is
// reckoned afresh from the ticks rather than read back from the label.
void Tfrmbookreturn::SpeedButton2Click()
{
    if (!m_reader || m_rows.isEmpty())
        return;
    const Money total = Returns::totals(tickedRows()).total();
    if (total.isZero())
        return;
    TfrmReaderCz::deduct(m_reader->number, total.toString(), m_items.depositNote);
}
