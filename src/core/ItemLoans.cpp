/*
 * Forwards the ending of loans to whichever ItemLoans is registered, and fills a Removal from
 * today's date and the login state.
 */
#include "core/ItemLoans.h"

#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"

ItemLoans::Removal ItemLoans::Removal::now(const QSqlDatabase &db)
{
    return { Clock::today(), LoginState::instance().OperatorName, LoginState::instance().oneToOne(db) == 1 };
}

void ItemLoans::end(const QSqlDatabase &db, const QString &itemTable, const QList<qint64> &ids,
                    const Removal &removal)
{
    // With no service registered the call returns silently and changes nothing.
    if (ItemLoans *loans = WindowRegistry::instance().service<ItemLoans>())
        loans->endLoans(db, itemTable, ids, removal);
}
