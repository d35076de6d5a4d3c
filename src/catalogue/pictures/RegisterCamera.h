#pragma once

namespace catalogue {
// The camera window, the main window's "视频照相" and the periodical
// dialog's camera command.
void registerCameraWindow();
} // namespace catalogue
