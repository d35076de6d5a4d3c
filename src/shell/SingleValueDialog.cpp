/*
 * Lets the operator view and change a single column of "系统信息"; a Field value supplies the column,
 * the captions and the warnings, so one class serves several settings. FormShow loads the present
 * value into Edit1. BitBtn1Click checks the text, writes it back and closes the dialog as
 * accepted; a failed check or write returns early and leaves the dialog open with the text as
 * typed.
 */
#include "shell/SingleValueDialog.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "shell/NumberInput.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SingleValueDialog::SingleValueDialog(const Field &field, QWidget *parent)
    : FormShowHook(parent), m_field(field)
{
    setObjectName(field.objectName);
    setWindowTitle(field.caption);
    Edit1 = FormHelpers::edit(this, "Edit1");
    Edit1->setMinimumWidth(260);
    auto *box = new QGroupBox(field.group, this);
    auto *form = new QFormLayout(box);
    form->addRow(field.label, Edit1);
    BitBtn1 = FormHelpers::button(this, "BitBtn1", u"保存(&E)"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = FormHelpers::button(this, "BitBtn2", u"关闭(&C)"_s);
    connect(BitBtn1, &QPushButton::clicked, this, &SingleValueDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &SingleValueDialog::BitBtn2Click);
    auto *buttons = FormHelpers::buttonRow({}, { BitBtn1, BitBtn2 });
    auto *top = new QVBoxLayout(this);
    top->addWidget(box);
    top->addLayout(buttons);
}

void SingleValueDialog::FormShow()
{
    try {
        const QVariant v = Db::scalar(Tdm::instance().ADOConnection1(),
                                      uR"(SELECT %1 FROM "系统信息")"_s.arg(Dialect::quote(m_field.column)));
        Edit1->setText(v.toString());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

void SingleValueDialog::BitBtn1Click()
{
    Messages &msg = Messages::instance();
    if (Edit1->text().trimmed().isEmpty()) {
        msg.warning(m_field.emptyMessage);
        Edit1->setFocus();
        return;
    }
    // Only the emptiness test trims: a text column gets the text with its outer blanks.
    QVariant value = Edit1->text();
    if (m_field.integer) {
        qlonglong v = 0;
        // An empty notPositiveMessage selects the plain integer check; a filled one also demands a
        // value above 0, so 0 passes the first and fails the second.
        if (m_field.notPositiveMessage.isEmpty()
                ? !FormHelpers::integerOf(Edit1, &v)
                : !NumberInput::positiveIntegerOf(Edit1, &v, m_field.notPositiveMessage))
            return;
        value = int(v);
    }
    try {
        // A column name cannot be a bound parameter, so it is quoted into the statement while the
        // value is bound. Without a WHERE the update reaches every row, and a count of 0 means the
        // table is empty.
        if (Db::execCount(Tdm::instance().ADOConnection1(),
                          uR"(UPDATE "系统信息" SET %1 = ?)"_s.arg(Dialect::quote(m_field.column)), { value })
            < 1) {
            msg.error(u"[系统信息]中没有记录，无法保存！"_s);
            return;
        }
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    msg.info(u"保存成功！"_s);
    accept();
}

void SingleValueDialog::BitBtn2Click()
{
    reject();
}
