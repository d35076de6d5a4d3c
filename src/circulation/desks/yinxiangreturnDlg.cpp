/*
 * Lists a reader's audio-visual loans with check boxes and gives the ticked ones back in one
 * commit. With ReturnMode 1 a scanned number leads to its borrower, whose loans are all listed
 * ticked. In the other modes the reader is entered first and each scan adds the matching loans.
 * Line i of ListView1 and entry i of m_rows are the same loan; SpeedButton6Click relies on this to
 * turn ticks into loans.
 */
#include "circulation/desks/yinxiangreturnDlg.h"

#include "circulation/desks/DeskWidgets.h"
#include "circulation/loans/DeskRefusal.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace circulation;

namespace {
// Counted from 0, the lent date, due date and days are columns 5 to 7 of the profile. Columns 8 to
// 10 have no title and are not filled, which is why ColId is set to 11 outright. A column added to
// or taken from the profile shifts these indexes.
enum Column { ColLent = DeskFrame::ItemColumns, ColDue, ColDays, ColId = 11 };

DeskFrame::Profile profile()
{
    return { "frmYinXiangReturn",
             QStringLiteral("音像、资料、物品归还"),
             Desk::AudioVisualReturn,
             { { QStringLiteral("编号"), 120 },
               { QStringLiteral("名称"), 200 },
               { QStringLiteral("类型"), 100 },
               { QStringLiteral("价格"), 70 },
               { QStringLiteral("出版社"), 140 },
               { QStringLiteral("借阅日期"), 100 },
               { QStringLiteral("应还日期"), 100 },
               { QStringLiteral("借出天数"), 80 },
               { QString(), 1 },
               { QString(), 1 },
               { QString(), 1 },
               { QStringLiteral("ID"), 1 } } };
}
} // namespace

TfrmYinXiangReturn::TfrmYinXiangReturn(const QSqlDatabase &db, QWidget *parent)
    : DeskFrame(profile(), db, parent)
{
    using namespace DeskWidgets;
    Edit2 = edit(this, "Edit2", true);
    Edit10 = edit(this, "Edit10", true);
    SpeedButton3 = tool(this, "SpeedButton3", QStringLiteral("…"));
    SpeedButton6 = button(this, "SpeedButton6", QStringLiteral("归还【F5】"));
    SpeedButton4 = button(this, "SpeedButton4", QStringLiteral("选中全部"));
    SpeedButton7 = button(this, "SpeedButton7", QStringLiteral("取消选中"));

    QGridLayout *g = readerGrid();
    place(g, QStringLiteral("读者编号【F2】"), numberRow(), 0, 0);
    place(g, QStringLiteral("资料编号【F3】"), row({ Edit7, SpeedButton3 }), 0, 2);
    place(g, QStringLiteral("读者姓名"), Edit2, 1, 0);
    place(g, QStringLiteral("读者性别"), Edit3, 1, 2);
    place(g, QStringLiteral("读者类型"), Edit4, 2, 0);
    place(g, QStringLiteral("借阅数量"), Edit10, 2, 2);
    place(g, QStringLiteral("身份证号"), idRow(), 3, 0, 3);
    // The return, tick and untick commands carry the toolbar's names themselves.
    layOut({ SpeedButton6, SpeedButton4, SpeedButton7, BitBtn3, BitBtn4 }, nullptr, nullptr, 792, 504,
           { QString(), QString(), QString(), QStringLiteral("SpeedButton10"),
             QStringLiteral("SpeedButton11") });

    // Enter in the number field clicks the scan button, so typing and a click take the same path.
    connect(Edit7, &QLineEdit::returnPressed, SpeedButton3, &QToolButton::click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmYinXiangReturn::SpeedButton3Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TfrmYinXiangReturn::SpeedButton6Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TfrmYinXiangReturn::SpeedButton4Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TfrmYinXiangReturn::SpeedButton7Click);
    // F5 calls the slot directly, so it runs the same checks as the button.
    addKey(Qt::Key_F5, [this] { SpeedButton6Click(); });
}

void TfrmYinXiangReturn::cleared()
{
    ListView1->clear();
    m_rows.clear();
}

// The listed loans belong to the reader, so they go too; otherwise a later return could mix the
// loans of two readers.
void TfrmYinXiangReturn::readerDropped()
{
    Edit2->clear();
    Edit10->clear();
    cleared();
}

// Does all database reading first and returns a closure that fills the form. If a query throws, no
// widget has been touched yet.
std::function<void()> TfrmYinXiangReturn::readReader(const Reader &reader)
{
    const QDate today = Clock::today();
    const int count = AudioVisualLoans::currentLoans(db(), reader.number);
    const bool all = LoginState::instance().ReturnMode == 1;
    QList<AvLoan> loans;
    // The loans are fetched only when the count is above zero; otherwise the list stays empty and
    // the closure just reports it.
    if (count > 0)
        loans = AudioVisualLoans::loansOf(db(), reader.number, today);
    // A loan whose item is gone cannot be scanned: mode 0 lists it at once,
    // for the librarian to tick.
    if (!all)
        loans.removeIf([](const AvLoan &l) { return !l.itemGone; });
    return [this, name = reader.name, count, loans, all] {
        Edit2->setText(name);
        Edit10->setText(QString::number(count));
        // Nothing can be returned for this reader, so the focus goes back to the reader number
        // with its text selected for overwriting.
        if (count == 0) {
            Messages::instance().info(QStringLiteral("该读者还未借阅音像资料物品！"));
            Edit1->selectAll();
            Edit1->setFocus();
            return;
        }
        // Mode 1 lists every loan ticked. In the other modes just the loans whose item is gone are
        // left here, and they start unticked. The loop only appends, so the list has to be empty
        // beforehand.
        for (const AvLoan &l : loans)
            appendLoan(l, all);
        Edit7->setFocus();
    };
}

// Adds the line and the m_rows entry in one step, which keeps their indexes equal. The tick is
// held only by the tree item, in its number column; m_rows knows nothing of it.
void TfrmYinXiangReturn::appendLoan(const AvLoan &loan, bool checked)
{
    auto *item = new QTreeWidgetItem(ListView1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ColNumber, checked ? Qt::Checked : Qt::Unchecked);
    item->setText(ColNumber, loan.item.number);
    item->setText(ColTitle, loan.item.title);
    item->setText(ColClass, loan.item.className);
    item->setText(ColPrice, loan.item.price);
    item->setText(ColPublisher, loan.item.publisher);
    item->setText(ColLent, DeskWidgets::dateText(loan.loanDate));
    item->setText(ColDue, DeskWidgets::dateText(loan.dueDate));
    item->setText(ColDays, QString::number(loan.days));
    item->setText(ColId, QString::number(loan.item.id));
    m_rows.append(loan);
}

void TfrmYinXiangReturn::setAllChecks(bool checked)
{
    // Changes the check boxes alone; m_rows keeps all its loans, and the ticks are read when the
    // return is saved.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(ColNumber, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmYinXiangReturn::SpeedButton4Click()
{
    setAllChecks(true);
}

void TfrmYinXiangReturn::SpeedButton7Click()
{
    setAllChecks(false);
}

void TfrmYinXiangReturn::SpeedButton3Click()
{
    Messages &m = Messages::instance();
    const QString number = Edit7->text().trimmed();
    // Outside mode 1 the number is looked up among the loans of the current reader, so a reader is
    // needed first.
    if (LoginState::instance().ReturnMode != 1) {
        if (!requireReader())
            return;
        QList<AvLoan> found;
        try {
            found = AudioVisualLoans::loansOf(db(), m_reader->number, Clock::today(), number);
        } catch (const DbError &e) {
            m.error(e.message());
            return;
        }
        // A loan is listed once however often its item is scanned.
        for (const AvLoan &l : found) {
            // Compares the loan's serial, not the item: if one number yields loans 4 and 5, the
            // first scan lists both and a second scan adds neither. Loans added here start ticked.
            if (std::none_of(m_rows.cbegin(), m_rows.cend(),
                             [&](const AvLoan &r) { return r.serial == l.serial; }))
                appendLoan(l);
        }
        Edit7->selectAll();
        Edit7->setFocus();
        return;
    }
    std::optional<QString> borrower;
    try {
        // No reader is required in this mode, because the number itself leads to one.
        borrower = AudioVisualLoans::borrowerOf(db(), number);
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    if (!borrower) {
        m.warning(QStringLiteral("还没有借出！"));
        Edit7->selectAll();
        Edit7->setFocus();
        return;
    }
    // Continues as if the borrower's number had been entered by hand: it is put into Edit1 and the
    // frame's SpeedButton1Click takes over.
    Edit1->setText(*borrower);
    SpeedButton1Click();
}

void TfrmYinXiangReturn::SpeedButton6Click()
{
    Messages &m = Messages::instance();
    if (!requireReader(QStringLiteral("请先输入读者编号或资料编号！")))
        return;
    if (m_rows.isEmpty()) {
        m.warning(QStringLiteral("该读者没有借阅音像资料物品！"));
        Edit1->setFocus();
        return;
    }
    auto c = commitFor<AvReturnCommit>();
    // Picks the loans by index: with three lines and ticks on the first and third, c.loans gets
    // m_rows 0 and 2. A list shorter than m_rows would make topLevelItem(i) null here.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (ListView1->topLevelItem(i)->checkState(ColNumber) == Qt::Checked)
            c.loans.append(m_rows.at(i));
    }
    // Stops a return without any ticked line before it reaches the database.
    if (c.loans.isEmpty()) {
        m.warning(QStringLiteral("请选中要归还的！"));
        return;
    }
    // The lambda uses c by reference, so it has to run before this method returns.
    commit([&] { AudioVisualLoans::giveBack(db(), c); }, QStringLiteral("归还成功！"));
}
