#pragma once

#include "core/Messages.h"
#include "core/WindowRegistry.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class DBGridEh;
class QWidget;

// What the ledger lists (deposits, hand-outs, lost-item fines) do alike.
namespace circulation {

// Shows the list's entry dialog modally: the registered one, or one of its
// own on the list's database when the list was given one (tests).
template <class Dialog> void execEntryDialog(const QSqlDatabase &db, const char *name, QWidget *parent)
{
    Dialog *registered
        = db.isValid() ? nullptr : WindowRegistry::instance().get<Dialog>(QString::fromLatin1(name));
    if (registered) {
        registered->exec();
        return;
    }
    Dialog own(db, parent);
    own.exec();
}

// Deletes the grid's current row by the number in its column key once the
// operator confirms, and reloads the grid; a database error is shown and
// the row stays. Nothing happens without a current row.
void deleteCurrentRow(DBGridEh *grid, const QString &key, const QString &question, const QString &caption,
                      Messages::Icon icon, const std::function<void(qint64)> &remove);

} // namespace circulation
