#pragma once

namespace catalogue {

// The pre-catalogue window and its main-window command.
void registerPreCatalogue();

} // namespace catalogue
