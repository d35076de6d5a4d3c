#pragma once

#include <QString>

// Where the rest of the program is. An installed tree (the programs in bin/,
// their modules and data beside it; cmake/InstallLayout.cmake) is found from
// the running program's own folder, so it works wherever it was installed or
// unpacked. A program of the build tree uses the build's modules and the
// checkout's resources instead.
namespace platform::InstallTree {

// The running program's folder, also before the QCoreApplication exists
// (the program checks its home before Qt starts).
QString programDir();
// The running program belongs to an installed tree: the tree's data folder
// is where the layout puts it, seen from the program's folder.
bool isInstalled();
// The folder of the program's modules (platform/Module.h).
QString moduleDir();
// What a new home folder starts with (the installation tool).
QString homeTemplateDir();
// The installation tool: the one beside an installed program, else the build's.
QString setupTool();

} // namespace platform::InstallTree
