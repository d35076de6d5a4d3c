#pragma once

// Registers the lending and return desks and the commands that open them;
// part of the subsystem's registerAll().
namespace circulation {
void registerDesks();
}
