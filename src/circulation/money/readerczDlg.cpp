/*
 * Runs one deposit operation, a charge or a deduction, from finding the reader to writing the
 * ledger entry. The look-up in SpeedButton1Click fills the reader's fields and sets m_readerNo,
 * and BitBtn1Click refuses to work without it. Typing in the number box clears it again through
 * dropReader. Another window calls deduct(), which presets the shared dialog, shows it modally and
 * reads m_confirmed afterwards.
 */
#include "circulation/money/readerczDlg.h"

#include "circulation/cards/CardDevices.h"
#include "circulation/money/Deposits.h"
#include "circulation/readers/ReaderPhoto.h"
#include "circulation/readers/Readers.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using circulation::DepositKind;
using circulation::Deposits;

TfrmReaderCz::TfrmReaderCz(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmReaderCz"));
    setWindowTitle(QStringLiteral("读者充扣押金"));

    Edit1 = FormHelpers::edit(this, "Edit1");
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: #FBFBC6; }"));
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"));
    // Hidden, yet still the common look-up: Enter in Edit1, the reader picker, the ID card reading
    // and presetDeduction all lead to its slot.
    SpeedButton1->hide();
    SpeedButton5 = FormHelpers::toolButton(this, "SpeedButton5", QStringLiteral("…"));
    SpeedButton5->setToolTip(QStringLiteral("选择读者"));
    Edit2 = FormHelpers::edit(this, "Edit2", true);
    Edit3 = FormHelpers::edit(this, "Edit3", true);
    Edit5 = FormHelpers::edit(this, "Edit5", true);
    Edit5->setText(QStringLiteral("0"));
    Edit11 = FormHelpers::edit(this, "Edit11");
    SpeedButton13 = FormHelpers::toolButton(this, "SpeedButton13", QStringLiteral("读身份证"));
    Edit4 = FormHelpers::edit(this, "Edit4");
    DateTimePicker2 = new DateField(this, DateField::Mode::Required);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    Edit6 = FormHelpers::edit(this, "Edit6", true);
    memo1 = new QPlainTextEdit(this);
    memo1->setObjectName(QStringLiteral("memo1"));
    memo1->setFixedHeight(60);
    RadioButton1 = new QRadioButton(QStringLiteral("充押金"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("扣押金"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 150);
    Image1->setScaledContents(true);
    BitBtn1 = new QPushButton(QStringLiteral("确定(&E)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // QDialog makes its push buttons auto-default, so Enter in Edit1 would press one of them as
    // well as start the look-up.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(Edit1);
    numberRow->addWidget(SpeedButton5);
    numberRow->addWidget(SpeedButton1);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(Edit11);
    idRow->addWidget(SpeedButton13);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(RadioButton1);
    kinds->addWidget(RadioButton2);
    kinds->addStretch();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("读者编号："), numberRow);
    form->addRow(QStringLiteral("读者姓名："), Edit2);
    form->addRow(QStringLiteral("读者类型："), Edit3);
    form->addRow(QStringLiteral("读者押金："), Edit5);
    form->addRow(QStringLiteral("身份证号:"), idRow);
    form->addRow(QString(), kinds);
    form->addRow(QStringLiteral("充扣金额："), Edit4);
    form->addRow(QStringLiteral("充扣日期："), DateTimePicker2);
    form->addRow(QStringLiteral("操 作 员："), Edit6);
    form->addRow(QStringLiteral("备    注："), memo1);

    auto *photo = new QGroupBox(QStringLiteral("读者照片"), this);
    auto *photoLayout = new QVBoxLayout(photo);
    photoLayout->addWidget(Image1);
    photoLayout->addStretch();

    auto *body = new QHBoxLayout;
    body->addLayout(form, 1);
    body->addWidget(photo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);

    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmReaderCz::SpeedButton1Click);
    // It has to be textEdited, which only the user's typing emits. With textChanged, the setText
    // in SpeedButton1Click could drop the reader that was just found.
    connect(Edit1, &QLineEdit::textEdited, this, &TfrmReaderCz::dropReader);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmReaderCz::SpeedButton1Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmReaderCz::SpeedButton5Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &TfrmReaderCz::SpeedButton13Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmReaderCz::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmReaderCz::BitBtn2Click);
}

QSqlDatabase TfrmReaderCz::db() const
{
    return Tdm::orMain(m_db);
}

// Sets only the operator and the date. The reader, amount and note that presetDeduction filled in
// before the dialog was shown must survive.
void TfrmReaderCz::FormShow()
{
    Edit6->setText(LoginState::instance().OperatorName);
    DateTimePicker2->setDate(Clock::today());
}

void TfrmReaderCz::dropReader()
{
    // A changed number is no longer the reader that was looked up.
    if (m_readerNo.isEmpty())
        return;
    // Once this is empty, further keystrokes return early above. The amount, the note and the ID
    // number are left alone.
    m_readerNo.clear();
    Edit2->clear();
    Edit3->clear();
    Edit5->setText(QStringLiteral("0"));
    Image1->clear();
}

// Finds the reader by the text of Edit1. A database error ends the slot before any field changes,
// while a number that is not found puts the focus back with the text selected for retyping.
void TfrmReaderCz::SpeedButton1Click()
{
    std::optional<circulation::Reader> reader;
    try {
        reader = circulation::Readers::find(db(), Edit1->text());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    if (!reader) {
        m_readerNo.clear();
        Messages::instance().warning(QStringLiteral("没有找到该读者，请重新输入读者编号！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    // The stored number replaces the typed one in Edit1 too, so the box shows exactly what the
    // entry will be booked under.
    m_readerNo = reader->number;
    Edit1->setText(reader->number);
    Edit2->setText(reader->name);
    Edit3->setText(reader->type);
    Edit5->setText(reader->deposit.toString());
    Edit11->setText(reader->idNumber);
    // A photo that cannot be shown only brings a message; the reader stays selected and the
    // operation can go on.
    if (!circulation::ReaderPhoto::show(Image1, reader->image))
        Messages::instance().error(QStringLiteral("照片格式不对！"));
}

void TfrmReaderCz::SpeedButton5Click()
{
    // Without a choice nothing changes. With one, the look-up is called directly, because setText
    // emits neither returnPressed nor textEdited.
    if (const std::optional<QString> number = TfrmSelReader::pickBelow(Edit1)) {
        Edit1->setText(*number);
        SpeedButton1Click();
    }
}

void TfrmReaderCz::SpeedButton13Click()
{
    // The look-up goes along as a callback, so a reader found by card is loaded the same way as
    // one typed in.
    circulation::CardDevices::ReadIdCardAtDesk(db(), Edit11, Edit1, [this] { SpeedButton1Click(); });
}

// Checks the reader, the amount and the date in this order, then asks, and only then writes. Each
// refusal returns with the entries still in place, so the operator can correct one field and press
// again.
void TfrmReaderCz::BitBtn1Click()
{
    if (Edit1->text().trimmed().isEmpty() || m_readerNo.isEmpty()) {
        Messages::instance().warning(QStringLiteral("请先输入读者编号！"));
        Edit1->setFocus();
        return;
    }
    Money amount;
    // An empty string means the amount was accepted and stands in amount; otherwise the text is
    // the message to show.
    const QString refusal = Deposits::amountError(Edit4->text(), &amount);
    if (!refusal.isEmpty()) {
        Messages::instance().warning(refusal);
        Edit4->setFocus();
        return;
    }
    if (!DateTimePicker2->checkTyped(QStringLiteral("充扣日期")))
        return;
    // Read once, so the question put to the operator and the kind that is recorded cannot differ.
    const bool deduction = RadioButton2->isChecked();
    if (!Messages::instance().confirm(deduction ? QStringLiteral("是否确定扣押金？")
                                                : QStringLiteral("是否确定充押金？"),
                                      QStringLiteral("提示"), Messages::Icon::Warning))
        return;

    circulation::DepositRequest request;
    // Takes the number from the look-up, not the text of Edit1.
    request.readerNo = m_readerNo;
    request.kind = deduction ? DepositKind::Deduction : DepositKind::Charge;
    request.amount = amount;
    request.date = DateTimePicker2->date();
    request.operatorName = Edit6->text();
    request.note = memo1->toPlainText();
    std::optional<Money> balance;
    try {
        balance = Deposits::record(db(), request);
    } catch (const DbError &e) {
        // Nothing was written: the fields stay for a retry.
        Messages::instance().error(e.message());
        return;
    }
    // No balance and no exception means the reader was not found at the time of writing, for
    // instance because the record went away after the look-up. The stale reader is dropped and the
    // number must be looked up again.
    if (!balance) {
        dropReader();
        Messages::instance().warning(QStringLiteral("没有找到该读者，请重新输入读者编号！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    // Set only after record() returned a balance, so deduct() reports true for a written entry and
    // not for a mere press of the button.
    m_lastBalance = balance;
    m_confirmed = true;
    Messages::instance().info(QStringLiteral("操作成功！"));
    clearAfterSuccess();
    accept();
}

// Empties the fields before the dialog closes, because the same instance can be shown again. The
// date is left out, since FormShow sets it. m_confirmed and m_lastBalance stay for the caller to
// read.
void TfrmReaderCz::clearAfterSuccess()
{
    m_readerNo.clear();
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    memo1->clear();
    Image1->clear();
    Edit11->clear();
    Edit5->setText(QStringLiteral("0"));
    Edit6->setText(LoginState::instance().OperatorName);
}

void TfrmReaderCz::BitBtn2Click()
{
    reject();
}

// The look-up leaves Edit4 and memo1 alone, so both are filled in even when it finds no reader.
// The amount arrives as text and passes the same check as a typed one when the operator confirms.
void TfrmReaderCz::presetDeduction(const QString &readerNo, const QString &amount, const QString &note)
{
    Edit1->setText(readerNo);
    SpeedButton1Click();
    RadioButton2->setChecked(true);
    Edit4->setText(amount);
    memo1->setPlainText(note);
}

// Returns false when the registry gives no dialog, or when the operator closes it without a
// recorded entry.
bool TfrmReaderCz::deduct(const QString &readerNo, const QString &amount, const QString &note)
{
    auto *dialog = WindowRegistry::instance().get<TfrmReaderCz>(QStringLiteral("frmReaderCz"));
    if (!dialog)
        return false;
    // The registry can hand out a dialog that was used before, and its flag would still be true
    // from an earlier deduction.
    dialog->m_confirmed = false;
    dialog->presetDeduction(readerNo, amount, note);
    FormHelpers::tieTo(dialog); // above the return desk that asks
    dialog->exec();
    return dialog->m_confirmed;
}
