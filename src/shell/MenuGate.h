#pragma once

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include "core/LoginState.h"

// Which menu groups the operator may open, and which group each command
// tests before it runs. Commands of a disabled group return silently.
class MenuGate
{
public:
    // The groups whose enabled state follows a right.
    static const QStringList &rightGroups();
    // The group a command tests, or empty when it tests none.
    static QString gateOf(const QString &command);

    // Enables and disables every right-bearing group, both ways.
    void applyRights(const OperatorRights &rights);
    bool groupEnabled(const QString &group) const;
    // True when the command may run now.
    bool allows(const QString &command) const;

private:
    QHash<QString, bool> m_enabled; // nothing is enabled before a log-in
};
