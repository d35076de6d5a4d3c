#pragma once

#include <QString>

// The program's own modules: the parts that need a large library (Qt
// Multimedia, Qt Network, Qt Charts, the spreadsheet readers, YAZ) are built
// as modules and loaded when first used, so that starting the program does
// not load and link those libraries. A module is libtsg_<name>.so in the
// installed tree's module folder or the build's (InstallTree.h), or in
// "modules" beside the program.
namespace platform {

// The function `symbol` of module `name`, loading the module on first use
// (it stays loaded); nullptr with the reason in *error when it cannot be.
// Safe from any thread.
void *moduleFunction(const QString &name, const char *symbol, QString *error);

template <class F> F *moduleFunction(const QString &name, const char *symbol, QString *error)
{
    return reinterpret_cast<F *>(moduleFunction(name, symbol, error));
}

} // namespace platform
