/*
 * Runs the part that the card status windows have in common: look a reader up, hold the result,
 * guard the command and report database errors. SpeedButton1Click fills m_readerNo and
 * m_readerName, and dropReader empties them together with the fields shown. A derived window calls
 * requireReader first, then confirmed, then write or setStatus. It keeps its own fields in step
 * through readerShown and readerCleared.
 */
#include "circulation/cards/ReaderCardDialog.h"

#include "circulation/cards/CardStatus.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ReaderCardDialog::ReaderCardDialog(const char *objectName, const QString &title, const QString &command,
                                   const QSqlDatabase &db, QWidget *parent)
    : FormShowHook(parent), m_db(db)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    Edit1 = FormHelpers::edit(this, "Edit1");
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: #FBFBC6; }"));
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"));
    SpeedButton1->hide();
    SpeedButton5 = FormHelpers::toolButton(this, "SpeedButton5", QStringLiteral("…"));
    SpeedButton5->setToolTip(QStringLiteral("选择读者"));
    Edit2 = FormHelpers::edit(this, "Edit2");
    Edit2->setReadOnly(true);
    Edit3 = FormHelpers::edit(this, "Edit3");
    Edit3->setReadOnly(true);
    BitBtn1 = FormHelpers::button(this, "BitBtn1", command);
    BitBtn2 = FormHelpers::button(this, "BitBtn2", QStringLiteral("关闭(&C)"));
    // Push buttons in a dialog are auto-default unless told otherwise; Enter in Edit1 would then
    // press the command as well as start the look-up.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto *box = new QGroupBox(QStringLiteral("读者信息"), this);
    // Kept as a member so that a derived constructor can append rows through form(); they land
    // below the type row.
    m_form = new QFormLayout(box);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(Edit1);
    numberRow->addWidget(SpeedButton5);
    numberRow->addWidget(SpeedButton1);
    m_form->addRow(QStringLiteral("读者编号："), numberRow);
    m_form->addRow(QStringLiteral("读者姓名："), Edit2);
    m_form->addRow(QStringLiteral("读者类型："), Edit3);
    auto *top = new QVBoxLayout(this);
    top->addWidget(box);
    top->addLayout(FormHelpers::buttonRow({}, { BitBtn1, BitBtn2 }));
    setFixedWidth(360);

    connect(Edit1, &QLineEdit::returnPressed, this, &ReaderCardDialog::SpeedButton1Click);
    // textEdited comes from the operator's typing and not from setText, so the look-up can write
    // the number back into Edit1 without dropping the reader it has just found.
    connect(Edit1, &QLineEdit::textEdited, this, &ReaderCardDialog::dropReader);
    connect(SpeedButton1, &QToolButton::clicked, this, &ReaderCardDialog::SpeedButton1Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &ReaderCardDialog::SpeedButton5Click);
    connect(BitBtn1, &QPushButton::clicked, this, &ReaderCardDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QSqlDatabase ReaderCardDialog::db() const
{
    return Tdm::orMain(m_db);
}

void ReaderCardDialog::FormShow()
{
    Edit1->clear();
    // Edit1->clear() sends no textEdited, so the reader of the previous showing has to be dropped
    // explicitly.
    dropReader();
    Edit1->setFocus();
}

void ReaderCardDialog::dropReader()
{
    // A changed number is no longer the reader whose name is shown.
    m_readerNo.clear();
    m_readerName.clear();
    Edit2->clear();
    Edit3->clear();
    readerCleared();
}

// The result goes into a local first. On a database error the window therefore stays as it was,
// including a reader found earlier.
void ReaderCardDialog::SpeedButton1Click()
{
    std::optional<circulation::Reader> reader;
    try {
        reader = circulation::Readers::find(db(), Edit1->text().trimmed());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    if (!reader) {
        readerNotFound();
        return;
    }
    // Runs readerCleared before readerShown, so a derived window starts from empty fields and
    // nothing of the former reader remains.
    dropReader();
    m_readerNo = reader->number;
    m_readerName = reader->name;
    Edit1->setText(reader->number);
    Edit2->setText(reader->name);
    Edit3->setText(reader->type);
    readerShown(*reader);
}

void ReaderCardDialog::SpeedButton5Click()
{
    if (const std::optional<QString> number = TfrmSelReader::pickBelow(Edit1)) {
        Edit1->setText(*number);
        // The number set above triggers no signal that looks it up, so the look-up is called here.
        SpeedButton1Click();
    }
}

// The number typed is not enough: m_readerNo is filled by a successful look-up and emptied by the
// first edit, so a command cannot run on a number that was typed but not looked up.
bool ReaderCardDialog::requireReader()
{
    if (!Edit1->text().trimmed().isEmpty() && !Edit2->text().isEmpty() && !Edit3->text().isEmpty()
        && !m_readerNo.isEmpty())
        return true;
    Messages::instance().warning(QStringLiteral("请先输入读者编号！"));
    Edit1->setFocus();
    return false;
}

// Only DbError is handled; any other exception from the work passes through. A true result means
// that the work ended without an error, not that it changed a row.
bool ReaderCardDialog::write(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return false;
    }
    return true;
}

void ReaderCardDialog::readerNotFound()
{
    // Edit1 keeps its text here, so that the wrong number can be selected below and typed over.
    dropReader();
    Messages::instance().warning(QStringLiteral("没有找到该读者，请重新输入读者编号！"));
    Edit1->selectAll();
    Edit1->setFocus();
}

bool ReaderCardDialog::setStatus(const QString &state)
{
    bool changed = false;
    // Two failures are kept apart: write has already shown a database error, while a clean run
    // that changed no row means the reader is gone and still has to be told.
    if (!write([&] { changed = circulation::CardStatus::set(db(), m_readerNo, state); }))
        return false;
    if (!changed)
        readerNotFound();
    return changed;
}

bool ReaderCardDialog::confirmed(const QString &question)
{
    return Messages::instance().confirm(question, QStringLiteral("确认"), Messages::Icon::Question);
}
