/*
 * Builds and runs the dialog that records a fine for a lost book against a reader. Typing a number
 * or picking a reader leads to SpeedButton1Click, which looks the reader up, fills the fields and
 * keeps the stored number in m_foundNo; the card reader is handed the same lookup. The fine then
 * goes one of two ways: BitBtn1Click writes it as a row of its own and leaves the deposit alone,
 * while Button1Click passes it to the deposit dialog as a deduction.
 */
#include "circulation/money/addfkDlg.h"

#include "circulation/cards/CardDevices.h"
#include "circulation/money/Deposits.h"
#include "circulation/money/LostFines.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/readers/ReaderPhoto.h"
#include "circulation/readers/Readers.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using circulation::LostFines;

TfrmAddFk::TfrmAddFk(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmAddFk"));
    setWindowTitle(QStringLiteral("丢失罚款"));
    Edit1 = FormHelpers::edit(this, "Edit1");
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: #FBFBC6; }"));
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"));
    // Hidden here because Enter in Edit1 runs the same slot.
    SpeedButton1->hide();
    SpeedButton5 = FormHelpers::toolButton(this, "SpeedButton5", QStringLiteral("…"));
    SpeedButton5->setToolTip(QStringLiteral("选择读者"));
    Edit2 = FormHelpers::edit(this, "Edit2");
    Edit3 = FormHelpers::edit(this, "Edit3");
    Edit4 = FormHelpers::edit(this, "Edit4");
    Edit11 = FormHelpers::edit(this, "Edit11");
    SpeedButton13 = FormHelpers::toolButton(this, "SpeedButton13", QStringLiteral("读身份证"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(110, 140);
    Image1->setScaledContents(true);
    Edit5 = FormHelpers::edit(this, "Edit5");
    Edit6 = FormHelpers::edit(this, "Edit6");
    DateTimePicker1 = new DateField(this, DateField::Mode::Required);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    Button1 = FormHelpers::button(this, "Button1", QStringLiteral("从押金里扣"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(60);
    BitBtn1 = FormHelpers::button(this, "BitBtn1", QStringLiteral("确定"));
    BitBtn4 = FormHelpers::button(this, "BitBtn4", QStringLiteral("关闭ESC"));
    // In a dialog, Enter inside a line edit would press an auto-default button. Here Enter must
    // start the lookup in Edit1 and only move the focus on from Edit5.
    for (QPushButton *b : { Button1, BitBtn1, BitBtn4 })
        b->setAutoDefault(false);

    auto *readerBox = new QGroupBox(QStringLiteral("读者信息"), this);
    auto *readerForm = new QFormLayout;
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(Edit1);
    numberRow->addWidget(SpeedButton5);
    numberRow->addWidget(SpeedButton1);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(Edit11);
    idRow->addWidget(SpeedButton13);
    readerForm->addRow(QStringLiteral("读者编号："), numberRow);
    readerForm->addRow(QStringLiteral("读者姓名："), Edit2);
    readerForm->addRow(QStringLiteral("读者性别："), Edit3);
    readerForm->addRow(QStringLiteral("读者类型："), Edit4);
    readerForm->addRow(QStringLiteral("身份证号"), idRow);
    auto *photo = new QGroupBox(QStringLiteral("读者照片"), readerBox);
    auto *photoLayout = new QVBoxLayout(photo);
    photoLayout->addWidget(Image1);
    auto *readerLayout = new QHBoxLayout(readerBox);
    readerLayout->addLayout(readerForm, 1);
    readerLayout->addWidget(photo);

    auto *fineBox = new QGroupBox(QStringLiteral("罚款信息"), this);
    auto *fineForm = new QFormLayout(fineBox);
    fineForm->addRow(QStringLiteral("罚款金额："), Edit5);
    fineForm->addRow(QStringLiteral("书籍名称："), Edit6);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(DateTimePicker1);
    dateRow->addStretch();
    dateRow->addWidget(Button1);
    fineForm->addRow(QStringLiteral("罚款日期："), dateRow);
    auto *noteBox = new QGroupBox(QStringLiteral("备注信息"), this);
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->addWidget(Memo1);

    auto *top = new QVBoxLayout(this);
    top->addWidget(readerBox);
    top->addWidget(fineBox);
    top->addWidget(noteBox);
    top->addLayout(FormHelpers::buttonRow({}, { BitBtn1, BitBtn4 }));

    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmAddFk::SpeedButton1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton1Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton5Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &TfrmAddFk::SpeedButton13Click);
    // Enter after the amount goes to the confirm button without pressing it, so saving takes a
    // second, deliberate key. qOverload<> picks the setFocus that takes no arguments.
    connect(Edit5, &QLineEdit::returnPressed, BitBtn1, qOverload<>(&QWidget::setFocus));
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAddFk::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmAddFk::Button1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
}

QSqlDatabase TfrmAddFk::db() const
{
    return Tdm::orMain(m_db);
}

// Each showing starts with an empty form. m_foundNo is cleared with the fields, or a number from
// the last showing could still be matched by fineReaderNo.
void TfrmAddFk::FormShow()
{
    Image1->clear();
    for (QLineEdit *e : { Edit1, Edit2, Edit3, Edit4, Edit6, Edit11 })
        e->clear();
    Memo1->clear();
    // This starting value is one that amountError refuses, so a fine has to be typed before either
    // button goes on.
    Edit5->setText(QStringLiteral("0"));
    DateTimePicker1->setDate(Clock::today());
    m_foundNo.clear();
    Edit1->setFocus();
}

void TfrmAddFk::SpeedButton1Click()
{
    Messages &m = Messages::instance();
    // Forgotten before the search, so that only a search that finds a reader sets it again.
    m_foundNo.clear();
    const QString number = Edit1->text().trimmed();
    if (number.isEmpty()) {
        m.warning(QStringLiteral("请输入读者编号！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    std::optional<circulation::Reader> reader;
    try {
        reader = circulation::Readers::find(db(), number);
    } catch (const DbError &e) {
        // A failed query is reported as an error and leaves the typed number alone; an unknown
        // number, below, is selected so that it can be typed over.
        m.error(e.message());
        return;
    }
    if (!reader) {
        m.warning(QStringLiteral("没有找到该读者编号！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    // Keeps the number as the reader's row spells it, while Edit1 still shows what was typed.
    m_foundNo = reader->number;
    Edit2->setText(reader->name);
    Edit3->setText(reader->sex);
    Edit4->setText(reader->type);
    Edit11->setText(reader->idNumber);
    circulation::ReaderPhoto::show(Image1, reader->image);
    Edit5->setFocus();
}

void TfrmAddFk::SpeedButton5Click()
{
    // Without a choice the form stays as it is. Setting the text does not emit returnPressed, so
    // the lookup has to be called here.
    if (const std::optional<QString> number = TfrmSelReader::pickBelow(Edit1)) {
        Edit1->setText(*number);
        SpeedButton1Click();
    }
}

void TfrmAddFk::SpeedButton13Click()
{
    // The lookup goes along as a callback, so the card path can end in the same code as a typed
    // number.
    circulation::CardDevices::ReadIdCardAtDesk(db(), Edit11, Edit1, [this] { SpeedButton1Click(); });
}

// Shared by both buttons; on a refusal it warns, puts the focus on the field at fault and returns
// false.
bool TfrmAddFk::checked(Money *amount)
{
    Messages &m = Messages::instance();
    // The lookup fills Edit2, so on a fresh form a number typed without Enter is not enough. A
    // reader whose name is empty is refused as well.
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty()) {
        m.warning(QStringLiteral("请先输入读者编号！"));
        Edit1->setFocus();
        return false;
    }
    const QString refusal = LostFines::amountError(Edit5->text(), amount);
    if (!refusal.isEmpty()) {
        m.warning(refusal);
        Edit5->setFocus();
        return false;
    }
    return true;
}

// Gives the stored spelling when the typed number still means the reader that was looked up: with
// R002 found, "r002 " yields "R002". Text that no longer matches, or any text when no lookup has
// succeeded, comes back just as typed, spaces included.
QString TfrmAddFk::fineReaderNo() const
{
    if (!m_foundNo.isEmpty() && Edit1->text().trimmed().compare(m_foundNo, Qt::CaseInsensitive) == 0)
        return m_foundNo;
    return Edit1->text();
}

void TfrmAddFk::BitBtn1Click()
{
    circulation::LostFine fine;
    // The amount is parsed straight into the fine. The date is checked only once reader and amount
    // have passed.
    if (!checked(&fine.amount) || !DateTimePicker1->checkTyped(QStringLiteral("罚款日期")))
        return;
    fine.readerNo = fineReaderNo();
    fine.readerName = Edit2->text();
    fine.readerSex = Edit3->text();
    fine.readerType = Edit4->text();
    fine.title = Edit6->text();
    fine.date = DateTimePicker1->date();
    fine.note = Memo1->toPlainText();
    try {
        LostFines::record(db(), fine);
    } catch (const DbError &e) {
        // The dialog stays open with its entries after a failure, so the fine can be tried again;
        // only a written row leads to accept().
        Messages::instance().error(e.message());
        return;
    }
    Messages::instance().warning(QStringLiteral("操作成功！"));
    accept();
}

void TfrmAddFk::Button1Click()
{
    Money amount;
    // The amount is parsed only for the check; the deposit dialog gets the typed text. The fine
    // date is not checked because it is not passed on. This slot writes no fine row itself and
    // leaves the dialog open, so BitBtn1 can still record one.
    if (!checked(&amount))
        return;
    // The deduction, and its confirmation, belong to the deposit dialog.
    TfrmReaderCz::deduct(fineReaderNo().trimmed(), Edit5->text().trimmed(),
                         circulation::Deposits::lostFineNote(Edit6->text()));
}
