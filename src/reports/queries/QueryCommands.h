#pragma once

// The browse and loan query windows with the main window's commands that
// open them (【系统查询】 and 【今日信息】).
namespace reports {
void registerQueryWindows();
}
