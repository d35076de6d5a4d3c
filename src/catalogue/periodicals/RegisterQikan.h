#pragma once

namespace catalogue {

// The periodical list, its dialog, the contents windows and their commands.
void registerQikanWindows();

} // namespace catalogue
