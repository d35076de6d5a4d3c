#pragma once

// Registers the shell's windows and commands (log-in form, main window,
// settings and maintenance dialogs), and before them core's shared dialogs.
namespace shell {
void registerAll();
}
