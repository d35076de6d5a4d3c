/*
 * Looks the gate up on each call; a null result permits the command.
 */
#include "core/CommandGate.h"

#include "core/WindowRegistry.h"

bool CommandGate::mayRun(const QString &command)
{
    const CommandGate *gate = WindowRegistry::instance().service<CommandGate>();
    return !gate || gate->allows(command);
}
