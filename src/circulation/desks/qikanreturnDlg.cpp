/*
 * Runs the return desk on the periodical tables; only the search for a number's borrower is
 * replaced.
 */
#include "circulation/desks/qikanreturnDlg.h"

#include "core/Db.h"
#include "core/Messages.h"

using namespace circulation;

Tfrmqikanreturn::Tfrmqikanreturn(const QSqlDatabase &db, QWidget *parent)
    : Tfrmbookreturn(ItemKind::periodicals(), profileFor("frmqikanreturn", ItemKind::periodicals()), db,
                     parent)
{ }

std::optional<QString> Tfrmqikanreturn::borrowerOf(const QString &number)
{
    try {
        return Returns::borrowerOfNumber(db(), number, ItemKind::periodicals());
    } catch (const DbError &e) {
        // The error is shown here because an empty optional makes the scan stop without a further
        // message.
        Messages::instance().error(e.message());
        return std::nullopt;
    }
}
