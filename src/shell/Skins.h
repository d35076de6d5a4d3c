#pragma once

#include <QString>
#include <QStringList>

// Skins are Qt style sheets under "skin/" in the home folder, named by the
// settings value ("DiamondBlue.ssk"); "无" means none.
namespace Skins {

QString none(); // "无"
// Applies the skin to the whole application; "无", an empty name or a
// missing file leave the program without a skin. False when nothing applied.
bool apply(const QString &fileName);
void clear();
// The skin file in use, or "无".
QString active();

} // namespace Skins
