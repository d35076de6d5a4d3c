#pragma once

// Registers core's shared dialogs (column chooser, condition builders).
namespace core {
void registerAll();
}
