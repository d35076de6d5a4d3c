/*
 * Collects one reader's data, from typing, an ID card, a picture file or the camera, and stores it
 * as a new or changed row. startAdd or startEdit sets the mode and calls fill, which copies a
 * Reader into the fields and keeps the whole record in m_reader; reader() later overlays the field
 * values on that record. BitBtn1Click validates, adds the deposit, writes through Readers and
 * emits saved before it closes or starts the next reader. The photo lives in m_reader.image and
 * not in a field, so the photo sources go through setPhoto.
 */
#include "circulation/readers/addreaderDlg.h"

#include "catalogue/items/ItemForm.h"
#include "catalogue/numbering/BookNumbering.h"
#include "catalogue/pictures/zhaoxiangDlg.h"
#include "circulation/cards/CardDevices.h"
#include "circulation/readers/ReaderPhoto.h"
#include "circulation/readers/readertypeDlg.h"
#include "core/Clock.h"
#include "core/CommandGate.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Home.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/TextFunctions.h"
#include "core/TypedNumber.h"
#include "core/WindowRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using circulation::Reader;
using circulation::Readers;

namespace {

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

DateField *dateField(QWidget *parent, const char *name)
{
    auto *d = new DateField(parent);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

// Shows text in the combo whether or not it is in the list. An editable combo takes an unlisted
// value as typed text; a fixed one gets it appended, so a stored state outside 正常, 挂失 and 注销 still
// shows and is saved back unchanged. An empty text that is not listed leaves a fixed combo with no
// selection, and currentText then reads empty.
void setComboText(QComboBox *c, const QString &text)
{
    const int i = c->findText(text);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text);
    else if (!text.isEmpty()) {
        c->addItem(text);
        c->setCurrentIndex(c->count() - 1);
    } else
        c->setCurrentIndex(-1);
}

// "19800101" as the ID-card library writes a birth date; ISO dates pass too.
QDate idCardDate(const QString &text)
{
    // Tries the compact form first, so 19800101 gives 1 January 1980. Otherwise only the first ten
    // characters are read, which lets 1980-01-01 pass even with a time after it. Text in neither
    // form gives an invalid QDate.
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10), Qt::ISODate);
    return d;
}

} // namespace

TfrmAddreader::TfrmAddreader(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmAddreader"));
    setWindowTitle(QStringLiteral("添加修改读者资料"));

    DBEdit1 = FormHelpers::edit(this, "DBEdit1");
    DBEdit1->setStyleSheet(QStringLiteral("QLineEdit { background: #FBFBC6; }"));
    DBEdit1->setToolTip(QStringLiteral("双击自动编号"));
    DBEdit2 = FormHelpers::edit(this, "DBEdit2");
    DBEdit4 = FormHelpers::edit(this, "DBEdit4");
    DBComboBox4 = combo(this, "DBComboBox4", { QStringLiteral("男"), QStringLiteral("女") }, true);
    DBEdit6 = FormHelpers::edit(this, "DBEdit6");
    DBDateTimeEditEh1 = dateField(this, "DBDateTimeEditEh1");
    DBDateTimeEditEh2 = dateField(this, "DBDateTimeEditEh2");
    DBComboBox1 = combo(this, "DBComboBox1", { QStringLiteral("否"), QStringLiteral("是") }, false);
    DBDateTimeEditEh3 = dateField(this, "DBDateTimeEditEh3");
    DBEdit10 = FormHelpers::edit(this, "DBEdit10");
    DBEdit11 = FormHelpers::edit(this, "DBEdit11");
    DBEdit12 = FormHelpers::edit(this, "DBEdit12");
    DBComboBox2 = combo(this, "DBComboBox2",
                        { QStringLiteral("正常"), QStringLiteral("挂失"), QStringLiteral("注销") }, false);
    // This hidden field and DBEdit14 carry the photo name and the pinyin from fill to reader(), so
    // they are needed although the user does not see them.
    DBEdit18 = FormHelpers::edit(this, "DBEdit18");
    DBEdit18->hide();
    DBEdit14 = FormHelpers::edit(this, "DBEdit14");
    DBEdit14->hide();
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFixedHeight(56);
    DBComboBox3 = combo(this, "DBComboBox3", {}, true);
    DBEdit3 = FormHelpers::edit(this, "DBEdit3");
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(130, 160);
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::Box);

    BitBtn1 = new QPushButton(QStringLiteral("保存信息(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消退出(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    SpeedButton6 = FormHelpers::toolButton(this, "SpeedButton6", QStringLiteral("保存"));
    SpeedButton8 = FormHelpers::toolButton(this, "SpeedButton8", QStringLiteral("退出"));
    SpeedButton5 = FormHelpers::toolButton(this, "SpeedButton5", QStringLiteral("自动编号"));
    SpeedButton3 = FormHelpers::toolButton(this, "SpeedButton3", QStringLiteral("写卡"));
    SpeedButton3->hide();
    SpeedButton4 = FormHelpers::toolButton(this, "SpeedButton4", QStringLiteral("读身份证"));
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("选择照片"));
    SpeedButton7 = FormHelpers::toolButton(this, "SpeedButton7", QStringLiteral("取消照片"));
    SpeedButton19 = FormHelpers::toolButton(this, "SpeedButton19", QStringLiteral("视频照相"));
    SpeedButton10 = FormHelpers::toolButton(this, "SpeedButton10", QStringLiteral("编号设置"));
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择读者类型"));

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(DBEdit1);
    numberRow->addWidget(SpeedButton5);
    numberRow->addWidget(SpeedButton10);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(DBEdit4);
    typeRow->addWidget(SpeedButton1);

    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("读者编号："), numberRow);
    left->addRow(QStringLiteral("身份证号："), DBEdit3);
    left->addRow(QStringLiteral("读者姓名："), DBEdit2);
    left->addRow(QStringLiteral("读者类型："), typeRow);
    left->addRow(QStringLiteral("读者性别："), DBComboBox4);
    left->addRow(QStringLiteral("单位部门："), DBComboBox3);
    left->addRow(QStringLiteral("押金金额："), DBEdit6);
    left->addRow(QStringLiteral("出生日期："), DBDateTimeEditEh1);
    auto *right = new QFormLayout;
    right->addRow(QStringLiteral("办证日期："), DBDateTimeEditEh2);
    right->addRow(QStringLiteral("无截止日期："), DBComboBox1);
    right->addRow(QStringLiteral("截止日期："), DBDateTimeEditEh3);
    right->addRow(QStringLiteral("联系电话："), DBEdit10);
    right->addRow(QStringLiteral("电子邮件："), DBEdit11);
    right->addRow(QStringLiteral("联系地址："), DBEdit12);
    right->addRow(QStringLiteral("读者状态："), DBComboBox2);
    right->addRow(QStringLiteral("备注信息："), DBMemo1);

    auto *photo = new QGroupBox(QStringLiteral("此处为照片"), this);
    auto *photoLayout = new QVBoxLayout(photo);
    photoLayout->addWidget(Image1);
    for (QToolButton *b : { SpeedButton4, SpeedButton2, SpeedButton7, SpeedButton19, SpeedButton3 })
        photoLayout->addWidget(b);
    photoLayout->addStretch();

    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    body->addWidget(photo);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton6);
    buttons->addWidget(SpeedButton8);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addWidget(DBEdit18);
    top->addWidget(DBEdit14);
    top->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAddreader::BitBtn1Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TfrmAddreader::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmAddreader::BitBtn2Click);
    connect(SpeedButton8, &QToolButton::clicked, this, &TfrmAddreader::BitBtn2Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton5Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton2Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton7Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton4Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton3Click);
    connect(SpeedButton10, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton10Click);
    connect(SpeedButton19, &QToolButton::clicked, this, &TfrmAddreader::SpeedButton19Click);
    // activated fires on the user's choice only, so fill can set this combo without
    // DBComboBox1Change replacing the stored expiry date.
    connect(DBComboBox1, &QComboBox::activated, this, &TfrmAddreader::DBComboBox1Change);
    // textChanged fires on setText as well, so a name taken from an ID card gets its pinyin
    // without further code.
    connect(DBEdit2, &QLineEdit::textChanged, this, &TfrmAddreader::DBEdit2Change);
    connect(DBComboBox4, &QComboBox::activated, this, [this] { DBComboBox3->setFocus(); });
    connect(DBComboBox3, &QComboBox::activated, this, [this] { DBEdit6->setFocus(); });
    DBEdit1->installEventFilter(this);
    setupKeyboard();
}

QSqlDatabase TfrmAddreader::db() const
{
    return Tdm::orMain(m_db);
}

// Builds the table that eventFilter looks up and watches each widget in it. The widgets must exist
// before this runs, because their pointers are the keys and targets. DBComboBox3, DBComboBox4 and
// the remarks have no entry of their own and keep their usual arrow keys.
void TfrmAddreader::setupKeyboard()
{
    // Up and Down move between the fields; Enter stays where it is.
    auto link = [this](QWidget *w, QWidget *up, QWidget *down) { m_upDown.insert(w, { up, down }); };
    link(DBEdit1, nullptr, DBEdit3);
    link(DBEdit3, DBEdit1, DBEdit2);
    link(DBEdit2, DBEdit3, DBEdit4);
    link(DBEdit4, DBEdit2, DBComboBox4);
    link(DBEdit6, DBComboBox3, DBDateTimeEditEh1);
    link(DBDateTimeEditEh1, DBEdit6, DBDateTimeEditEh2);
    link(DBDateTimeEditEh2, DBDateTimeEditEh1, DBComboBox1);
    // Down passes over the expiry field, which may be disabled and would refuse the focus; Up from
    // the phone comes back here likewise.
    link(DBComboBox1, DBDateTimeEditEh2, DBEdit10);
    link(DBDateTimeEditEh3, DBComboBox1, DBEdit10);
    link(DBEdit10, DBComboBox1, DBEdit11);
    link(DBEdit11, DBEdit10, DBEdit12);
    link(DBEdit12, DBEdit11, DBComboBox2);
    link(DBComboBox2, DBEdit12, nullptr);
    for (auto it = m_upDown.begin(); it != m_upDown.end(); ++it)
        it.key()->installEventFilter(this);
    for (QWidget *w :
         std::initializer_list<QWidget *> { DBEdit6, DBDateTimeEditEh1, DBDateTimeEditEh2, DBComboBox1,
                                            DBDateTimeEditEh3, DBEdit10, DBEdit11, DBEdit12, DBComboBox2 })
        catalogue::ItemForm::markAqua(w);
}

// Handles the double click on the reader number and the keys of the linked fields; whatever it
// returns true for does not reach the widget. Other events go on to QDialog.
bool TfrmAddreader::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (w == DBEdit1 && event->type() == QEvent::MouseButtonDblClick) {
        SpeedButton5Click();
        return true;
    }
    if (event->type() == QEvent::KeyPress && m_upDown.contains(w)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto [up, down] = m_upDown.value(w);
        QWidget *target = key->key() == Qt::Key_Up ? up : key->key() == Qt::Key_Down ? down : nullptr;
        if (target && target->isEnabled()) {
            target->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // An arrow without a usable target is swallowed too. Otherwise a combo such as
        // DBComboBox2, the end of the chain, could change its value on Down.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddreader::fill(const Reader &r)
{
    m_reader = r;
    DBEdit1->setText(r.number);
    DBEdit2->setText(r.name);
    // Has to follow the name: setting that runs DBEdit2Change, which computes the initials, and
    // the stored value written here replaces them.
    DBEdit14->setText(r.pinyin);
    DBEdit4->setText(r.type);
    setComboText(DBComboBox4, r.sex);
    DBEdit6->setText(r.deposit.toString());
    DBDateTimeEditEh1->setDate(r.birthDate);
    DBDateTimeEditEh2->setDate(r.issueDate);
    setComboText(DBComboBox1, r.unlimited);
    DBDateTimeEditEh3->setDate(r.expiryDate);
    DBEdit10->setText(r.phone);
    DBEdit11->setText(r.email);
    DBEdit12->setText(r.address);
    setComboText(DBComboBox2, r.state);
    DBEdit18->setText(r.photoName);
    DBMemo1->setPlainText(r.remarks);
    setComboText(DBComboBox3, r.department);
    DBEdit3->setText(r.idNumber);
    setPhoto(r.image);
}

Reader TfrmAddreader::reader() const
{
    // Starting from m_reader keeps what has no field here, the photo among it; a default Reader
    // would hand empty values to update. The deposit is not taken from DBEdit6, as its text may
    // not parse: it stays as fill left it, and BitBtn1Click sets it.
    Reader r = m_reader;
    r.number = DBEdit1->text().trimmed();
    r.name = DBEdit2->text().trimmed();
    r.pinyin = DBEdit14->text();
    r.type = DBEdit4->text().trimmed();
    r.sex = DBComboBox4->currentText();
    r.birthDate = DBDateTimeEditEh1->date();
    r.issueDate = DBDateTimeEditEh2->date();
    r.unlimited = DBComboBox1->currentText();
    r.expiryDate = DBDateTimeEditEh3->date();
    r.phone = DBEdit10->text();
    r.email = DBEdit11->text();
    r.address = DBEdit12->text();
    r.state = DBComboBox2->currentText();
    r.photoName = DBEdit18->text();
    r.remarks = DBMemo1->toPlainText();
    r.department = DBComboBox3->currentText();
    r.idNumber = DBEdit3->text().trimmed();
    return r;
}

void TfrmAddreader::setPhoto(const QByteArray &jpeg)
{
    // reader() takes the picture from here; Image1 only displays it. An empty array means no
    // photo.
    m_reader.image = jpeg;
    if (!circulation::ReaderPhoto::show(Image1, jpeg))
        Messages::instance().warning(QStringLiteral("照片格式不对！"));
}

void TfrmAddreader::startAdd()
{
    m_adding = true;
    m_originalNumber.clear();
    fill(Readers::preset(Clock::today()));
    setWindowTitle(QStringLiteral("添加新读者"));
    // The preset is 是 for 无截止日期, so the expiry field starts disabled. Setting the combo in code
    // does not emit activated, so fill alone would not bring this about.
    DBDateTimeEditEh3->setEnabled(false);
}

void TfrmAddreader::startEdit(const Reader &reader)
{
    m_adding = false;
    // The key for update; the number field itself may be edited.
    m_originalNumber = reader.number;
    fill(reader);
    setWindowTitle(QStringLiteral("修改读者资料"));
}

void TfrmAddreader::FormShow()
{
    // The number widths are the menu's "编号宽度设置", under its right.
    SpeedButton10->setEnabled(CommandGate::mayRun(QStringLiteral("N67")));
    // Clearing and refilling the combo can replace its text, which startAdd or startEdit set
    // earlier, so it is saved here and put back after loading. The restore also runs when loading
    // failed. A department missing from the dictionary returns as edit text.
    const QString department = DBComboBox3->currentText();
    DBComboBox3->clear();
    try {
        Tdm::FillComboFromDictionary(DBComboBox3, QStringLiteral("单位部门"), db());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    setComboText(DBComboBox3, department);
    DBEdit1->setFocus();
}

int TfrmAddreader::getNumLength()
{
    return catalogue::getNumLength(db(), catalogue::NumberKind::Reader);
}

QString TfrmAddreader::getNum()
{
    return catalogue::getNum(db(), catalogue::NumberKind::Reader);
}

void TfrmAddreader::incNum()
{
    catalogue::incNum(db(), catalogue::NumberKind::Reader);
}

void TfrmAddreader::SpeedButton5Click()
{
    try {
        // A number already typed is overwritten; on a DbError the field keeps its text.
        DBEdit1->setText(getNum());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

void TfrmAddreader::SpeedButton1Click()
{
    auto *types = WindowRegistry::instance().get<Tfrmreadertype>(QStringLiteral("frmreadertype"));
    if (!types)
        return;
    // Button1 is shown before exec, since exec returns only once the picker is closed; Picked is
    // read afterwards and decides whether to take the name.
    types->Button1->show();
    types->exec();
    if (types->Picked)
        DBEdit4->setText(types->currentName());
}

void TfrmAddreader::DBComboBox1Change()
{
    if (DBComboBox1->currentText() != QStringLiteral("是")) {
        DBDateTimeEditEh3->setEnabled(true);
        // The term counts from today and not from the issue date in the form. With CardValidYears
        // 2 it is 730 days, so 1 January 2024 gives 31 December 2025, a day short of two calendar
        // years because 2024 has a leap day.
        DBDateTimeEditEh3->setDate(
            Readers::expiryAfter(Clock::today(), LoginState::instance().CardValidYears));
    } else {
        DBDateTimeEditEh3->setEnabled(false);
    }
}

void TfrmAddreader::DBEdit2Change()
{
    DBEdit14->setText(PinyinInitials(DBEdit2->text()));
}

// Runs the checks in turn and returns at the first that fails, so one message appears at a time
// and nothing is written. After a successful write, an edit closes the dialog, while an add offers
// to go on with another reader.
void TfrmAddreader::BitBtn1Click()
{
    if (DBEdit1->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入读者编号！"));
        return;
    }
    if (DBEdit2->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入读者名称！"));
        return;
    }
    if (DBEdit4->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请选择读者类型！"));
        return;
    }
    for (const auto &[field, caption] : { std::pair { DBDateTimeEditEh1, QStringLiteral("出生日期") },
                                          std::pair { DBDateTimeEditEh2, QStringLiteral("办证日期") },
                                          std::pair { DBDateTimeEditEh3, QStringLiteral("截止日期") } }) {
        // A date that fails the check stops the save before reader() takes the dates.
        if (!field->checkTyped(caption))
            return;
    }
    Reader r = reader();
    // Empty text counts as zero; text that is no amount stops the save.
    const QString depositText = DBEdit6->text().trimmed();
    // A balance may be below zero: a deduction may take more than it held.
    const std::optional<Money> deposit
        = depositText.isEmpty() ? std::optional<Money>(Money()) : TypedNumber::amount(depositText, true);
    if (!deposit) {
        Messages::instance().warning(QStringLiteral("押金金额输入错误！"));
        DBEdit6->setFocus();
        return;
    }
    r.deposit = *deposit;
    try {
        // A new reader and the advance of the number's value are one write.
        if (m_adding)
            Readers::add(db(), r);
        else
            Readers::update(db(), m_originalNumber, r);
    } catch (const catalogue::DuplicateNumberError &) {
        // Handled apart from other database errors so that the user is sent back to the number
        // field; the dialog keeps its input.
        Messages::instance().show(QStringLiteral("读者编号已经存在！请重新输入！"), QStringLiteral("警告"),
                                  Messages::Icon::Error);
        DBEdit1->setFocus();
        return;
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Sent once per stored reader and before the message boxes, so a listener hears of it while
    // the dialog is still open. A failed write has returned by now and sends nothing.
    emit saved(r.number);
    if (!m_adding) {
        // The row now goes by the new number, so the old one would no longer find it.
        m_originalNumber = r.number;
        Messages::instance().info(QStringLiteral("读者资料修改成功！"));
        accept();
        return;
    }
    if (Messages::instance().confirm(QStringLiteral("读者保存成功！是否继续添加新读者"),
                                     QStringLiteral("提示"), Messages::Icon::Warning)) {
        // The next reader keeps the presets and gets no number yet.
        startAdd();
        DBEdit1->setFocus();
        return;
    }
    accept();
}

void TfrmAddreader::BitBtn2Click()
{
    reject();
}

void TfrmAddreader::SpeedButton2Click()
{
    const QString file = Messages::instance().openFileName(
        QStringLiteral("选择照片"), Home::path(QStringLiteral("bookpic")),
        QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
    if (file.isEmpty())
        return;
    const std::optional<QByteArray> jpeg = circulation::ReaderPhoto::jpegFromFile(file);
    if (!jpeg) {
        Messages::instance().warning(QStringLiteral("照片格式不对！"));
        return;
    }
    setPhoto(*jpeg);
}

void TfrmAddreader::SpeedButton19Click()
{
    // The camera window hands its picture to the lambda, which puts it in the form just as a
    // chosen file is. The lambda holds this, so it must not be called after the dialog is
    // destroyed.
    TfrmZhaoxiang *camera = TfrmZhaoxiang::showForField(
        TfrmZhaoxiang::Save::Reader, DBEdit1, QStringLiteral("请先输入读者编号！"),
        [this](const QString &, const QByteArray &jpeg) { setPhoto(jpeg); }, this);
    // finished is emitted on both accept and reject, so the camera is hidden either way.
    // UniqueConnection keeps a second click from adding the same connection again when the camera
    // window is the same object.
    if (camera)
        connect(this, &QDialog::finished, camera, &QWidget::hide, Qt::UniqueConnection);
}

void TfrmAddreader::SpeedButton7Click()
{
    if (m_reader.image.isEmpty())
        return;
    // Clears the picture in the form only; the stored one changes when the reader is saved.
    setPhoto({});
}

// Replaces the name, ID number, sex, birth date and address with those of the card and leaves the
// reader number and type alone. The text fields are set before the picture is read, so they stay
// filled when the picture cannot be used.
void TfrmAddreader::fillFromIdCard(const circulation::IdCardData &card)
{
    DBEdit2->setText(card.name);
    DBEdit3->setText(card.idNumber);
    setComboText(DBComboBox4, card.sex);
    DBDateTimeEditEh1->setDate(idCardDate(card.birthDate));
    DBEdit12->setText(card.address);
    // The file name the library wrote, not its path: only the picture is kept.
    DBEdit18->setText(Home::safeBaseName(card.photoFile));
    if (card.photoFile.isEmpty())
        return;
    const std::optional<QByteArray> jpeg = circulation::ReaderPhoto::jpegFromFile(card.photoFile);
    if (!jpeg) {
        Messages::instance().warning(QStringLiteral("照片格式不对！"));
        return;
    }
    setPhoto(*jpeg);
}

void TfrmAddreader::SpeedButton4Click()
{
    circulation::CardDevices::ReadIdCard(
        [this](const circulation::IdCardData &card) { fillFromIdCard(card); });
}

void TfrmAddreader::SpeedButton3Click()
{
    // Writes the number now in the field, saved or not. An empty number sends the user to that
    // field, a written card moves on to the name, and the two failures leave the focus where it
    // was.
    switch (circulation::CardDevices::WriteReaderCard(DBEdit1->text())) {
    case circulation::CardDevices::WriteResult::Empty:
        DBEdit1->setFocus();
        break;
    case circulation::CardDevices::WriteResult::Written:
        DBEdit2->setFocus();
        break;
    case circulation::CardDevices::WriteResult::TooLong:
    case circulation::CardDevices::WriteResult::Failed:
        break;
    }
}

void TfrmAddreader::SpeedButton10Click()
{
    // Checked again although FormShow disables the button, since the slot is public and can be
    // called without it.
    if (!CommandGate::mayRun(QStringLiteral("N67")))
        return;
    if (auto *d
        = qobject_cast<QDialog *>(WindowRegistry::instance().window(QStringLiteral("frmSetNumLength"))))
        d->exec();
}
