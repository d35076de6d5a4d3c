#pragma once

namespace circulation {

// The card status windows, reservations and overdue lists, lost-item fines
// and hand-outs, with their main-window commands.
void registerCards();

} // namespace circulation
