/*
 * Collects books and quantities for one reader and records them together as a hand-out. The reader
 * look-up fills the reader fields, then each book passes the quantity, number and stock checks
 * before addLine puts it on the pending list. That list is held twice, as rows of ListView1 for
 * display and as m_lines for the commit, and the two must stay in step row by row. Nothing is
 * written until BitBtn1Click copies the fields and m_lines into one HandOutCommit. After a
 * successful commit the form is cleared for the next reader.
 */
#include "circulation/handouts/bookffDlg.h"

#include "circulation/desks/DeskBookPickers.h"
#include "circulation/desks/DeskWidgets.h"
#include "circulation/desks/ReaderCheck.h"
#include "circulation/loans/Lending.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"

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
// The values are column positions in ListView1, so their order must match the header list given to
// listView in the constructor.
enum Column { ColNumber, ColTitle, ColQuantity, ColClass, ColPrice, ColPublisher, ColId };
}

TfrmBookFF::TfrmBookFF(const QSqlDatabase &db, QWidget *parent) : DeskWindow(parent), m_db(db)
{
    using namespace DeskWidgets;
    setObjectName(QStringLiteral("frmBookFF"));
    setWindowTitle(QStringLiteral("书籍发放"));
    resize(760, 480);
    Edit1 = edit(this, "Edit1");
    Edit2 = edit(this, "Edit2");
    Edit4 = edit(this, "Edit4");
    Edit7 = edit(this, "Edit7");
    Edit7->setStyleSheet(QStringLiteral("QLineEdit { background: #FBFBC6; }"));
    Edit3 = edit(this, "Edit3");
    SpeedButton1 = tool(this, "SpeedButton1", QStringLiteral("查询"));
    // The button stays hidden but enabled: Enter in Edit1 calls its click(), which still emits
    // clicked on a hidden button.
    SpeedButton1->hide();
    SpeedButton2 = tool(this, "SpeedButton2", QStringLiteral("…"));
    SpeedButton2->setToolTip(QStringLiteral("选择读者"));
    SpeedButton3 = tool(this, "SpeedButton3", QStringLiteral("添加"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("高级查询(&E)"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("发放【F5】"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("删除【F6】"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("清空【F7】"));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("关闭ESC"));
    ListView1 = listView(this, "ListView1",
                         { { QStringLiteral("书籍编号"), 120 },
                           { QStringLiteral("书籍名称"), 220 },
                           { QStringLiteral("发放数量"), 80 },
                           { QStringLiteral("书籍类型"), 120 },
                           { QStringLiteral("书籍价格"), 80 },
                           { QStringLiteral("出版社"), 150 },
                           { QStringLiteral("ID"), 1 } });

    auto *readerBox = new QGroupBox(QStringLiteral("发放人信息"), this);
    auto *rg = new QGridLayout(readerBox);
    rg->addWidget(new QLabel(QStringLiteral("读者编号"), this), 0, 0);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(Edit1);
    numberRow->addWidget(SpeedButton2);
    numberRow->addWidget(SpeedButton1);
    rg->addLayout(numberRow, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("读者名称"), this), 0, 2);
    rg->addWidget(Edit2, 0, 3);
    rg->addWidget(new QLabel(QStringLiteral("读者类型"), this), 0, 4);
    rg->addWidget(Edit4, 0, 5);
    auto *bookBox = new QGroupBox(QStringLiteral("书籍信息"), this);
    auto *bg = new QHBoxLayout(bookBox);
    bg->addWidget(new QLabel(QStringLiteral("发放数量："), this));
    bg->addWidget(Edit3);
    bg->addWidget(new QLabel(QStringLiteral("书籍编号"), this));
    bg->addWidget(Edit7);
    bg->addWidget(SpeedButton3);
    bg->addWidget(BitBtn5);
    auto *commands = new QHBoxLayout;
    commands->addStretch();
    for (QPushButton *b : { BitBtn1, BitBtn2, BitBtn3, BitBtn4 })
        commands->addWidget(b);
    auto *top = new QVBoxLayout(this);
    top->addWidget(readerBox);
    top->addWidget(bookBox);
    top->addWidget(ListView1, 1);
    top->addLayout(commands);
    top->addLayout(footer());

    // Enter moves through the form in working order. Edit1 runs the look-up, which jumps to the
    // quantity in Edit3 on success; Edit2 and Edit4 lead there by hand. Edit3 goes on to Edit7,
    // and Enter there adds the book and returns to Edit3.
    connect(Edit1, &QLineEdit::returnPressed, SpeedButton1, &QToolButton::click);
    // setFocus is overloaded, and qOverload<>() picks the version without a focus reason.
    connect(Edit2, &QLineEdit::returnPressed, Edit4, qOverload<>(&QWidget::setFocus));
    connect(Edit4, &QLineEdit::returnPressed, Edit3, qOverload<>(&QWidget::setFocus));
    connect(Edit3, &QLineEdit::returnPressed, Edit7, qOverload<>(&QWidget::setFocus));
    connect(Edit7, &QLineEdit::returnPressed, SpeedButton3, &QToolButton::click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmBookFF::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmBookFF::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmBookFF::SpeedButton3Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TfrmBookFF::BitBtn5Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmBookFF::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmBookFF::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmBookFF::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
}

// m_db may be the default-constructed connection of the constructor's default argument, so
// database work here goes through this method and not through m_db itself.
QSqlDatabase TfrmBookFF::db() const
{
    return Tdm::orMain(m_db);
}

void TfrmBookFF::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        BitBtn1Click();
        return;
    case Qt::Key_F6:
        BitBtn2Click();
        return;
    case Qt::Key_F7:
        BitBtn3Click();
        return;
    // QLineEdit lets the Enter key travel on to the dialog after emitting returnPressed. QDialog
    // would then click its default push button, so the key has to stop here.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // Enter belongs to the fields
    default:
        // Escape arrives here, and QDialog turns it into reject(), as the caption of BitBtn4
        // promises.
        QDialog::keyPressEvent(event);
    }
}

// Resets the form through the clear command, so lines left pending from an earlier showing are
// dropped.
void TfrmBookFF::FormShow()
{
    BitBtn3Click();
    Timer1->start();
}

// Serves the F7 command, the showing of the form and the end of a successful commit. Edit3 is not
// in the list of cleared fields, so the last quantity stays.
void TfrmBookFF::BitBtn3Click()
{
    showOperatorAndTime();
    for (QLineEdit *e : { Edit1, Edit2, Edit4, Edit7 })
        e->clear();
    // The rows and m_lines are emptied together, because a row's position is its index in m_lines.
    // QTreeWidget::clear keeps the column headers.
    ListView1->clear();
    m_lines.clear();
    Edit1->setFocus();
}

// Checks the typed number with the rules for the HandOut desk and today's date, and fills the
// reader fields only if the check passes. A database error is shown and leaves the fields as they
// were.
void TfrmBookFF::SpeedButton1Click()
{
    DeskReaderCheck check;
    try {
        check = checkDeskReader(db(), Edit1->text(), Clock::today(), Desk::HandOut);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    if (!check.passed()) {
        // A failed check has two outcomes: with showRefusal the reason is shown and the number
        // gets the focus again, otherwise the focus moves silently to the name in Edit2.
        if (check.showRefusal) {
            Messages::instance().warning(check.refusal);
            Edit1->setFocus();
        } else {
            Edit2->setFocus();
        }
        return;
    }
    // The typed number is replaced by the one in the reader's record, and check.reader is
    // dereferenced only here, after passed().
    Edit1->setText(check.reader->number);
    Edit2->setText(check.reader->name);
    Edit4->setText(check.reader->type);
    Edit3->setFocus();
}

void TfrmBookFF::SpeedButton2Click()
{
    // The look-up is handed over as a callback, so a picked number gets the same check as a typed
    // one.
    pickReader(Edit1, [this] { SpeedButton1Click(); });
}

// Adds the book in Edit7 with the quantity in Edit3. Every early return comes before addLine, so a
// refused or cancelled entry leaves the pending list unchanged.
void TfrmBookFF::SpeedButton3Click()
{
    Messages &m = Messages::instance();
    int quantity = 0;
    // An empty text means the quantity is valid and has been stored in quantity.
    const QString refusal = HandOuts::quantityError(Edit3->text(), &quantity);
    if (!refusal.isEmpty()) {
        m.warning(refusal);
        if (!Edit3->text().trimmed().isEmpty())
            Edit3->clear();
        Edit3->setFocus();
        return;
    }
    const QString number = Edit7->text().trimmed();
    if (number.isEmpty()) {
        m.warning(QStringLiteral("请输入书籍编号！"));
        Edit7->setFocus();
        return;
    }
    std::optional<ItemRow> book;
    try {
        const QList<ItemRow> books = Lending::findItems(db(), ItemField::Number, number);
        if (books.isEmpty()) {
            m.warning(QStringLiteral("没有找到该书籍编号！"));
            Edit7->selectAll();
            Edit7->setFocus();
            return;
        }
        book = books.first();
        // Several books can share one number, and then the user has to choose. The picker gets a
        // query built from the same field and number as the search above.
        if (books.size() > 1) {
            DeskBookPickers *pickers = DeskBookPickers::current();
            const ItemQuery q = Lending::itemQuery(ItemField::Number, number);
            const std::optional<qint64> chosen
                = pickers ? pickers->chooseBook(Edit7, db(), q.sql, q.binds) : std::nullopt;
            // No choice, or no picker available, ends the command without a message; the number
            // stays in Edit7 for another try.
            if (!chosen)
                return;
            // The picker yields only an ID, so the full row is read here. It can be missing if the
            // book was removed in the meantime.
            book = Lending::item(db(), *chosen);
            if (!book)
                return;
        }
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    // The lines already pending for the book count against its stock too.
    if (!HandOuts::covers(*book, m_lines, quantity)) {
        m.warning(HandOuts::shortStockText());
        Edit7->setFocus();
        return;
    }
    addLine(*book, quantity);
    Edit7->clear();
    // The quantity is kept but selected, so Enter reuses it for the next book and typing replaces
    // it.
    Edit3->selectAll();
    Edit3->setFocus();
}

// Appends the book to the view and to m_lines, both at the end, which keeps row n equal to
// m_lines[n]. Sorting the view would break this. Adding the same book twice gives two lines, which
// are not merged.
void TfrmBookFF::addLine(const ItemRow &book, int quantity)
{
    auto *item = new QTreeWidgetItem(ListView1);
    item->setText(ColNumber, book.number);
    item->setText(ColTitle, book.title);
    item->setText(ColQuantity, QString::number(quantity));
    item->setText(ColClass, book.className);
    item->setText(ColPrice, book.price);
    item->setText(ColPublisher, book.publisher);
    item->setText(ColId, QString::number(book.id));
    m_lines.append({ book, quantity });
}

void TfrmBookFF::BitBtn5Click()
{
    DeskBookPickers *pickers = DeskBookPickers::current();
    if (!pickers)
        return;
    if (const std::optional<QString> number = pickers->pickNumber(Edit3, ItemKind::books())) {
        // The picked number goes through the normal add command. If the quantity is then refused,
        // the number remains in Edit7, since only a successful add clears it.
        Edit7->setText(*number);
        SpeedButton3Click();
    }
}

void TfrmBookFF::BitBtn2Click()
{
    // The result is the index of the removed row, or negative if none was removed, and the same
    // index is then taken out of m_lines.
    const int row = DeskWidgets::removeSelectedLine(ListView1);
    if (row >= 0)
        m_lines.removeAt(row);
}

void TfrmBookFF::BitBtn1Click()
{
    Messages &m = Messages::instance();
    if (m_lines.isEmpty()) {
        m.warning(QStringLiteral("请输入书籍信息！"));
        Edit7->setFocus();
        return;
    }
    if (!m.confirm(QStringLiteral("是否确定书籍发放？"), QStringLiteral("提示"), Messages::Icon::Warning))
        return;
    HandOutCommit c;
    // The reader fields are taken as they stand in the edits, whether the look-up filled them or
    // they were typed.
    c.readerNo = Edit1->text().trimmed();
    c.readerName = Edit2->text();
    c.readerType = Edit4->text();
    c.operatorName = LoginState::instance().OperatorName;
    c.today = Clock::today();
    c.lines = m_lines;
    // A refusal writes nothing: the pending list stays for a retry.
    if (runCommit([&] { HandOuts::commit(db(), c); }, QStringLiteral("书籍发放成功！")))
        BitBtn3Click();
}
