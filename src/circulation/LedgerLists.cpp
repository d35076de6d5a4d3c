/*
 * Runs a list deletion from question to reload, leaving the SQL to the caller's remove function.
 */
#include "circulation/LedgerLists.h"

#include "core/Db.h"
#include "core/grid/DBGridEh.h"

namespace circulation {

void deleteCurrentRow(DBGridEh *grid, const QString &key, const QString &question, const QString &caption,
                      Messages::Icon icon, const std::function<void(qint64)> &remove)
{
    if (grid->loadedRows() == 0 || grid->currentRow() < 0)
        return;
    if (!Messages::instance().confirm(question, caption, icon))
        return;
    try {
        remove(grid->currentValue(key).toLongLong());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Only a successful removal gets here, so a failed one leaves the loaded rows untouched.
    grid->reopen();
}

} // namespace circulation
