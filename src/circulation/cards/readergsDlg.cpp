/*
 * Sets a reader's card to lost or back to normal, as the two radio buttons choose. The base class
 * finds the reader and writes the status; this window adds the choice, asks for confirmation and
 * closes after a successful change.
 */
#include "circulation/cards/readergsDlg.h"

#include "circulation/cards/CardStatus.h"
#include "core/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

using circulation::CardStatus;

TfrmReaderGs::TfrmReaderGs(const QSqlDatabase &db, QWidget *parent)
    : ReaderCardDialog("frmReaderGs", QStringLiteral("读者挂失"), QStringLiteral("确定(&E)"), db, parent)
{
    RadioButton1 = new QRadioButton(QStringLiteral("挂失"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Reporting a loss is the preset. Radio buttons with the same parent exclude each other, so
    // choosing the other one clears this one.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("解挂"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(RadioButton1);
    kinds->addWidget(RadioButton2);
    kinds->addStretch();
    form()->addRow(QString(), kinds);
}

void TfrmReaderGs::BitBtn1Click()
{
    if (!requireReader())
        return;
    // Read once, so the question, the status written and the success message all speak of the same
    // operation.
    const bool lost = RadioButton1->isChecked();
    const QString operation = lost ? QStringLiteral("挂失") : QStringLiteral("解挂");
    if (!confirmed(QStringLiteral("您选择的操作为：[") + operation + QStringLiteral("],当前读者：卡号为")
                   + m_readerNo + QStringLiteral(",姓名为") + m_readerName
                   + QStringLiteral(",是否确定操作？[Y/N]")))
        return;
    // setStatus has already told the operator about a failure; the window just stays open.
    if (!setStatus(lost ? CardStatus::lost() : CardStatus::normal()))
        return;
    Messages::instance().info(operation + QStringLiteral("操作成功！"));
    accept();
}
