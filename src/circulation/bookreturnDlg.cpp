/*
 * Runs the desk where a reader's borrowed books are taken back. A lookup by reader number checks
 * the reader, loads the rates and fills the loan list; ticking rows decides what is charged and
 * what is returned. ReturnMode decides how books enter the list: with 1 the lookup lists the
 * reader's loans at once, and a book number leads to its borrower; otherwise the reader comes
 * first and books are added one by one. The checked reader, the rates and the rows are shared
 * state that is dropped together when the reader number is edited. A commit writes the ticked rows
 * and then clears the desk.
 */
#include "circulation/bookreturnDlg.h"

#include "circulation/CardDevices.h"
#include "circulation/CirculationDb.h"
#include "circulation/Deposits.h"
#include "circulation/DeskBookPickers.h"
#include "circulation/DeskParts.h"
#include "circulation/DeskRefusal.h"
#include "circulation/ReaderCheck.h"
#include "circulation/ReaderPhoto.h"
#include "circulation/readerczDlg.h"
#include "circulation/selreaderDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace circulation;

namespace {
// The values are column indexes, so their order must match the header list given to listView in
// the constructor. ColNumber also carries the tick box that tickedRows reads.
enum Column {
    ColNumber,
    ColTitle,
    ColClass,
    ColPrice,
    ColPublisher,
    ColLent,
    ColDue,
    ColDays,
    ColRent,
    ColOverdue,
    ColFine,
    ColId
};

QLabel *caption(QWidget *parent, const QString &text)
{
    return new QLabel(text, parent);
}

// Creates an empty label that is filled later. The object name makes it reachable through
// findChild.
QLabel *named(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Pads month and day, so 5 March 2024 gives "2024-03-05". An invalid date gives an empty string,
// which leaves the cell blank.
QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// Builds the widgets first, then the layouts that place them, and connects signals last, so no
// slot of this class can run on a widget pointer that is not set yet.
Tfrmbookreturn::Tfrmbookreturn(const QSqlDatabase &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    using namespace DeskParts;
    setObjectName(QStringLiteral("frmbookreturn"));
    setWindowTitle(QStringLiteral("书籍归还"));

    Edit1 = edit(this, "Edit1");
    Edit7 = edit(this, "Edit7");
    Edit2 = edit(this, "Edit2", true);
    Edit3 = edit(this, "Edit3", true);
    Edit4 = edit(this, "Edit4", true);
    Edit10 = edit(this, "Edit10", true);
    Edit11 = edit(this, "Edit11");
    Image1 = named(this, "Image1");
    Image1->setFixedSize(110, 140);
    // Stretches the picture to the fixed 110 by 140 label whatever its own proportions are.
    Image1->setScaledContents(true);
    SpeedButton1 = tool(this, "SpeedButton1", QStringLiteral("查询"));
    // Stays hidden but is still in use: Enter in Edit1 clicks it from code, and that starts the
    // reader lookup.
    SpeedButton1->hide();
    SpeedButton8 = tool(this, "SpeedButton8", QStringLiteral("读卡"));
    SpeedButton8->hide();
    SpeedButton3 = tool(this, "SpeedButton3", QStringLiteral("…"));
    SpeedButton5 = tool(this, "SpeedButton5", QStringLiteral("…"));
    SpeedButton5->setToolTip(QStringLiteral("选择读者"));
    SpeedButton13 = tool(this, "SpeedButton13", QStringLiteral("读身份证"));
    SpeedButton2 = tool(this, "SpeedButton2", QStringLiteral("从押金里扣"));
    // Twelve columns in the order of the Column enum. The ID column is one pixel wide, so it holds
    // the book ID without taking up room.
    ListView1 = listView(this, "ListView1",
                         { { QStringLiteral("书籍编号"), 150 },
                           { QStringLiteral("书籍名称"), 250 },
                           { QStringLiteral("书籍类型"), 150 },
                           { QStringLiteral("书籍价格"), 100 },
                           { QStringLiteral("出版社"), 200 },
                           { QStringLiteral("借阅日期"), 100 },
                           { QStringLiteral("应还日期"), 100 },
                           { QStringLiteral("借出天数"), 100 },
                           { QStringLiteral("租金金额"), 100 },
                           { QStringLiteral("超期天数"), 100 },
                           { QStringLiteral("罚款金额"), 100 },
                           { QStringLiteral("ID"), 1 } });
    Label6 = named(this, "Label6");
    Label9 = named(this, "Label9");
    Label15 = named(this, "Label15");
    Label12 = named(this, "Label12");
    Label13 = named(this, "Label13");
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("归还【F5】"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("选中全部"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("取消选中"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("清空【F7】"));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("关闭ESC"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    auto *toolbar = new QHBoxLayout;
    // The same five buttons appear twice, here through repeat and below the list as the buttons
    // themselves. A new command has to be added to both loops.
    for (QPushButton *b : { BitBtn1, BitBtn2, BitBtn5, BitBtn3, BitBtn4 })
        toolbar->addWidget(repeat(this, b));
    toolbar->addStretch();

    auto *readerBox = new QGroupBox(QStringLiteral("读者信息"), this);
    auto *g = new QGridLayout(readerBox);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(Edit1);
    numberRow->addWidget(SpeedButton5);
    numberRow->addWidget(SpeedButton1);
    numberRow->addWidget(SpeedButton8);
    auto *bookRow = new QHBoxLayout;
    bookRow->addWidget(Edit7);
    bookRow->addWidget(SpeedButton3);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(Edit11);
    idRow->addWidget(SpeedButton13);
    g->addWidget(caption(this, QStringLiteral("读者编号【F2】")), 0, 0);
    g->addLayout(numberRow, 0, 1);
    g->addWidget(caption(this, QStringLiteral("书籍编号【F3】")), 0, 2);
    g->addLayout(bookRow, 0, 3);
    g->addWidget(caption(this, QStringLiteral("读者姓名")), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(caption(this, QStringLiteral("读者性别")), 1, 2);
    g->addWidget(Edit3, 1, 3);
    g->addWidget(caption(this, QStringLiteral("读者类型")), 2, 0);
    g->addWidget(Edit4, 2, 1);
    g->addWidget(caption(this, QStringLiteral("借阅数量")), 2, 2);
    g->addWidget(Edit10, 2, 3);
    g->addWidget(caption(this, QStringLiteral("身份证号")), 3, 0);
    g->addLayout(idRow, 3, 1, 1, 3);

    auto *photoBox = new QGroupBox(QStringLiteral("读者照片"), this);
    auto *photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(Image1);

    auto *upper = new QHBoxLayout;
    upper->addWidget(readerBox, 1);
    upper->addWidget(photoBox);
    auto *totals = new QHBoxLayout;
    totals->addWidget(caption(this, QStringLiteral("应收罚款：")));
    totals->addWidget(Label6);
    totals->addWidget(caption(this, QStringLiteral("应收租金：")));
    totals->addWidget(Label9);
    totals->addWidget(caption(this, QStringLiteral("合计：")));
    totals->addWidget(Label15);
    totals->addWidget(SpeedButton2);
    totals->addStretch();
    auto *commands = new QHBoxLayout;
    commands->addStretch();
    for (QPushButton *c : { BitBtn1, BitBtn2, BitBtn5, BitBtn3, BitBtn4 })
        commands->addWidget(c);
    auto *footer = new QHBoxLayout;
    footer->addWidget(caption(this, QStringLiteral("操作员：")));
    footer->addWidget(Label12);
    footer->addStretch();
    footer->addWidget(Label13);

    auto *top = new QVBoxLayout(this);
    top->addLayout(toolbar);
    top->addLayout(upper);
    top->addWidget(ListView1, 1);
    top->addLayout(totals);
    top->addLayout(commands);
    top->addLayout(footer);
    DeskParts::makeDesk(this, 792, 504);

    connect(Edit1, &QLineEdit::returnPressed, SpeedButton1, &QToolButton::click);
    // textEdited fires for typing but not for setText. The lookup can therefore write the number
    // back into Edit1 without dropping the reader it has just loaded.
    connect(Edit1, &QLineEdit::textEdited, this, &Tfrmbookreturn::dropReader);
    connect(Edit7, &QLineEdit::returnPressed, SpeedButton3, &QToolButton::click);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrmbookreturn::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tfrmbookreturn::SpeedButton3Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &Tfrmbookreturn::SpeedButton5Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &Tfrmbookreturn::SpeedButton13Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrmbookreturn::SpeedButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmbookreturn::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmbookreturn::BitBtn2Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tfrmbookreturn::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmbookreturn::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfrmbookreturn::BitBtn4Click);
    connect(Timer1, &QTimer::timeout, this, &Tfrmbookreturn::Timer1Timer);
    // A tick changed by the operator refreshes the totals here. Changes made by code run under
    // m_filling and are skipped, so that code has to call updateTotals itself.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this] {
        if (!m_filling)
            updateTotals();
    });
}

// Resolved again at each use from the connection given to the constructor; callers should come
// through here and not use m_db directly.
QSqlDatabase Tfrmbookreturn::db() const
{
    return circulationDb(m_db);
}

void Tfrmbookreturn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Resetting then would wipe a return in progress.
    if (!event->spontaneous())
        FormShow();
}

void Tfrmbookreturn::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}

void Tfrmbookreturn::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        Edit1->setFocus();
        return;
    case Qt::Key_F3:
        Edit7->setFocus();
        return;
    case Qt::Key_F5:
        BitBtn1Click();
        return;
    case Qt::Key_F7:
        BitBtn3Click();
        return;
    // A line edit passes Enter on to the dialog after emitting returnPressed, and QDialog would
    // answer it by clicking a default button. Swallowing the key keeps a scan that ends in Enter
    // from setting off a command.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Tfrmbookreturn::FormShow()
{
    BitBtn3Click();
    Timer1->start();
}

void Tfrmbookreturn::Timer1Timer()
{
    Label13->setText(DeskParts::clockText());
}

// Empties the widget and m_rows together, because tickedRows pairs them by index. The totals are
// set to "0" directly, with no row left to add up.
void Tfrmbookreturn::clearList()
{
    m_filling = true;
    ListView1->clear();
    m_rows.clear();
    m_filling = false;
    for (QLabel *l : { Label6, Label9, Label15 })
        l->setText(QStringLiteral("0"));
}

// Leaves Edit1 alone, since this also runs while the operator is typing a new number there.
void Tfrmbookreturn::dropReader()
{
    // The list and its totals belong to the reader who passed the check.
    m_reader.reset();
    for (QLineEdit *e : { Edit2, Edit3, Edit4, Edit10, Edit11 })
        e->clear();
    Image1->clear();
    clearList();
}

// Full reset of the desk, used on opening, by F7 and after a successful return.
void Tfrmbookreturn::BitBtn3Click()
{
    dropReader();
    // The timer's first tick comes a second after it starts, so the clock is set here to avoid a
    // blank label.
    Label13->setText(DeskParts::clockText());
    Label12->setText(LoginState::instance().OperatorName);
    Edit1->clear();
    Edit7->clear();
    Edit1->setFocus();
}

void Tfrmbookreturn::BitBtn4Click()
{
    close();
}

// Loads everything into local variables first and touches the screen only afterwards. Other ways
// of finding a reader put the number into Edit1 and call this, so they go through the same check.
void Tfrmbookreturn::SpeedButton1Click()
{
    // Read once, so the reader check and the charges use the same day even if midnight passes
    // between them.
    const QDate today = Clock::today();
    DeskReaderCheck check;
    Rates rates;
    int count = 0;
    QList<LoanRow> loans;
    const bool listAll = LoginState::instance().ReturnMode == 1;
    try {
        check = checkDeskReader(db(), Edit1->text(), today, Desk::Return);
        if (check.passed()) {
            // check.reader is read only after passed() has confirmed the check.
            rates = Rates::books(db(), check.reader->type);
            count = Returns::loanCount(db(), check.reader->number);
            if (count > 0 && listAll)
                loans = Returns::loansOf(db(), check.reader->number, rates, today);
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Comes after the queries: a database error returns above and leaves the previous reader and
    // list as they were. It must also come before the fields are filled, or it would clear them
    // again.
    dropReader();
    if (!check.passed()) {
        Messages::instance().warning(check.refusal);
        if (check.selectsAll())
            Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    const Reader &r = *check.reader;
    Edit1->setText(r.number);
    Edit2->setText(r.name);
    Edit11->setText(r.idNumber);
    Edit3->setText(r.sex);
    Edit4->setText(r.type);
    ReaderPhoto::show(Image1, r.image);
    Edit10->setText(QString::number(count));
    m_reader = r;
    // Kept for books scanned later, so they are charged at the rates loaded with this reader.
    m_rates = rates;
    // The reader stays loaded even without loans, and the totals keep the "0" set by dropReader.
    if (count == 0) {
        Messages::instance().info(QStringLiteral("该读者还未借阅书籍！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    // Outside ReturnMode 1 loans is empty here, so the list starts blank and is filled by
    // SpeedButton3Click.
    for (const LoanRow &row : loans)
        appendLoan(row);
    updateTotals();
    Edit7->setFocus();
}

// Adds one loan, ticked, to the widget and to m_rows. Both grow at the end, so item i and
// m_rows[i] are the same loan; sorting the widget alone would break that. The caller refreshes the
// totals after its last row.
void Tfrmbookreturn::appendLoan(const LoanRow &row)
{
    // Each cell set below would otherwise emit itemChanged and recompute the totals, about a dozen
    // times for a single row.
    m_filling = true;
    auto *item = new QTreeWidgetItem(ListView1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ColNumber, Qt::Checked);
    item->setText(ColNumber, row.book.number);
    item->setText(ColTitle, row.book.displayTitle());
    item->setText(ColClass, row.book.className);
    item->setText(ColPrice, row.book.price);
    item->setText(ColPublisher, row.book.publisher);
    item->setText(ColLent, dateText(row.loanDate));
    item->setText(ColDue, dateText(row.dueDate));
    item->setText(ColDays, QString::number(row.charge.loanDays));
    item->setText(ColRent, row.charge.rent.toString());
    item->setText(ColOverdue, row.charge.overdueText());
    item->setText(ColFine, row.charge.fine.toString());
    item->setText(ColId, QString::number(row.book.id));
    m_rows.append(row);
    m_filling = false;
}

// Matches ticks to loans by position. With three rows and the second unticked, it returns rows 0
// and 2 in list order.
QList<LoanRow> Tfrmbookreturn::tickedRows() const
{
    QList<LoanRow> ticked;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (ListView1->topLevelItem(i)->checkState(ColNumber) == Qt::Checked)
            ticked.append(m_rows.at(i));
    }
    return ticked;
}

// Recomputes from the ticked rows each time instead of adding and subtracting, so the labels
// cannot drift from the ticks. Unticking a loan takes out both its fine and its rent.
void Tfrmbookreturn::updateTotals()
{
    const Returns::Totals t = Returns::totals(tickedRows());
    Label6->setText(t.fines.toString());
    Label9->setText(t.rents.toString());
    Label15->setText(t.total().toString());
}

// Holds back the per-item updates and computes the totals once at the end: 20 rows cost one pass
// instead of up to 20.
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

// Handles a book number in one of two ways. Outside ReturnMode 1 it adds the current reader's
// loans of that book to the list; in ReturnMode 1 it finds who has the book and loads that reader.
void Tfrmbookreturn::SpeedButton3Click()
{
    Messages &m = Messages::instance();
    const QString number = Edit7->text().trimmed();
    const QDate today = Clock::today();
    if (LoginState::instance().ReturnMode != 1) {
        if (!m_reader) {
            m.warning(QStringLiteral("请先输入读者编号！"));
            Edit1->setFocus();
            return;
        }
        QList<LoanRow> found;
        try {
            found = Returns::loansOfBook(db(), m_reader->number, number, m_rates, today);
        } catch (const DbError &e) {
            m.error(e.message());
            return;
        }
        // A loan is listed once however often its book is scanned.
        for (const LoanRow &row : found) {
            // Compared by loan serial and not by book number, so separate loans that share a
            // number can each be listed.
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

    QString borrower;
    try {
        const QList<BookRow> books = Lending::findBooks(db(), BookField::Number, number);
        if (books.isEmpty()) {
            m.warning(QStringLiteral("没有找到该书籍编号！"));
            Edit7->selectAll();
            Edit7->setFocus();
            return;
        }
        qint64 id = books.first().id;
        // One match is used directly. With two or more the operator picks one, and without a
        // picker or a choice the desk stays unchanged.
        if (books.size() > 1) {
            DeskBookPickers *pickers = DeskBookPickers::current();
            const BookQuery q = Lending::bookQuery(BookField::Number, number);
            const std::optional<qint64> chosen
                = pickers ? pickers->chooseBook(Edit7, db(), q.sql, q.binds) : std::nullopt;
            if (!chosen)
                return;
            id = *chosen;
        }
        borrower = Returns::borrowerOf(db(), id);
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    // An empty borrower is taken to mean that the book is not on loan.
    if (borrower.isEmpty()) {
        m.warning(QStringLiteral("此书还没有借出！"));
        Edit7->selectAll();
        Edit7->setFocus();
        return;
    }
    // setText does not trigger the lookup, so it is called explicitly. It rebuilds the list with
    // every loan ticked, even if the borrower is the reader already shown.
    Edit1->setText(borrower);
    SpeedButton1Click();
}

void Tfrmbookreturn::SpeedButton5Click()
{
    if (const std::optional<QString> number = TfrmSelReader::pickBelow(Edit1)) {
        Edit1->setText(*number);
        SpeedButton1Click();
    }
}

void Tfrmbookreturn::SpeedButton13Click()
{
    // The lookup is handed over as a callback, so a reader found this way passes the same desk
    // check as a typed number.
    CardDevices::ReadIdCardAtDesk(db(), Edit11, Edit1, [this] { SpeedButton1Click(); });
}

// Returns the ticked loans. The tests run from reader to rows to ticks, so the message names the
// first thing lacking.
void Tfrmbookreturn::BitBtn1Click()
{
    Messages &m = Messages::instance();
    if (!m_reader) {
        m.warning(QStringLiteral("请先输入读者编号或书籍编号！"));
        Edit1->setFocus();
        return;
    }
    if (m_rows.isEmpty()) {
        m.warning(QStringLiteral("该读者没有借阅图书！"));
        Edit1->setFocus();
        return;
    }
    ReturnCommit c;
    c.readerNo = m_reader->number;
    c.operatorName = LoginState::instance().OperatorName;
    c.today = Clock::today();
    c.oneToOne = LoginState::instance().OneToOne == 1;
    c.loans = tickedRows();
    if (c.loans.isEmpty()) {
        m.warning(QStringLiteral("请选中要归还的书籍！"));
        return;
    }
    try {
        // Both failures return before the reset below, so the reader, the list and the ticks stay
        // in place for another try.
        Returns::commit(db(), c);
    } catch (const DeskRefusal &refusal) {
        m.warning(refusal.message());
        return;
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    m.info(QStringLiteral("书籍归还成功！"));
    BitBtn3Click();
}

// Passes the ticked total, fines and rents together, to the deposit deduction. It does nothing
// without a reader, without rows or when the total is zero, as when no row is ticked.
void Tfrmbookreturn::SpeedButton2Click()
{
    if (!m_reader || m_rows.isEmpty())
        return;
    const Money total = Returns::totals(tickedRows()).total();
    if (total.isZero())
        return;
    TfrmReaderCz::deduct(m_reader->number, total.toString(), Deposits::bookRentNote());
}
