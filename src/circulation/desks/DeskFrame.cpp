/*
 * Supplies what the circulation desks share: finding a reader, holding and clearing the result,
 * keys and layout. A typed number, the picker, the name box and an ID card all lead to
 * SpeedButton1Click, which sets m_reader; dropReader unsets it and requireReader guards the
 * commands. A desk adds its own part through hooks such as readReader, beforeShow, readerDropped
 * and cleared. It has to call readerGrid before layOut, which places the box made there.
 */
#include "circulation/desks/DeskFrame.h"

#include "circulation/cards/CardDevices.h"
#include "circulation/desks/DeskBookPickers.h"
#include "circulation/desks/DeskWidgets.h"
#include "circulation/loans/DeskRefusal.h"
#include "circulation/readers/ReaderPhoto.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"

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

// The focusable widgets of a layout in the order they were laid out.
void collectTabStops(QLayout *layout, QList<QWidget *> &stops)
{
    // Layouts are walked depth first, so the order of the stops is the order of insertion. Spacers
    // are neither layout nor widget and fall through.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *inner = item->layout()) {
            collectTabStops(inner, stops);
        } else if (QWidget *w = item->widget()) {
            // A group box is entered through its layout rather than taken as a stop itself. Labels
            // drop out by their focus policy.
            if (qobject_cast<QGroupBox *>(w) && w->layout())
                collectTabStops(w->layout(), stops);
            else if (w->focusPolicy() & Qt::TabFocus)
                stops << w;
        }
    }
}

} // namespace

// Makes and connects the shared widgets but places none of them; that waits for the desk's own
// fields and layOut.
DeskFrame::DeskFrame(const Profile &profile, const QSqlDatabase &db, QWidget *parent)
    : DeskWindow(parent), m_check(profile.check), m_db(db)
{
    using namespace DeskWidgets;
    setObjectName(QString::fromLatin1(profile.objectName));
    setWindowTitle(profile.title);

    Edit1 = edit(this, "Edit1");
    Edit3 = edit(this, "Edit3", true);
    Edit4 = edit(this, "Edit4", true);
    Edit11 = edit(this, "Edit11");
    Edit7 = edit(this, "Edit7");
    Image1 = label("Image1");
    Image1->setFixedSize(110, 140);
    Image1->setScaledContents(true);
    SpeedButton1 = tool(this, "SpeedButton1", QStringLiteral("查询"));
    SpeedButton1->hide();
    SpeedButton8 = tool(this, "SpeedButton8", QStringLiteral("读卡"));
    SpeedButton8->hide();
    SpeedButton5 = tool(this, "SpeedButton5", QStringLiteral("…"));
    SpeedButton5->setToolTip(QStringLiteral("选择读者"));
    SpeedButton13 = tool(this, "SpeedButton13", QStringLiteral("读身份证"));
    ListView1 = listView(this, "ListView1", profile.columns);
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("清空【F7】"));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("关闭ESC"));

    // Enter goes through the hidden button. click() works on a hidden button but does nothing on a
    // disabled one, so disabling SpeedButton1 would also turn Enter off.
    connect(Edit1, &QLineEdit::returnPressed, SpeedButton1, &QToolButton::click);
    // Sent for typing and not for setText, so SpeedButton1Click can write the number back without
    // dropping the reader.
    connect(Edit1, &QLineEdit::textEdited, this, &DeskFrame::dropReader);
    connect(SpeedButton1, &QToolButton::clicked, this, &DeskFrame::SpeedButton1Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &DeskFrame::SpeedButton5Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &DeskFrame::SpeedButton13Click);
    connect(BitBtn3, &QPushButton::clicked, this, &DeskFrame::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &DeskFrame::BitBtn4Click);

    addKey(Qt::Key_F2, [this] { Edit1->setFocus(); });
    addKey(Qt::Key_F3, [this] { Edit7->setFocus(); });
    addKey(Qt::Key_F7, [this] { BitBtn3Click(); });
}

QList<QPair<QString, int>> DeskFrame::itemListColumns(const QString &noun)
{
    // Each pair is a heading and its width; the noun makes the first four, so "书籍" gives "书籍编号",
    // "书籍名称" and so on.
    return { { noun + QStringLiteral("编号"), 150 },
             { noun + QStringLiteral("名称"), 250 },
             { noun + QStringLiteral("类型"), 150 },
             { noun + QStringLiteral("价格"), 100 },
             { QStringLiteral("出版社"), 200 } };
}

QSqlDatabase DeskFrame::db() const
{
    return Tdm::orMain(m_db);
}

QLabel *DeskFrame::label(const char *name)
{
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void DeskFrame::addKey(int key, std::function<void()> action)
{
    // A second action for the same key replaces the first, so a desk can put its own in place of
    // F2, F3 or F7.
    m_keys.insert(key, std::move(action));
}

void DeskFrame::keyPressEvent(QKeyEvent *event)
{
    // The table is asked first, so an action for Enter or Esc would win over the handling below.
    // Modifiers are not looked at: Ctrl+F7 clears like F7.
    const auto action = m_keys.constFind(event->key());
    if (action != m_keys.constEnd()) {
        (*action)();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter belongs to the fields, never to a default button
    QDialog::keyPressEvent(event); // Esc hides the desk
}

bool DeskFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name box looks the typed name up; the box itself would
    // only react to a name of its list.
    if (m_nameBox && watched == m_nameBox->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ComboBox1Select();
            // Consumes the key, so the box does not handle the same Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The name box is optional: m_nameBox is tested before use elsewhere because a desk that does not
// call this has none.
QComboBox *DeskFrame::readerNameBox()
{
    m_nameBox = new QComboBox(this);
    m_nameBox->setObjectName(QStringLiteral("ComboBox1"));
    m_nameBox->setEditable(true);
    // A name typed for a look-up must not become an entry of the list.
    m_nameBox->setInsertPolicy(QComboBox::NoInsert);
    // Possible only after setEditable(true), since a box that is not editable has no line edit.
    m_nameBox->lineEdit()->installEventFilter(this);
    connect(m_nameBox, &QComboBox::activated, this, &DeskFrame::ComboBox1Select);
    return m_nameBox;
}

void DeskFrame::loadReaderNames()
{
    QStringList names;
    try {
        QSqlQuery q = Db::exec(db(),
                               QStringLiteral(R"(SELECT DISTINCT "读者姓名" FROM "读者资料" )"
                                              R"(WHERE "读者姓名" IS NOT NULL AND "读者姓名" <> '')"));
        while (q.next())
            names << q.value(0).toString();
    } catch (const DbError &e) {
        // The list is still rebuilt after an error, from whatever names were read before it.
        Messages::instance().error(e.message());
    }
    // Sorted here by Chinese locale rules instead of by the database, whose order depends on its
    // own collation.
    QCollator pinyin(QLocale(QLocale::Chinese, QLocale::China));
    std::sort(names.begin(), names.end(), pinyin);
    m_nameBox->clear();
    // Filling an empty box makes its first name current and shows it; in FormShow the BitBtn3Click
    // that follows empties the text again.
    m_nameBox->addItems(names);
}

void DeskFrame::ComboBox1Select()
{
    if (!m_nameBox)
        return;
    QString number;
    try {
        // Several readers can share a name; the first number in the database's order is taken.
        // With 张三 under both R002 and R010, the desk gets R002.
        number = Db::scalar(db(),
                            QStringLiteral(R"(SELECT "读者编号" FROM "读者资料" WHERE "读者姓名" = ? )"
                                           R"(ORDER BY "读者编号")")
                                + Dialect::limitOffset(1),
                            { m_nameBox->currentText() })
                     .toString();
    } catch (const DbError &) {
        return; // a failed name look-up changes nothing
    }
    if (number.isEmpty())
        return;
    Edit1->setText(number);
    // setText starts no look-up by itself, so it is called here and applies the same reader check
    // as a typed number.
    SpeedButton1Click();
}

void DeskFrame::FormShow()
{
    if (m_nameBox)
        loadReaderNames();
    // Comes before the clearing, so anything this hook puts into the reader or item fields is
    // wiped by BitBtn3Click.
    beforeShow();
    BitBtn3Click();
    Timer1->start();
}

// Edit1 is left alone on purpose of its caller: this runs on each edit of the number, and clearing
// the field would take away what is being typed.
void DeskFrame::dropReader()
{
    // The fields shown are always those of the reader the desk would act on.
    m_reader.reset();
    for (QLineEdit *e : { Edit3, Edit4, Edit11 })
        e->clear();
    Image1->clear();
    readerDropped();
}

void DeskFrame::BitBtn3Click()
{
    dropReader();
    showOperatorAndTime();
    Edit1->clear();
    Edit7->clear();
    if (m_nameBox)
        m_nameBox->setEditText(QString());
    // The desk's own clearing comes after the shared fields are empty and m_reader is unset.
    cleared();
    Edit1->setFocus();
}

void DeskFrame::BitBtn4Click()
{
    close();
}

// Works in two steps. All database reading goes into locals first, the desk's own through
// readReader, which returns the step that will show it. Only then is the window changed, so an
// error in either read leaves the reader on display and m_reader untouched.
void DeskFrame::SpeedButton1Click()
{
    DeskReaderCheck check;
    std::function<void()> show;
    try {
        check = checkDeskReader(db(), Edit1->text(), Clock::today(), m_check);
        if (check.passed())
            show = readReader(*check.reader);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // From here on nothing reads the database in this method itself; a refused reader also removes
    // the former one, so the desk cannot go on acting on that one.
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
    Edit11->setText(r.idNumber);
    Edit3->setText(r.sex);
    Edit4->setText(r.type);
    ReaderPhoto::show(Image1, r.image);
    // Set before the desk's step below, so that step can already rely on m_reader.
    m_reader = r;
    // This is the local function, which hides QWidget::show(). readReader has to return a callable
    // one, since calling an empty std::function throws.
    show();
}

void DeskFrame::SpeedButton5Click()
{
    pickReader(Edit1, [this] { SpeedButton1Click(); });
}

void DeskFrame::SpeedButton13Click()
{
    // The look-up clears Edit11 through dropReader and fills it again from the reader's record. If
    // the check refuses the reader, the field stays empty.
    CardDevices::ReadIdCardAtDesk(db(), Edit11, Edit1, [this] { SpeedButton1Click(); });
}

bool DeskFrame::requireReader(const QString &message)
{
    if (m_reader)
        return true;
    Messages::instance().warning(message);
    Edit1->setFocus();
    return false;
}

std::optional<qint64> DeskFrame::chooseAmong(ItemField field, const QString &text)
{
    DeskBookPickers *pickers = DeskBookPickers::current();
    // Without registered pickers the result is the same as when the operator chooses nothing.
    if (!pickers)
        return std::nullopt;
    const ItemQuery q = Lending::itemQuery(field, text);
    return pickers->chooseBook(Edit7, db(), q.sql, q.binds);
}

void DeskFrame::commit(const std::function<void()> &write, const QString &success,
                       const std::function<void(const DeskRefusal &)> &refused)
{
    // The desk is cleared for the next reader only after success; otherwise the fields stay for
    // another try.
    if (runCommit(write, success, refused))
        BitBtn3Click();
}

// Like commit, but the write itself returns the text to tell, for results known only once it has
// run.
void DeskFrame::commitTelling(const std::function<QString()> &write,
                              const std::function<void(const DeskRefusal &)> &refused)
{
    if (runCommitTelling(write, refused))
        BitBtn3Click();
}

QGridLayout *DeskFrame::readerGrid()
{
    // Kept in m_readerBox for layOut. A second call would replace the pointer and leave the first
    // box out of the layout.
    m_readerBox = new QGroupBox(QStringLiteral("读者信息"), this);
    return new QGridLayout(m_readerBox);
}

QHBoxLayout *DeskFrame::row(std::initializer_list<QWidget *> widgets)
{
    auto *r = new QHBoxLayout;
    for (QWidget *w : widgets)
        r->addWidget(w);
    return r;
}

QHBoxLayout *DeskFrame::numberRow()
{
    // The hidden buttons take no room in the row while they stay hidden.
    return row({ Edit1, SpeedButton5, SpeedButton1, SpeedButton8 });
}

QHBoxLayout *DeskFrame::idRow()
{
    return row({ Edit11, SpeedButton13 });
}

// A caption and its field use two columns: column 2 puts the caption in 2 and the field in 3, so
// the next pair starts at 4.
void DeskFrame::place(QGridLayout *grid, const QString &caption, QWidget *field, int row, int column)
{
    grid->addWidget(new QLabel(caption, this), row, column);
    grid->addWidget(field, row, column + 1);
}

void DeskFrame::place(QGridLayout *grid, const QString &caption, QLayout *field, int row, int column,
                      int columnSpan)
{
    grid->addWidget(new QLabel(caption, this), row, column);
    // The span counts from the field's column: column 0 with a span of 3 covers columns 1 to 3.
    grid->addLayout(field, row, column + 1, 1, columnSpan);
}

QHBoxLayout *DeskFrame::totalsRow(const QList<QPair<QString, QLabel *>> &totals)
{
    auto *row = new QHBoxLayout;
    for (const auto &[caption, value] : totals) {
        row->addWidget(new QLabel(caption, this));
        row->addWidget(value);
    }
    return row;
}

// Call it once, as the last step of building a desk: it installs the window's layout and fixes the
// tab order from what has been placed by then.
void DeskFrame::layOut(const QList<QPushButton *> &commands, QWidget *aboveList, QLayout *belowList,
                       int width, int height, const QStringList &toolbarNames)
{
    auto *toolbar = new QHBoxLayout;
    for (int i = 0; i < commands.size(); ++i)
        toolbar->addWidget(DeskWidgets::repeat(this, commands.at(i), toolbarNames.value(i)));
    toolbar->addStretch();

    auto *photoBox = new QGroupBox(QStringLiteral("读者照片"), this);
    auto *photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(Image1);
    auto *upper = new QHBoxLayout;
    upper->addWidget(m_readerBox, 1);
    upper->addWidget(photoBox);

    auto *commandRow = new QHBoxLayout;
    commandRow->addStretch();
    for (QPushButton *c : commands)
        commandRow->addWidget(c);
    auto *top = new QVBoxLayout(this);
    top->addLayout(toolbar);
    top->addLayout(upper);
    if (aboveList)
        top->addWidget(aboveList);
    // The list has the only stretch factor in this column, so it takes the extra height when the
    // window grows.
    top->addWidget(ListView1, 1);
    if (belowList)
        top->addLayout(belowList);
    top->addLayout(commandRow);
    top->addLayout(footer());
    DeskWidgets::makeDesk(this, width, height);

    // Tab goes through the fields as they are laid out, whatever order the
    // frame and the desk made them in.
    QList<QWidget *> stops;
    collectTabStops(top, stops);
    // Links neighbours: stops A, B, C give the pairs A-B and B-C. With fewer than two stops there
    // is nothing to link.
    for (int i = 1; i < stops.size(); ++i)
        setTabOrder(stops.at(i - 1), stops.at(i));
}
