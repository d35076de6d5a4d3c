/*
 * Runs the book lending desk: a reader is looked up, books are gathered in a list, and the list is
 * lent in one go. Every way of naming a reader leads to SpeedButton1Click, which alone fills
 * m_reader, m_rules and m_loans; dropReader empties them. Books enter through addBook, which needs
 * a reader first and appends to both ListView1 and m_pending, whose rows must stay in step.
 * Nothing is lent until BitBtn1Click passes the list to Lending::commit, where quota and stock are
 * judged again.
 */
#include "circulation/booklendDlg.h"

#include "circulation/CardDevices.h"
#include "circulation/CirculationDb.h"
#include "circulation/DeskBookPickers.h"
#include "circulation/DeskParts.h"
#include "circulation/DeskRefusal.h"
#include "circulation/ReaderCheck.h"
#include "circulation/ReaderPhoto.h"
#include "circulation/booklendokDlg.h"
#include "circulation/selreaderDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/LoginState.h"
#include "core/Messages.h"

#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace circulation;

namespace {
// The order matches the headings given to listView in the constructor; ColId and ColSecrecy sit
// under headings with widths of 1 and 0.
enum Column { ColNumber, ColTitle, ColClass, ColPrice, ColPublisher, ColDue, ColId, ColSecrecy };

QLabel *caption(QWidget *parent, const QString &text)
{
    return new QLabel(text, parent);
}
} // namespace

// Builds the widgets, then the layouts, then the connections. No reader or book data is read here;
// FormShow loads the names each time the desk opens.
TfrmbookLend::TfrmbookLend(const QSqlDatabase &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    using namespace DeskParts;
    setObjectName(QStringLiteral("frmbookLend"));
    setWindowTitle(QStringLiteral("书籍借阅"));

    Edit1 = edit(this, "Edit1");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // A typed name must not become an entry of the list, which holds only names read from 读者资料.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->lineEdit()->installEventFilter(this);
    Edit3 = edit(this, "Edit3", true);
    Edit4 = edit(this, "Edit4", true);
    Edit11 = edit(this, "Edit11");
    Edit5 = edit(this, "Edit5", true);
    Edit6 = edit(this, "Edit6", true);
    Edit10 = edit(this, "Edit10", true);
    Edit10->setStyleSheet(QStringLiteral("QLineEdit { color: red; }"));
    Edit12 = edit(this, "Edit12", true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(110, 140);
    Image1->setScaledContents(true);
    Edit7 = edit(this, "Edit7");
    Edit9 = edit(this, "Edit9");
    Edit8 = edit(this, "Edit8");
    SpeedButton1 = tool(this, "SpeedButton1", QStringLiteral("查询"));
    // Hidden but still in use: Enter in Edit1 clicks it, and click works on a hidden button as
    // long as it is enabled.
    SpeedButton1->hide();
    SpeedButton8 = tool(this, "SpeedButton8", QStringLiteral("读卡"));
    SpeedButton8->hide();
    SpeedButton5 = tool(this, "SpeedButton5", QStringLiteral("…"));
    SpeedButton5->setToolTip(QStringLiteral("选择读者"));
    SpeedButton13 = tool(this, "SpeedButton13", QStringLiteral("读身份证"));
    SpeedButton12 = tool(this, "SpeedButton12", QStringLiteral("已借信息"));
    SpeedButton9 = tool(this, "SpeedButton9", QStringLiteral("…"));
    SpeedButton9->setToolTip(QStringLiteral("选择书籍"));
    ListView1 = listView(this, "ListView1",
                         { { QStringLiteral("书籍编号"), 150 },
                           { QStringLiteral("书籍名称"), 250 },
                           { QStringLiteral("书籍类型"), 150 },
                           { QStringLiteral("书籍价格"), 100 },
                           { QStringLiteral("出版社"), 200 },
                           { QStringLiteral("应还日期"), 100 },
                           { QStringLiteral("ID"), 1 },
                           { QStringLiteral("密级"), 0 } });
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("借阅【F5】"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("删除【F6】"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("清空【F7】"));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("关闭ESC"));
    Label12 = new QLabel(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label13 = new QLabel(this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only the interval is set; FormShow starts the timer and hideEvent stops it, so a hidden desk
    // does not tick.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmbookLend::Timer1Timer);

    auto *toolbar = new QHBoxLayout;
    for (QPushButton *b : { BitBtn1, BitBtn2, BitBtn3, BitBtn4 })
        toolbar->addWidget(repeat(this, b));
    toolbar->addStretch();

    auto *readerBox = new QGroupBox(QStringLiteral("读者信息"), this);
    auto *g = new QGridLayout(readerBox);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(Edit1);
    numberRow->addWidget(SpeedButton5);
    numberRow->addWidget(SpeedButton1);
    numberRow->addWidget(SpeedButton8);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(Edit11);
    idRow->addWidget(SpeedButton13);
    auto *loansRow = new QHBoxLayout;
    loansRow->addWidget(Edit10);
    loansRow->addWidget(SpeedButton12);
    auto *renewRow = new QHBoxLayout;
    renewRow->addWidget(Edit12);
    renewRow->addWidget(caption(this, QStringLiteral("次")));
    g->addWidget(caption(this, QStringLiteral("读者编号【F2】")), 0, 0);
    g->addLayout(numberRow, 0, 1);
    g->addWidget(caption(this, QStringLiteral("读者姓名")), 0, 2);
    g->addWidget(ComboBox1, 0, 3);
    g->addWidget(caption(this, QStringLiteral("读者性别")), 1, 0);
    g->addWidget(Edit3, 1, 1);
    g->addWidget(caption(this, QStringLiteral("读者类型")), 1, 2);
    g->addWidget(Edit4, 1, 3);
    g->addWidget(caption(this, QStringLiteral("身份证号")), 2, 0);
    g->addLayout(idRow, 2, 1, 1, 3);
    g->addWidget(caption(this, QStringLiteral("可借数量")), 3, 0);
    g->addWidget(Edit5, 3, 1);
    g->addWidget(caption(this, QStringLiteral("可借天数")), 3, 2);
    g->addWidget(Edit6, 3, 3);
    g->addWidget(caption(this, QStringLiteral("已借数量")), 4, 0);
    g->addLayout(loansRow, 4, 1);
    g->addWidget(caption(this, QStringLiteral("允许续借")), 4, 2);
    g->addLayout(renewRow, 4, 3);

    auto *photoBox = new QGroupBox(QStringLiteral("读者照片"), this);
    auto *photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(Image1);

    auto *bookBox = new QGroupBox(QStringLiteral("书籍信息"), this);
    auto *b = new QHBoxLayout(bookBox);
    b->addWidget(caption(this, QStringLiteral("书籍编号【F3】")));
    b->addWidget(Edit7);
    b->addWidget(SpeedButton9);
    b->addWidget(caption(this, QStringLiteral("标准ISBN")));
    b->addWidget(Edit9);
    b->addWidget(caption(this, QStringLiteral("书籍名称")));
    b->addWidget(Edit8);

    auto *upper = new QHBoxLayout;
    upper->addWidget(readerBox, 1);
    upper->addWidget(photoBox);
    auto *commands = new QHBoxLayout;
    commands->addStretch();
    for (QPushButton *c : { BitBtn1, BitBtn2, BitBtn3, BitBtn4 })
        commands->addWidget(c);
    auto *footer = new QHBoxLayout;
    footer->addWidget(caption(this, QStringLiteral("操作员：")));
    footer->addWidget(Label12);
    footer->addStretch();
    footer->addWidget(Label13);

    auto *top = new QVBoxLayout(this);
    top->addLayout(toolbar);
    top->addLayout(upper);
    top->addWidget(bookBox);
    top->addWidget(ListView1, 1);
    top->addLayout(commands);
    top->addLayout(footer);
    DeskParts::makeDesk(this, 792, 504);

    connect(Edit1, &QLineEdit::returnPressed, SpeedButton1, &QToolButton::click);
    // textEdited fires for the user's edits only, not for setText, so the look-up can write the
    // number back into Edit1 without dropping the reader it has just found.
    connect(Edit1, &QLineEdit::textEdited, this, &TfrmbookLend::dropReader);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmbookLend::SpeedButton1Click);
    // activated fires on the user's choice only, so filling or clearing the box in code starts no
    // look-up.
    connect(ComboBox1, &QComboBox::activated, this, &TfrmbookLend::ComboBox1Select);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmbookLend::SpeedButton5Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &TfrmbookLend::SpeedButton13Click);
    connect(SpeedButton12, &QToolButton::clicked, this, &TfrmbookLend::SpeedButton12Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &TfrmbookLend::SpeedButton9Click);
    // Despite their names, these three slots run on the Enter key, not when a field gains focus.
    connect(Edit7, &QLineEdit::returnPressed, this, &TfrmbookLend::Edit7Enter);
    connect(Edit8, &QLineEdit::returnPressed, this, &TfrmbookLend::Edit8Enter);
    connect(Edit9, &QLineEdit::returnPressed, this, &TfrmbookLend::Edit9Enter);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmbookLend::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmbookLend::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmbookLend::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmbookLend::BitBtn4Click);
}

// Asked anew for each use, so a desk without its own connection follows the data module's current
// one.
QSqlDatabase TfrmbookLend::db() const
{
    return circulationDb(m_db);
}

QList<qint64> TfrmbookLend::pendingIds() const
{
    QList<qint64> ids;
    for (const Pending &p : m_pending)
        ids << p.book.id;
    return ids;
}

void TfrmbookLend::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window;
    // running FormShow then would wipe a half-entered lending.
    if (!event->spontaneous())
        FormShow();
}

void TfrmbookLend::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TfrmbookLend::keyPressEvent(QKeyEvent *event)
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
    case Qt::Key_F6:
        BitBtn2Click();
        return;
    case Qt::Key_F7:
        BitBtn3Click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter belongs to the fields, never to a default button.
        return;
    default:
        QDialog::keyPressEvent(event); // Esc hides the desk
    }
}

bool TfrmbookLend::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name box looks the typed name up; the box itself would
    // only react to a name of its list.
    if (watched == ComboBox1->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ComboBox1Select();
            // Consuming the key keeps the box from handling it as well and stops it from reaching
            // the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reloads the names on each show, so readers added meanwhile appear. A database error is shown but
// does not stop the desk from opening with the names read so far.
void TfrmbookLend::FormShow()
{
    QStringList names;
    try {
        QSqlQuery q = Db::exec(db(),
                               QStringLiteral("SELECT DISTINCT \"读者姓名\" FROM \"读者资料\" "
                                              "WHERE \"读者姓名\" IS NOT NULL AND \"读者姓名\" <> ''"));
        while (q.next())
            names << q.value(0).toString();
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    QCollator pinyin(QLocale(QLocale::Chinese, QLocale::China));
    std::sort(names.begin(), names.end(), pinyin);
    ComboBox1->clear();
    ComboBox1->addItems(names);
    SpeedButton9->setEnabled(DeskBookPickers::current() != nullptr);
    // Must follow addItems: filling an empty box makes its first name current, and the reset
    // blanks that text.
    BitBtn3Click();
    Timer1->start();
}

void TfrmbookLend::Timer1Timer()
{
    Label13->setText(DeskParts::clockText());
}

void TfrmbookLend::BitBtn3Click()
{
    dropReader();
    Label13->setText(DeskParts::clockText());
    Label12->setText(LoginState::instance().OperatorName);
    for (QLineEdit *e : { Edit1, Edit3, Edit4, Edit11, Edit5, Edit6, Edit10, Edit12, Edit7, Edit9, Edit8 })
        e->clear();
    ComboBox1->setEditText(QString());
    // The list and m_pending are emptied together, since row numbers in one are used as indexes
    // into the other.
    ListView1->clear();
    m_pending.clear();
    Edit1->setFocus();
}

void TfrmbookLend::BitBtn4Click()
{
    close();
}

// Forgets the reader but not the books already listed. Edit1 is left alone because this runs on
// each edit of it, and clearing it would eat the typed character.
void TfrmbookLend::dropReader()
{
    // The fields shown are always those of the reader the desk would act on.
    m_reader.reset();
    m_rules = LoanRules();
    m_loans = 0;
    for (QLineEdit *e : { Edit3, Edit4, Edit11, Edit5, Edit6, Edit10, Edit12 })
        e->clear();
    Image1->clear();
}

// Collects the check, the loan count and the rules in locals first, so a database error leaves the
// desk as it was. A refusal drops the reader, which blocks lending until a number passes; success
// fills the fields and the three members together and moves on to the book number.
void TfrmbookLend::SpeedButton1Click()
{
    DeskReaderCheck check;
    int loans = 0;
    LoanRules rules;
    try {
        check = checkDeskReader(db(), Edit1->text(), Clock::today(), Desk::BookLending);
        if (check.passed()) {
            loans = Lending::currentLoans(db(), check.reader->number);
            rules = ReaderTypes::bookRules(db(), check.reader->type);
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    if (!check.passed()) {
        dropReader();
        Messages::instance().warning(check.refusal);
        if (check.selectsAll())
            Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    const Reader &r = *check.reader;
    // The stored number replaces what was typed; the loan count above was taken with it too.
    Edit1->setText(r.number);
    ComboBox1->setEditText(r.name);
    Edit11->setText(r.idNumber);
    Edit3->setText(r.sex);
    Edit4->setText(r.type);
    ReaderPhoto::show(Image1, r.image);
    Edit10->setText(QString::number(loans));
    Edit5->setText(QString::number(rules.quota));
    Edit6->setText(QString::number(rules.days));
    Edit12->setText(QString::number(rules.renewals));
    m_reader = r;
    m_rules = rules;
    m_loans = loans;
    Edit7->setFocus();
}

// Readers can share a name: the one with the lowest 读者编号 is taken, so of 0007 and 0012 it picks
// 0007. A name nobody has leaves the desk untouched.
void TfrmbookLend::ComboBox1Select()
{
    const QString name = ComboBox1->currentText();
    QString number;
    try {
        number = Db::scalar(db(),
                            QStringLiteral("SELECT \"读者编号\" FROM \"读者资料\" WHERE \"读者姓名\" = ? "
                                           "ORDER BY \"读者编号\"")
                                + Dialect::limitOffset(1),
                            { name })
                     .toString();
    } catch (const DbError &) {
        return; // a failed name look-up changes nothing
    }
    if (number.isEmpty())
        return;
    // From here the number goes through the same check as a typed one, so a reader reported lost
    // is refused by name too.
    Edit1->setText(number);
    SpeedButton1Click();
}

void TfrmbookLend::SpeedButton5Click()
{
    if (const std::optional<QString> number = TfrmSelReader::pickBelow(Edit1)) {
        Edit1->setText(*number);
        SpeedButton1Click();
    }
}

void TfrmbookLend::SpeedButton13Click()
{
    CardDevices::ReadIdCardAtDesk(db(), Edit11, Edit1, [this] { SpeedButton1Click(); });
}

void TfrmbookLend::SpeedButton12Click()
{
    if (!m_reader) {
        Messages::instance().warning(QStringLiteral("请先输入读者编号！"));
        Edit1->setFocus();
        return;
    }
    TfrmbookLendOk::showLoans(Edit1, false);
}

void TfrmbookLend::SpeedButton9Click()
{
    DeskBookPickers *pickers = DeskBookPickers::current();
    if (!pickers)
        return;
    if (const std::optional<QString> number = pickers->pickNumber(Edit7)) {
        Edit7->setText(*number);
        Edit7Enter();
    }
}

void TfrmbookLend::Edit7Enter()
{
    addBook(BookField::Number);
}

void TfrmbookLend::Edit8Enter()
{
    addBook(BookField::Title);
}

void TfrmbookLend::Edit9Enter()
{
    addBook(BookField::Isbn);
}

// Adds the one book that the field's text stands for; each step that fails ends the attempt.
// Reader and quota are tested before the database is asked. Nothing here holds the book for this
// desk, so another desk can still lend it before the commit.
void TfrmbookLend::addBook(BookField field)
{
    QLineEdit *e = field == BookField::Number ? Edit7 : field == BookField::Title ? Edit8 : Edit9;
    Messages &m = Messages::instance();
    if (!m_reader) {
        m.warning(QStringLiteral("请先输入读者编号！"));
        Edit1->setFocus();
        return;
    }
    // Books already listed count as lent: with a quota of 5, 3 loans and 2 listed books, 3 + 2 >=
    // 5 refuses a third. m_loans dates from the reader look-up, so commit counts afresh.
    if (m_loans + m_pending.size() >= m_rules.quota) {
        m.warning(QStringLiteral("借阅数量已经到达可借数量！"));
        e->clear();
        e->setFocus();
        return;
    }
    // Enter in an empty field only moves on, from number to ISBN, from ISBN to title and from
    // title back to number.
    const QString text = e->text().trimmed();
    if (text.isEmpty()) {
        (field == BookField::Number ? Edit9 : field == BookField::Isbn ? Edit8 : Edit7)->setFocus();
        return;
    }
    BookRow book;
    Availability available;
    try {
        const QList<BookRow> found = Lending::findBooks(db(), field, text);
        if (found.isEmpty()) {
            m.warning(field == BookField::Number ? QStringLiteral("没有找到该书籍编号！")
                                                 : QStringLiteral("没有找到该书籍！"));
            e->selectAll();
            e->setFocus();
            return;
        }
        if (found.size() == 1) {
            book = found.first();
        } else {
            DeskBookPickers *pickers = DeskBookPickers::current();
            const BookQuery q = Lending::bookQuery(field, text);
            const std::optional<qint64> id
                = pickers ? pickers->chooseBook(Edit7, db(), q.sql, q.binds) : std::nullopt;
            if (!id)
                return;
            const qint64 chosen = *id;
            // The picker is given a query of its own to browse, so the chosen ID is looked up
            // among the rows found before; one that is not there adds nothing.
            auto it = std::find_if(found.begin(), found.end(),
                                   [chosen](const BookRow &b) { return b.id == chosen; });
            if (it == found.end())
                return;
            book = *it;
        }
        // Compared by ID and not by number, so two copies that share a 书籍编号 can both be listed.
        if (std::any_of(m_pending.begin(), m_pending.end(),
                        [&](const Pending &p) { return p.book.id == book.id; })) {
            m.warning(QStringLiteral("此书已经在借阅列表中！"));
            e->selectAll();
            e->setFocus();
            return;
        }
        available = Lending::availability(db(), book, m_reader->number, LoginState::instance().OneToOne == 1);
    } catch (const DbError &err) {
        m.error(err.message());
        return;
    }
    // Each refusal treats the focus differently: a reserved book moves nothing, one not in the
    // library selects the text for overtyping, and a lack of copies goes to the book number
    // whichever field was used.
    switch (available.kind) {
    case Availability::Kind::Available:
        break;
    case Availability::Kind::ReservedForOther:
        m.warning(available.message());
        return;
    case Availability::Kind::NotInLibrary:
        m.warning(available.message());
        e->selectAll();
        e->setFocus();
        return;
    case Availability::Kind::NoCopyLeft:
        m.warning(available.message());
        Edit7->setFocus();
        return;
    }
    appendPending(book);
    // The number field is emptied for the next book, while a title or ISBN stays selected so that
    // it can be searched again or typed over.
    if (field == BookField::Number)
        Edit7->clear();
    else
        e->selectAll();
    e->setFocus();
}

// Puts the book at the end of both the visible list and m_pending, so that row i and entry i stay
// one book. BitBtn2Click and the refusal loop in BitBtn1Click rely on that.
void TfrmbookLend::appendPending(const BookRow &book)
{
    // The due date is set when the book is added, not at the commit: with 30 loan days it is today
    // plus 30, and the date shown is the one stored.
    const QDate due = Lending::dueDate(Clock::today(), m_rules.days);
    auto *item = new QTreeWidgetItem(ListView1);
    item->setText(ColNumber, book.number);
    item->setText(ColTitle, book.displayTitle());
    item->setText(ColClass, book.className);
    item->setText(ColPrice, book.price);
    item->setText(ColPublisher, book.publisher);
    item->setText(ColDue, due.toString(QStringLiteral("yyyy-MM-dd")));
    item->setText(ColId, QString::number(book.id));
    item->setText(ColSecrecy, book.secrecy);
    m_pending.append({ book, due });
}

void TfrmbookLend::BitBtn2Click()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    // An item can be current without being selected, and then nothing is removed.
    if (!item || !item->isSelected())
        return;
    // The row must be read before the delete, because deleting an item takes it out of the list
    // and its index is lost.
    const int row = ListView1->indexOfTopLevelItem(item);
    delete item;
    m_pending.removeAt(row);
}

void TfrmbookLend::BitBtn1Click()
{
    Messages &m = Messages::instance();
    if (!m_reader) {
        m.warning(QStringLiteral("请先输入读者编号！"));
        Edit1->setFocus();
        return;
    }
    if (m_pending.isEmpty()) {
        m.warning(QStringLiteral("请输入书籍信息！"));
        Edit7->setFocus();
        return;
    }
    // The commit gets a copy of what it needs, with one reading of the date for all loans. Quota
    // and renewals are those read at the reader look-up; loans and stock are judged again inside.
    LendingCommit c;
    c.readerNo = m_reader->number;
    c.operatorName = LoginState::instance().OperatorName;
    c.today = Clock::today();
    c.oneToOne = LoginState::instance().OneToOne == 1;
    c.quota = m_rules.quota;
    c.renewals = m_rules.renewals;
    for (const Pending &p : m_pending)
        c.loans.append({ p.book.id, p.dueDate });
    try {
        Lending::commit(db(), c);
    } catch (const DeskRefusal &refusal) {
        // Nothing was written: the desk stays as it was, the book in question selected.
        for (int i = 0; i < m_pending.size(); ++i) {
            // An ID of 0 stands for a refusal that concerns no single book, such as the quota, and
            // selects nothing.
            if (refusal.itemId() != 0 && m_pending.at(i).book.id == refusal.itemId())
                ListView1->setCurrentItem(ListView1->topLevelItem(i));
        }
        m.warning(refusal.message());
        return;
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    m.info(QStringLiteral("书籍借阅成功！"));
    // Reached only after a successful commit, so a refused or failed lending keeps its list for
    // another try.
    BitBtn3Click();
}
