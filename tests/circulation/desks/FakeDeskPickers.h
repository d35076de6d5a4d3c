#pragma once

// What the desk tests share around a desk: the catalogue's book pickers
// stood in, and the reset of the state a desk test leaves behind.

#include "circulation/desks/DeskBookPickers.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"

#include <optional>

struct FakeDeskPickers : circulation::DeskBookPickers
{
    std::optional<QString> number; // what the number picker answers
    std::optional<qint64> chosen;  // what the chooser of equal titles answers
    const circulation::ItemKind *askedFor = nullptr;
    int choosers = 0;
    int chooserRows = 0; // rows of the chooser's last statement

    std::optional<QString> pickNumber(QWidget *, const circulation::ItemKind &items) override
    {
        askedFor = &items;
        return number;
    }
    std::optional<qint64> chooseBook(QWidget *, const QSqlDatabase &db, const QString &sql,
                                     const QVariantList &binds) override
    {
        ++choosers;
        QSqlQuery q = Db::exec(db, sql, binds);
        chooserRows = 0;
        while (q.next())
            ++chooserRows;
        return chosen;
    }
};

// The windows, services, operator and clock a desk test set.
inline void clearDeskState()
{
    WindowRegistry::instance().destroyWindows();
    WindowRegistry::instance().reset();
    LoginState::instance() = LoginState();
    Clock::reset();
}
