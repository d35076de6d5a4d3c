#pragma once

namespace catalogue {

// The audio-visual list and dialog, the pre-catalogue, and the write-off
// dialogs and lists, with their main-window commands.
void registerAudioVisualAndWriteOffs();

} // namespace catalogue
