#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <atomic>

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

// Sets *function to the module's `symbol`; false (the reason in *error) when
// it is not there.
template <class F> bool moduleFunction(const QString &name, const char *symbol, F *&function, QString *error)
{
    function = moduleFunction<F>(name, symbol, error);
    return function != nullptr;
}

// A table of functions of a module (or of a library already loaded), filled
// by `fill`, which sets each one and says whether all are there. Once filled
// it stays for the whole run; a failure is not kept, so the next call tries
// again. nullptr, with the reason in *error, while it cannot be filled. Safe
// from any thread.
template <class Table, bool (*fill)(Table &, QString *)> const Table *functionTable(QString *error)
{
    static std::atomic<const Table *> ready { nullptr };
    if (const Table *table = ready.load(std::memory_order_acquire))
        return table;
    static QMutex mutex;
    static Table filled;
    QMutexLocker lock(&mutex);
    if (!ready.load(std::memory_order_relaxed)) {
        Table table {};
        if (!fill(table, error))
            return nullptr;
        filled = table;
        ready.store(&filled, std::memory_order_release);
    }
    return &filled;
}

} // namespace platform
