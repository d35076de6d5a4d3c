/*
 * Replaces the password of the logged-in operator. The name comes from the log-in form, both for
 * display and again when saving. The stored password is checked before the new one is looked at,
 * and accept() is reached only once a row has been updated; every failure leaves the dialog open.
 */
#include "shell/passwordDlg.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Password.h"
#include "core/Tdm.h"
#include "shell/loginDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TfrmPassword::TfrmPassword(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(u"frmPassword"_s);
    setWindowTitle(u"管理员密码修改"_s);
    Edit1 = FormHelpers::edit(this, "Edit1");
    Edit2 = FormHelpers::edit(this, "Edit2");
    Edit3 = FormHelpers::edit(this, "Edit3");
    for (QLineEdit *e : { Edit1, Edit2, Edit3 })
        e->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    auto *who = new QLabel(this);
    who->setObjectName(u"Label1"_s);
    form->addRow(u"用户名："_s, who);
    form->addRow(u"原密码："_s, Edit1);
    form->addRow(u"新密码："_s, Edit2);
    form->addRow(u"确认新密码："_s, Edit3);
    BitBtn1 = FormHelpers::button(this, "BitBtn1", u"保存(&E)"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = FormHelpers::button(this, "BitBtn2", u"关闭(&C)"_s);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmPassword::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmPassword::BitBtn2Click);
    auto *buttons = FormHelpers::buttonRow({}, { BitBtn1, BitBtn2 });
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
}

void TfrmPassword::FormShow()
{
    // Clears passwords left from an earlier showing of the same dialog.
    for (QLineEdit *e : { Edit1, Edit2, Edit3 })
        e->clear();
    if (auto *who = findChild<QLabel *>(u"Label1"_s))
        who->setText(frmlogin() ? frmlogin()->OperatorName : QString());
    Edit1->setFocus();
}

void TfrmPassword::BitBtn1Click()
{
    Messages &msg = Messages::instance();
    const QString name = frmlogin() ? frmlogin()->OperatorName : QString();
    // Asked first, so the operator learns the real reason instead of being told the old password
    // is wrong.
    if (const QString why = Password::unavailable(); !why.isEmpty()) {
        msg.error(why);
        return;
    }
    const QSqlDatabase db = Tdm::instance().ADOConnection1();
    try {
        const QVariant stored
            = Db::scalar(db, uR"(SELECT "密码" FROM "管理员" WHERE "用户名" = ?)"_s, { name });
        // No operator name, no stored value and a wrong password all give the same message.
        if (name.isEmpty() || !stored.isValid() || !Password::verify(stored.toString(), Edit1->text())) {
            msg.warning(u"原密码输入错误！"_s, u"警告"_s);
            Edit1->selectAll();
            Edit1->setFocus();
            return;
        }
        if (Edit2->text().isEmpty()) {
            msg.warning(u"请输入新密码！"_s);
            Edit2->setFocus();
            return;
        }
        if (Edit2->text() != Edit3->text()) {
            msg.warning(u"两次输入的新密码不一致！"_s);
            Edit3->selectAll();
            Edit3->setFocus();
            return;
        }
        const QString hashed = Password::hash(Edit2->text());
        // The empty hash is tested first so that it never reaches the UPDATE. Fewer than one
        // changed row means the account was renamed or removed in the meantime, which also counts
        // as not saved.
        if (hashed.isEmpty()
            || Db::execCount(db, uR"(UPDATE "管理员" SET "密码" = ? WHERE "用户名" = ?)"_s, { hashed, name })
                < 1) {
            msg.error(u"密码没有保存。"_s);
            return;
        }
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    msg.info(u"密码修改成功！"_s);
    accept();
}

void TfrmPassword::BitBtn2Click()
{
    reject();
}
