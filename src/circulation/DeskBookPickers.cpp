/*
 * Hands out the book picker service the window registry holds now.
 */
#include "circulation/DeskBookPickers.h"

#include "core/WindowRegistry.h"

namespace circulation {

DeskBookPickers *DeskBookPickers::current()
{
    return WindowRegistry::instance().service<DeskBookPickers>();
}

} // namespace circulation
