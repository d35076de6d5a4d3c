/*
 * Cancels the card of the reader looked up, after a confirmation. Look-up, guard and status change
 * come from the base class; the window closes only when the change succeeded.
 */
#include "circulation/cards/readerzxDlg.h"

#include "circulation/cards/CardStatus.h"
#include "core/Messages.h"

#include <QLineEdit>

using circulation::CardStatus;

TfrmReaderZx::TfrmReaderZx(const QSqlDatabase &db, QWidget *parent)
    : ReaderCardDialog("frmReaderZx", QStringLiteral("读者注销"), QStringLiteral("注销(&E)"), db, parent)
{ }

void TfrmReaderZx::BitBtn1Click()
{
    if (!requireReader())
        return;
    if (!confirmed(QStringLiteral("是否确定注销当前读者：卡号为") + m_readerNo + QStringLiteral(",姓名为")
                   + m_readerName + QStringLiteral("？[Y/N]")))
        return;
    // A reader deleted in the meantime also ends here, with the message already shown by
    // setStatus.
    if (!setStatus(CardStatus::cancelled()))
        return;
    Messages::instance().info(QStringLiteral("读者注销成功！"));
    accept();
}
