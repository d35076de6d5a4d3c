/*
 * Lists one reader's loans of a single kind and renews the ticked ones in one commit. readReader
 * does the queries and hands back a function that fills the form; readerDropped undoes that
 * filling. The tree and m_rows are parallel: line i of ListView1 shows m_rows.at(i), and the renew
 * button relies on this when it turns ticks into loan serials. Ticks live only in the tree, while
 * the serial and the renewable test come from m_rows.
 */
#include "circulation/desks/RenewalDesk.h"

#include "circulation/desks/DeskWidgets.h"
#include "core/Clock.h"
#include "core/Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace circulation;

namespace {
// Numbering goes on from the shared item columns, so the order here must match the pairs appended
// in columns(). Inserting a column in one place alone would shift the texts that readReader writes
// under the wrong headings.
enum Column { ColDue = DeskFrame::ItemColumns, ColId, ColLent, ColAllowed, ColUsed };

QList<QPair<QString, int>> columns(LoanKind kind)
{
    return DeskFrame::itemListColumns(kind == LoanKind::Book ? QStringLiteral("书籍")
                                                             : QStringLiteral("期刊"))
        + QList<QPair<QString, int>> { { QStringLiteral("应还日期"), 100 },
                                       { QStringLiteral("ID"), 0 },
                                       { QStringLiteral("借阅日期"), 100 },
                                       { QStringLiteral("允许续借"), 80 },
                                       { QStringLiteral("已经续借"), 80 } };
}
} // namespace

RenewalDesk::RenewalDesk(const char *objectName, const QString &title, LoanKind kind, const QSqlDatabase &db,
                         QWidget *parent)
    : DeskFrame({ objectName, title, Desk::Renewal, columns(kind) }, db, parent), m_kind(kind)
{
    using namespace DeskWidgets;
    Edit2 = edit(this, "Edit2", true);
    Edit5 = edit(this, "Edit5", true);
    Edit6 = edit(this, "Edit6", true);
    Edit10 = edit(this, "Edit10", true);
    Edit12 = edit(this, "Edit12", true);
    Edit7->setReadOnly(true);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("续借【F5】"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("选中全部"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("取消选中"));
    // The item ID stays in the tree as text but is not shown to the operator.
    ListView1->setColumnHidden(ColId, true);

    QGridLayout *g = readerGrid();
    place(g, QStringLiteral("读者编号【F2】"), numberRow(), 0, 0);
    place(g, QStringLiteral("读者姓名"), Edit2, 0, 2);
    place(g, QStringLiteral("读者性别"), Edit3, 1, 0);
    place(g, QStringLiteral("读者类型"), Edit4, 1, 2);
    place(g, QStringLiteral("可借数量"), Edit5, 2, 0);
    place(g, QStringLiteral("可借天数"), Edit6, 2, 2);
    place(g, QStringLiteral("已借数量"), Edit10, 3, 0);
    place(g, QStringLiteral("身份证号"), idRow(), 3, 2);
    place(g, QStringLiteral("允许续借"), row({ Edit12, new QLabel(QStringLiteral("次"), this) }), 4, 0);
    place(g, QStringLiteral("允许续借"), row({ Edit7, new QLabel(QStringLiteral("天"), this) }), 4, 2);
    layOut({ BitBtn1, BitBtn2, BitBtn5, BitBtn3, BitBtn4 }, nullptr, nullptr, 792, 480);

    connect(BitBtn1, &QPushButton::clicked, this, &RenewalDesk::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &RenewalDesk::BitBtn2Click);
    connect(BitBtn5, &QPushButton::clicked, this, &RenewalDesk::BitBtn5Click);
    addKey(Qt::Key_F5, [this] { BitBtn1Click(); });
    // Edit7 holds the renewal days here, not an item to scan.
    addKey(Qt::Key_F3, [] {});
}

// Takes away what readReader put on the form. The tree and m_rows are emptied together so that no
// row index outlives its line, and the renewal days go back to 0 with the text that showed them.
void RenewalDesk::readerDropped()
{
    for (QLineEdit *e : { Edit2, Edit5, Edit6, Edit7, Edit10, Edit12 })
        e->clear();
    ListView1->clear();
    m_rows.clear();
    m_renewDays = 0;
}

// The queries run here, before any widget is touched, so a query that throws leaves this desk's
// fields as they were. The returned function holds copies of the results and needs no further
// query of its own; it appends to ListView1, so the list must have been emptied beforehand.
std::function<void()> RenewalDesk::readReader(const Reader &reader)
{
    const LoanRules rules = m_kind == LoanKind::Book ? ReaderTypes::bookRules(db(), reader.type)
                                                     : ReaderTypes::periodicalRules(db(), reader.type);
    const int count = Renewals::loanCount(db(), m_kind, reader.number);
    const QList<RenewalRow> loans = Renewals::loansOf(db(), m_kind, reader.number);
    return [this, name = reader.name, rules, count, loans] {
        Edit2->setText(name);
        Edit5->setText(QString::number(rules.quota));
        Edit6->setText(QString::number(rules.days));
        Edit7->setText(QString::number(rules.renewDays));
        Edit12->setText(QString::number(rules.renewals));
        Edit10->setText(QString::number(count));
        // The commit takes the days from this number, not from the text in Edit7.
        m_renewDays = rules.renewDays;
        for (const RenewalRow &r : loans) {
            auto *item = new QTreeWidgetItem(ListView1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ColNumber, Qt::Unchecked);
            item->setText(ColNumber, r.number);
            item->setText(ColTitle, r.title);
            item->setText(ColClass, r.className);
            item->setText(ColPrice, r.price);
            item->setText(ColPublisher, r.publisher);
            item->setText(ColDue, DeskWidgets::dateText(r.dueDate));
            item->setText(ColId, QString::number(r.itemId));
            item->setText(ColLent, DeskWidgets::dateText(r.loanDate));
            item->setText(ColAllowed, QString::number(r.allowed));
            item->setText(ColUsed, QString::number(r.used));
        }
        // Stored in the same order as the lines just added, which keeps index i valid for both.
        m_rows = loans;
    };
}

// A row outside the list is ignored, because topLevelItem returns null for it.
void RenewalDesk::setTicked(int row, bool ticked)
{
    if (QTreeWidgetItem *item = ListView1->topLevelItem(row))
        item->setCheckState(ColNumber, ticked ? Qt::Checked : Qt::Unchecked);
}

void RenewalDesk::setAllTicks(bool ticked)
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        setTicked(i, ticked);
}

void RenewalDesk::BitBtn2Click()
{
    setAllTicks(true);
}

void RenewalDesk::BitBtn5Click()
{
    setAllTicks(false);
}

// Renews the ticked loans from today. It stops early without a checked reader, with no loans
// listed, or when no ticked loan can be renewed.
void RenewalDesk::BitBtn1Click()
{
    Messages &m = Messages::instance();
    if (!requireReader())
        return;
    if (m_rows.isEmpty()) {
        m.warning(Renewals::noLoansText(m_kind));
        Edit1->setFocus();
        return;
    }
    RenewalCommit c;
    c.kind = m_kind;
    c.readerNo = m_reader->number;
    c.today = Clock::today();
    c.renewDays = m_renewDays;
    // Walks m_rows and fetches the line with the same index, with no null test, so both lists must
    // have equal length and order here.
    for (int i = 0; i < m_rows.size(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        if (item->checkState(ColNumber) != Qt::Checked)
            continue;
        // A ticked loan that cannot be renewed loses its tick and is left out, while the others go
        // on. With three ticked and one of them not renewable, two serials reach the commit.
        if (!m_rows.at(i).renewable()) {
            item->setCheckState(ColNumber, Qt::Unchecked);
            continue;
        }
        c.serials.append(m_rows.at(i).serial);
    }
    if (c.serials.isEmpty()) {
        m.warning(Renewals::usedUpText(m_kind));
        return;
    }
    commit([&] { Renewals::commit(db(), c); }, Renewals::doneText(m_kind));
}
