#pragma once

#include <QString>

// The rights gate of the main menu, for the windows that open what a menu
// command opens too: the numbering settings from an add dialog, the
// publisher, reader-type and class editors from their pickers. Such a
// window asks the gate of the command with that window ("N67"), so the
// operator reaches it by no path the menu would refuse. The shell
// registers the gate its menu uses (WindowRegistry::setService).
class CommandGate
{
public:
    virtual ~CommandGate() = default;
    // True when the main-menu command (its object name) may run now.
    virtual bool allows(const QString &command) const = 0;

    // The registered gate's answer. Without a shell (the tools, a window
    // tried alone) there is no menu whose rights could apply.
    static bool mayRun(const QString &command);
};
