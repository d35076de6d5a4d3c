#pragma once

// Registers this subsystem's windows, commands and services with the
// window registry; called once by the program block.
namespace reports {
void registerAll();
}
