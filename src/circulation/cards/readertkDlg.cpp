/*
 * Takes a reader's card back by deleting the reader, after showing the deposit to be paid out. The
 * deposit field follows the base class's look-up through readerShown and readerCleared. The
 * command writes through the base class's write and then judges the refusal separately.
 */
#include "circulation/cards/readertkDlg.h"

#include "circulation/cards/CardStatus.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"

#include <QFormLayout>
#include <QLineEdit>

using circulation::CardStatus;
using circulation::DeleteRefusal;

TfrmReaderTk::TfrmReaderTk(const QSqlDatabase &db, QWidget *parent)
    : ReaderCardDialog("frmReaderTk", QStringLiteral("读者退卡"), QStringLiteral("退卡(&E)"), db, parent)
{
    Edit4 = FormHelpers::edit(this, "Edit4");
    Edit4->setReadOnly(true);
    form()->addRow(QStringLiteral("退还押金："), Edit4);
}

void TfrmReaderTk::readerShown(const circulation::Reader &reader)
{
    Edit4->setText(reader.deposit.toString());
}

// Called from the base class's dropReader, so the deposit goes as soon as the number is edited.
void TfrmReaderTk::readerCleared()
{
    Edit4->clear();
}

void TfrmReaderTk::BitBtn1Click()
{
    if (!requireReader())
        return;
    if (!confirmed(QStringLiteral("是否确定当前读者退卡：卡号为") + m_readerNo + QStringLiteral(",姓名为")
                   + m_readerName + QStringLiteral(",退卡后将删除此读者资料，是否确定？[Y/N]")))
        return;
    DeleteRefusal refusal = DeleteRefusal::None;
    // A false result is a database error, already shown. A refusal for open loans is no exception:
    // write returns true and the reason is in refusal.
    if (!write([&] { refusal = CardStatus::refund(db(), m_readerNo); }))
        return;
    if (refusal != DeleteRefusal::None) {
        Messages::instance().warning(CardStatus::refundRefusalText(refusal));
        // The window stays open with the reader still shown.
        return;
    }
    Messages::instance().info(QStringLiteral("读者退卡成功！"));
    accept();
}
