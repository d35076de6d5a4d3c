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

// The function `symbol` of the system library `soname` (such as
// "libsqlite3.so.0"), for a C library that the start does not need: it is
// loaded on first use and stays loaded, and a copy that a driver or another
// library has loaded already is the one used. nullptr with the reason in
// *error when it cannot be. Safe from any thread.
void *libraryFunction(const char *soname, const char *symbol, QString *error);

// Sets *function to the library's `symbol`; false (the reason in *error) when
// it is not there.
template <class F> bool libraryFunction(const char *soname, const char *symbol, F *&function, QString *error)
{
    function = reinterpret_cast<F *>(libraryFunction(soname, symbol, error));
    return function != nullptr;
}

// A library's table of functions, filled once on first use by `fill`, which
// sets each one (libraryFunction above) and says whether all are there; the
// table stays for the whole run. nullptr, with the reason in *error, when it
// could not be filled.
template <class Table, bool (*fill)(Table &, QString *)> const Table *libraryFunctions(QString *error)
{
    struct Loaded
    {
        Table table {};
        QString error;
        bool ok = false;
    };
    static const Loaded loaded = [] {
        Loaded l;
        l.ok = fill(l.table, &l.error);
        return l;
    }();
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.table : nullptr;
}

} // namespace platform
