#pragma once

// Qt's own texts (a field's right-click menu, the stock buttons, the file
// dialogs) in Chinese, as the rest of the program, whatever the desktop's
// language: Debian's qt6-translations-l10n, from Qt's translations folder.
namespace platform {

// Installs the translation on the running application; false when its file
// is not there (the texts stay English).
bool installQtTranslation();

} // namespace platform
