#pragma once

namespace catalogue {

// The write-off dialogs and lists of books and periodicals, with their
// main-window commands.
void registerWriteOffs();

} // namespace catalogue
