/*
 * Runs one write-off screen for two kinds of item: the base class does the work, and the two
 * classes at the end supply the tables, labels, columns and messages. A number reaches search()
 * from the picker, from Return in Edit1 or from the confirm button; search() fills the read-only
 * fields and keeps the whole row in m_found. BitBtn1Click then takes the ID from m_found, not from
 * the screen, and hands it to WriteOffs::writeOff with the note. The number, the fields and
 * m_found describe one item, so clearItem() empties them together.
 */
#include "catalogue/writeoffs/bookzxDlg.h"

#include "catalogue/pickers/QueryPicker.h"
#include "catalogue/pickers/SearchingPicker.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/FormHelpers.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace catalogue {

// tables is kept by reference and has to outlive the dialog, while texts is copied. The layout
// makes one field for each entry of texts.fieldLabels.
WriteOffDialog::WriteOffDialog(const WriteOffTables &tables, const Texts &texts, QWidget *parent)
    : FormShowHook(parent), m_tables(tables), m_texts(texts)
{
    setObjectName(QString::fromLatin1(texts.objectName));
    setWindowTitle(texts.caption);

    auto *item = new QGroupBox(texts.group, this);
    item->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(item);
    Edit1 = FormHelpers::edit(item, "Edit1");
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFF80; color: blue; }"));
    Button1 = FormHelpers::button(item, "Button1", QStringLiteral("查找(&E)"));
    // In a QDialog a push button is auto-default unless told otherwise, and Return in a line edit
    // would then click one. Turning this off for each button here leaves Return in Edit1 to its
    // own returnPressed connection.
    Button1->setAutoDefault(false);
    g->addWidget(new QLabel(texts.numberLabel, item), 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(Button1, 0, 2);
    // Edit1 is the number, so these fields are named from Edit2 on, and nine labels end at Edit10,
    // just before Edit11 below. Three pairs of label and field share a row: i = 4 gives Edit6 in
    // row 2, with its label in column 2 and the field in column 3.
    for (int i = 0; i < texts.fieldLabels.size(); ++i) {
        auto *e = FormHelpers::edit(item, QStringLiteral("Edit%1").arg(i + 2).toLatin1().constData());
        e->setReadOnly(true);
        Fields.append(e);
        e->setMinimumWidth(150);
        const int row = 1 + i / 3;
        const int col = (i % 3) * 2;
        g->addWidget(new QLabel(texts.fieldLabels.at(i), item), row, col);
        g->addWidget(e, row, col + 1);
    }

    auto *note = new QGroupBox(QStringLiteral("注销信息"), this);
    note->setObjectName(QStringLiteral("GroupBox2"));
    auto *n = new QGridLayout(note);
    DateTimePicker1 = new DateField(note, DateField::Mode::Required);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    Edit11 = FormHelpers::edit(note, "Edit11");
    Memo1 = new QPlainTextEdit(note);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(60);
    n->addWidget(new QLabel(QStringLiteral("注销日期："), note), 0, 0);
    n->addWidget(DateTimePicker1, 0, 1);
    n->addWidget(new QLabel(QStringLiteral("注销原因："), note), 0, 2);
    n->addWidget(Edit11, 0, 3);
    n->addWidget(new QLabel(QStringLiteral("备    注："), note), 1, 0);
    n->addWidget(Memo1, 1, 1, 1, 3);

    BitBtn1 = FormHelpers::button(this, "BitBtn1", QStringLiteral("确定"));
    BitBtn2 = FormHelpers::button(this, "BitBtn2", QStringLiteral("关闭ESC"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(item);
    layout->addWidget(note);
    layout->addLayout(FormHelpers::buttonRow({}, { BitBtn1, BitBtn2 }));

    connect(Button1, &QPushButton::clicked, this, &WriteOffDialog::Button1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &WriteOffDialog::Edit1Enter);
    connect(BitBtn1, &QPushButton::clicked, this, &WriteOffDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QSqlDatabase WriteOffDialog::database() const
{
    return Tdm::orMain(m_db);
}

// Besides the item, this resets the reason, the note and the date, which clearItem() leaves alone.
void WriteOffDialog::FormShow()
{
    clearItem();
    Edit11->clear();
    Memo1->clear();
    DateTimePicker1->setDate(Clock::today());
    Edit1->setFocus();
}

// Empties the visible item and m_found in one step, so BitBtn1Click stops at its first check until
// a search fills the fields again.
void WriteOffDialog::clearItem()
{
    Edit1->clear();
    for (QLineEdit *e : std::as_const(Fields))
        e->clear();
    m_found.clear();
}

void WriteOffDialog::Button1Click()
{
    if (auto *picker = WindowRegistry::instance().get<SearchingPicker>(m_texts.picker)) {
        FormHelpers::placeBelow(picker, Edit1);
        picker->exec();
        if (picker->Picked)
            Edit1->setText(picker->SelectedNo);
    }
    // The search also runs after a cancelled picker, on whatever number Edit1 already holds.
    search();
}

void WriteOffDialog::Edit1Enter()
{
    search();
}

// Returns true only when m_found holds the row for the number and, if the item is lent out, the
// user agreed to go on. An unknown number or a refusal empties the item. A database error or an
// abandoned choice returns before m_found is set, so the earlier row stays in it.
bool WriteOffDialog::search()
{
    Messages &m = Messages::instance();
    QList<QVariantMap> rows;
    try {
        rows = WriteOffs::findItems(database(), m_tables, Edit1->text());
    } catch (const DbError &e) {
        m.error(e.message());
        return false;
    }
    if (rows.isEmpty()) {
        m.warning(m_texts.notFound);
        clearItem();
        Edit1->setFocus();
        return false;
    }
    QVariantMap row = rows.first();
    // With three rows under one number the book dialog asks which is meant, while the periodical
    // dialog, with chooseAmongSeveral false, goes on with the first.
    if (rows.size() > 1 && m_texts.chooseAmongSeveral) {
        auto *picker = WindowRegistry::instance().get<QueryPicker>(QStringLiteral("frmSelBook"));
        if (!picker)
            return false;
        picker->setDataSource(
            database(),
            QStringLiteral(R"(SELECT * FROM %1 WHERE %2 ORDER BY "ID")")
                .arg(Dialect::quote(m_tables.items),
                     Dialect::of(database()).equalsIgnoreCase(Dialect::quote(m_tables.number))),
            { Edit1->text().trimmed() });
        FormHelpers::placeBelow(picker, Edit1);
        picker->exec();
        if (!picker->Picked)
            return false;
        const qint64 id = picker->value(QStringLiteral("ID")).toLongLong();
        // The picker ran its own query, so its choice is matched by ID to the rows already read; a
        // record that is not among them ends the search without a result.
        auto it = std::find_if(rows.cbegin(), rows.cend(), [id](const QVariantMap &r) {
            return r.value(QStringLiteral("ID")).toLongLong() == id;
        });
        if (it == rows.cend())
            return false;
        row = *it;
    }
    m_found = row;
    // The number as stored replaces the one typed, so the comparison in BitBtn1Click works on the
    // item's own spelling.
    Edit1->setText(Db::textOf(row.value(m_tables.number)));
    for (int i = 0; i < Fields.size() && i < m_texts.fieldColumns.size(); ++i)
        Fields.at(i)->setText(Db::textOf(row.value(m_texts.fieldColumns.at(i))));
    if (WriteOffs::isLent(row, m_tables, LoginState::instance().oneToOne(database()) == 1)
        && !m.confirm(m_texts.lentQuestion, QStringLiteral("提示"), Messages::Icon::Warning)) {
        clearItem();
        Edit1->setFocus();
        return false;
    }
    return true;
}

void WriteOffDialog::BitBtn1Click()
{
    Messages &m = Messages::instance();
    const QString number = Edit1->text().trimmed();
    // The first field is checked too, which stops a number that was typed but not yet looked up.
    if (number.isEmpty() || Fields.first()->text().trimmed().isEmpty()) {
        m.warning(m_texts.nothingFound);
        Edit1->setFocus();
        return;
    }
    if (!DateTimePicker1->checkTyped(QStringLiteral("注销日期")))
        return;
    // The item written off is the one the number field names now, not an
    // earlier search's: a number typed since then is looked up first.
    if (m_found.isEmpty()
        || Db::textOf(m_found.value(m_tables.number)).compare(number, Qt::CaseInsensitive) != 0) {
        // With A1 found, a1 goes straight on to the question, but B2 runs search() first, which
        // puts the new item on the screen before the user is asked to confirm it.
        if (!search())
            return;
    }
    if (!m.confirm(m_texts.confirm, QStringLiteral("提示"), Messages::Icon::Warning))
        return;
    const WriteOffNote note { DateTimePicker1->date(), Edit11->text(), Memo1->toPlainText(),
                              LoginState::instance().OperatorName,
                              LoginState::instance().oneToOne(database()) == 1 };
    try {
        WriteOffs::writeOff(database(), m_tables, m_found.value(QStringLiteral("ID")).toLongLong(), note);
    } catch (const DbError &e) {
        m.error(e.message());
        return;
    }
    m.info(m_texts.done);
    // Dropping m_found here keeps a second press of the button from sending the same ID again.
    clearItem();
    Edit1->setFocus();
}

} // namespace catalogue

using catalogue::WriteOffTables;

// Labels and columns are paired by position, so both lists need the same order: the sixth label, 分
// 类 号, shows the column 中图分类. The object name equals the dialog name that the book write-off list
// looks up.
TfrmbookZx::TfrmbookZx(QWidget *parent)
    : WriteOffDialog(
        WriteOffTables::books(),
        { "frmbookZx",
          QStringLiteral("书籍注销"),
          QStringLiteral("书籍信息"),
          QStringLiteral("书籍编号:"),
          { QStringLiteral("书籍名称:"), QStringLiteral("标准ISBN:"), QStringLiteral("作者信息："),
            QStringLiteral("书籍价格："), QStringLiteral("出版社名："), QStringLiteral("分 类 号："),
            QStringLiteral("分类名称："), QStringLiteral("存放位置："), QStringLiteral("书籍页码：") },
          { QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
            QStringLiteral("书籍价格"), QStringLiteral("出版社名"), QStringLiteral("中图分类"),
            QStringLiteral("分类名称"), QStringLiteral("存放位置"), QStringLiteral("书籍页码") },
          QStringLiteral("没有找到该书籍编号！"),
          QStringLiteral("此书已经被借出！是否继续注销？"),
          QStringLiteral("请查找要注销的书籍！"),
          QStringLiteral("是否确定注销当前书籍？"),
          QStringLiteral("书籍注销成功！"),
          QStringLiteral("frmSelBookLd"),
          true },
        parent)
{ }

// Runs the same steps as for books on the periodical tables; the ninth field is 期刊刊次, where books
// show 书籍页码.
TfrmQikanZx::TfrmQikanZx(QWidget *parent)
    : WriteOffDialog(
        WriteOffTables::periodicals(),
        { "frmQikanZx",
          QStringLiteral("期刊注销"),
          QStringLiteral("期刊信息"),
          QStringLiteral("期刊编号："),
          { QStringLiteral("期刊名称:"), QStringLiteral("标准ISSN:"), QStringLiteral("主编信息："),
            QStringLiteral("期刊价格："), QStringLiteral("出版社名："), QStringLiteral("分 类 号："),
            QStringLiteral("分类名称："), QStringLiteral("存放位置："), QStringLiteral("期刊刊次：") },
          { QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
            QStringLiteral("期刊价格"), QStringLiteral("出版社名"), QStringLiteral("中图分类"),
            QStringLiteral("分类名称"), QStringLiteral("存放位置"), QStringLiteral("期刊刊次") },
          QStringLiteral("没有找到该期刊编号！"),
          QStringLiteral("此期刊已经被借出！是否继续注销？"),
          QStringLiteral("请查找要注销的期刊！"),
          QStringLiteral("是否确定注销当前期刊？"),
          QStringLiteral("期刊注销成功！"),
          QStringLiteral("frmSelQikanLd"),
          false },
        parent)
{ }
