#pragma once

namespace reports {
// The 【条码打印】 windows and their commands.
void registerLabelWindows();
} // namespace reports
