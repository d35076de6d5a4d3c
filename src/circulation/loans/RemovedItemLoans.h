#pragma once

#include "core/ItemLoans.h"

// The loans of an item that leaves the catalogue end with it: each open
// loan becomes a return on the day of the write-off or delete, with the
// loan's days counted as at a desk but neither rent nor fine (a lost item
// is paid for by its lost-item fine), and its copy given back to the row
// before the row goes. So no loan is left pointing at a row that is gone,
// the reader's count drops, and an item put back on the shelf comes back
// without a loan.
namespace circulation {

class RemovedItemLoans : public ItemLoans
{
public:
    void endLoans(const QSqlDatabase &db, const QString &itemTable, const QList<qint64> &ids,
                  const Removal &removal) override;
};

// Registers it with the window registry (start-up, and tests that remove
// lent items).
void registerItemLoans();

} // namespace circulation
