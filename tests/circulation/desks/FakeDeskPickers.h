#pragma once

// What the desk tests share around a desk: the catalogue's book pickers
// stood in, a fresh database with the clock at a desk's morning, and the
// reset of the state a desk test leaves behind.

#include "TestDb.h"
#include "circulation/desks/DeskBookPickers.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"

#include <memory>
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

// Held by a desk test class: begin() in init(), end() in cleanup().
struct DeskTestState
{
    std::unique_ptr<TestDb> t;
    QSqlDatabase db;
    std::shared_ptr<FakeDeskPickers> pickers;

    // A database on the row's engine, 9:00 of `today`, an empty registry
    // with the stand-in pickers.
    void begin(const QDate &today)
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Clock::setNow(QDateTime(today, QTime(9, 0)));
        WindowRegistry::instance().reset();
        pickers = std::make_shared<FakeDeskPickers>();
        WindowRegistry::instance().setService<circulation::DeskBookPickers>(pickers);
    }
    void end()
    {
        clearDeskState();
        pickers.reset();
        db = QSqlDatabase();
        t.reset();
    }
};
