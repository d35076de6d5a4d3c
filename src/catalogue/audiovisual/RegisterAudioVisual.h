#pragma once

namespace catalogue {

// The audio-visual list and dialog, with their main-window commands.
void registerAudioVisual();

} // namespace catalogue
