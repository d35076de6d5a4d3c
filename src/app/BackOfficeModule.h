#pragma once

// The program's side of the back-office module (BackOffice.cpp).
namespace backOffice {

// Registers the back office's windows, commands and services, loading the
// module first; when it cannot be loaded, says why (once) and registers
// nothing, so its menu items stay disabled.
void registerAll();
// Builds what the back office reads later; on the calling thread.
void prepare();

} // namespace backOffice
