/*
 * Shows the log-in window and checks the chosen operator's password against the database. Every
 * showing empties the password box and refills the name list, because showEvent runs FormShow. A
 * password that passes puts the chosen name in OperatorName; a failed check leaves that member as
 * it was and the window open for another try.
 */
#include "core/loginDlg.h"

#include "core/Db.h"
#include "core/Messages.h"
#include "core/Password.h"
#include "core/Tdm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmlogin::Tfrmlogin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmlogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    auto *form = new QFormLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名："), ComboBox1);
    form->addRow(QStringLiteral("密  码："), Edit1);
    BitBtn1 = new QPushButton(QStringLiteral("登录"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmlogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmlogin::BitBtn2Click);
}

void Tfrmlogin::showEvent(QShowEvent *event)
{
    // The base class handles the event first; FormShow then reads the names again, so an operator
    // added while the window was hidden is listed.
    QWidget::showEvent(event);
    FormShow();
}

void Tfrmlogin::FormShow()
{
    ComboBox1->clear();
    Edit1->clear();
    // Without a main connection the list stays empty, and BitBtn1Click then stops at its
    // empty-name check before it reaches the database.
    if (!Tdm::exists() || !Tdm::instance().mainConnected())
        return;
    try {
        QSqlQuery q = Db::exec(Tdm::instance().ADOConnection1(), QStringLiteral("SELECT \"用户名\" FROM \"管理员\""));
        while (q.next())
            ComboBox1->addItem(q.value(0).toString());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

void Tfrmlogin::BitBtn1Click()
{
    if (ComboBox1->currentText().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请选择用户名！"));
        return;
    }
    // The name is passed as a parameter for the question mark, so quotes in it don't become part
    // of the SQL text.
    const QVariant stored = Db::scalar(Tdm::instance().ADOConnection1(),
                                       QStringLiteral("SELECT \"密码\" FROM \"管理员\" WHERE \"用户名\" = ?"),
                                       {ComboBox1->currentText()});
    if (!Password::verify(stored.toString(), Edit1->text())) {
        Messages::instance().warning(QStringLiteral("密码输入错误！"), QStringLiteral("警告"));
        return;
    }
    OperatorName = ComboBox1->currentText();
    Messages::instance().info(QStringLiteral("登录成功：%1").arg(OperatorName));
}

void Tfrmlogin::BitBtn2Click()
{
    close();
}
