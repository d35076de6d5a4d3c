/*
 * Finds modules, home template and set-up tool by first asking whether the layout's data folder
 * exists relative to the running program. If it does, paths are built from the program's folder;
 * if not, the paths compiled in are used.
 */
#include "platform/InstallTree.h"

#include "InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform::InstallTree {

namespace {

// Below the installed tree, seen from the program's folder.
QString inTree(const char *fromBin)
{
    // cleanPath folds the ".." steps: "../share" seen from /opt/x/bin becomes /opt/x/share.
    return QDir::cleanPath(QDir(programDir()).filePath(QString::fromUtf8(fromBin)));
}

} // namespace

QString programDir()
{
    // applicationDirPath() needs the application object; before that, the /proc link is resolved
    // to the real executable.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Where Qt will find it on Linux.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

bool isInstalled()
{
    return QFileInfo(inTree(TSG_DATADIR_FROM_BIN)).isDir();
}

QString moduleDir()
{
    return isInstalled() ? inTree(TSG_MODULEDIR_FROM_BIN) : QStringLiteral(TSG_MODULE_DIR);
}

QString homeTemplateDir()
{
    return isInstalled() ? inTree(TSG_DATADIR_FROM_BIN "/home") : QStringLiteral(TSG_HOME_TEMPLATE_DIR);
}

QString setupTool()
{
    return isInstalled() ? QDir(programDir()).filePath(QStringLiteral("tushuguan-setup"))
                         : QStringLiteral(TSG_SETUP_TOOL);
}

} // namespace platform::InstallTree
