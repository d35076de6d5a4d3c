#pragma once

#include <QString>
#include <QStringList>

// The program's folder: --home DIR, else TUSHUGUAN_HOME, else the folder of
// the executable; an installed program's default is $XDG_DATA_HOME/tushuguan
// (~/.local/share/tushuguan). Every file the program keeps is relative to it.
namespace Home {

// The files every home has, relative to it.
inline const QString kSettingsFile = QStringLiteral("set_ini/init_ini.ini");
inline const QString kInstallFile = QStringLiteral("set_ini/install.ini");
inline const QString kDatabaseFile = QStringLiteral("excel/excel.cab");

// Reads --home from the arguments and the environment; call once at start.
void resolve(const QStringList &arguments);
void setDir(const QString &dir);
QString dir();
// Absolute path of a file below the home folder, written with '/'.
QString path(const QString &relative);
// A file name that comes from data, reduced to a base name that cannot
// leave its folder (no separators, no "..", no control characters).
QString safeBaseName(const QString &name);

} // namespace Home
