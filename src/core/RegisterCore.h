#pragma once

// Registers the core windows (log-in form, main window, shared dialogs).
namespace core {
void registerAll();
}
