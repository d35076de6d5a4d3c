#pragma once

namespace catalogue {
// The book list, the book dialog and the main-window commands that open
// them ("书籍资料管理", "新增书籍" F7). Called by registerAll().
void registerBookWindows();
}
