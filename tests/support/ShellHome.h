#pragma once

#include "TestDb.h"
#include "shell/MenuGate.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class Tdm;

// A home folder on a fresh test database with the data module opened on it
// and the shell's windows registered (log-in form and main window created).
class ShellHome
{
public:
    // extraIni: further settings lines ("[skin]\r\ns=mdd_spring.ssk\r\n").
    // makeDatabase, when given, builds the database in place of this
    // version's schema (an older version's database, say).
    explicit ShellHome(TestDb::Engine engine, const QString &extraIni = QString(),
                       const std::function<void(const QSqlDatabase &)> &makeDatabase = {});
    ~ShellHome();
    ShellHome(const ShellHome &) = delete;
    ShellHome &operator=(const ShellHome &) = delete;

    Tdm &dm() { return *m_dm; }
    QSqlDatabase db() const;
    QString home() const { return m_home; }
    QString path(const QString &relative) const;
    TestDb::Engine engine() const { return m_engine; }

    // Adds a row to [管理员]; a password starting with "$argon2" is stored
    // as given, any other is hashed unless plain is true.
    void addOperator(const QString &name, const QString &password, const OperatorRights &rights,
                     bool plain = false);
    // Clears [管理员].
    void removeOperators();

private:
    TestDb::Engine m_engine;
    std::unique_ptr<TestDb> m_db;
    QString m_home;
    std::unique_ptr<Tdm> m_dm;
};
