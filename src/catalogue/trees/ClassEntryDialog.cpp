/*
 * Asks for a class code and name and accepts them only when both are filled in and free of "*".
 * Nothing is stored here: the caller shows the dialog and afterwards reads Accepted and the edits.
 * The edits keep their text between shows, so the caller has to set or clear them first.
 */
#include "catalogue/trees/ClassEntryDialog.h"

#include "core/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace catalogue {

ClassEntryDialog::ClassEntryDialog(const QString &caption, QWidget *parent) : FormShowHook(parent)
{
    setWindowTitle(caption);
    m_group = new QGroupBox(QStringLiteral("分类信息"), this);
    Edit1 = new QLineEdit(m_group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(m_group);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto *form = new QFormLayout(m_group);
    form->addRow(QStringLiteral("分类号："), Edit1);
    form->addRow(QStringLiteral("分类名："), Edit2);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Without autoDefault this button does not become the default when it gets the focus, so Enter
    // in an edit goes on meaning save.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &ClassEntryDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &ClassEntryDialog::BitBtn2Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addLayout(buttons);
}

void ClassEntryDialog::FormShow()
{
    // The dialog can be shown again, so the answer of the previous show must not linger.
    Accepted = false;
    Edit1->setFocus();
}

void ClassEntryDialog::BitBtn1Click()
{
    // The focus goes to the first edit that fails, so Edit1 wins when both are empty.
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        Messages::instance().warning(QStringLiteral("分类号和分类名必须填写！"));
        (Edit1->text().isEmpty() ? Edit1 : Edit2)->setFocus();
        return;
    }
    // A "*" would cut the node text "code*name" wherever it is split.
    if (Edit1->text().contains(QLatin1Char('*')) || Edit2->text().contains(QLatin1Char('*'))) {
        Messages::instance().warning(QStringLiteral("分类号和分类名不能含有“*”！"));
        (Edit1->text().contains(QLatin1Char('*')) ? Edit1 : Edit2)->setFocus();
        return;
    }
    Accepted = true;
    accept();
}

void ClassEntryDialog::BitBtn2Click()
{
    Accepted = false;
    // The base version is named explicitly: a plain reject() would call the override below, which
    // calls this slot again without end.
    QDialog::reject();
}

void ClassEntryDialog::reject()
{
    // Esc and the close box cancel like "取消".
    BitBtn2Click();
}

} // namespace catalogue
