/*
 * Loads the program's modules by name and looks up functions in them. One mutex covers the table
 * of loaded modules, the loading and the lookup, so two threads asking for the same module load it
 * once. It is not recursive: code that runs while a module loads must not call moduleFunction.
 */
#include "platform/Module.h"

#include "platform/InstallTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

// In order of search: the first folder whose file loads wins.
QStringList moduleFolders()
{
    QStringList folders { InstallTree::moduleDir() };
    if (QCoreApplication::instance())
        folders.append(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("modules")));
    return folders;
}

} // namespace

void *moduleFunction(const QString &name, const char *symbol, QString *error)
{
    static QMutex mutex;
    static QHash<QString, QLibrary *> loaded; // never unloaded: their code may still run
    QMutexLocker lock(&mutex);
    QLibrary *library = loaded.value(name);
    if (!library) {
        const QString file = QStringLiteral("libtsg_%1.so").arg(name);
        // Stays "not found" unless a file exists and fails to load; then the last such failure is
        // reported.
        QString why = QStringLiteral("没有找到");
        for (const QString &folder : moduleFolders()) {
            const QString path = QDir(folder).filePath(file);
            if (!QFileInfo::exists(path))
                continue;
            auto *candidate = new QLibrary(path);
            // A missing symbol fails here, with its name, not at its first call.
            candidate->setLoadHints(QLibrary::ResolveAllSymbolsHint);
            if (candidate->load()) {
                library = candidate;
                break;
            }
            why = candidate->errorString();
            delete candidate;
        }
        if (!library) {
            if (error)
                *error = QStringLiteral("无法载入程序模块%1：%2").arg(file, why);
            return nullptr;
        }
        // Successes alone are kept, so a module that failed to load is searched for again at the
        // next call.
        loaded.insert(name, library);
    }
    void *function = reinterpret_cast<void *>(library->resolve(symbol));
    if (!function && error)
        *error = QStringLiteral("程序模块libtsg_%1.so中没有%2").arg(name, QString::fromLatin1(symbol));
    return function;
}

} // namespace platform
