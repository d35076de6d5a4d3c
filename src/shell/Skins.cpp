/*
 * Applies a style sheet file to the whole application and remembers its name, falling back to no
 * skin when the name is empty or the file cannot be opened.
 */
#include "shell/Skins.h"

#include "core/Home.h"

#include <QApplication>
#include <QFile>

namespace {
// Built at first use, and returned by reference so that clear and apply can assign through it.
QString &activeName()
{
    static QString name = Skins::none();
    return name;
}
} // namespace

namespace Skins {

QString none()
{
    return QStringLiteral("无");
}

void clear()
{
    if (qApp)
        qApp->setStyleSheet(QString());
    activeName() = none();
}

bool apply(const QString &fileName)
{
    const QString name = Home::safeBaseName(fileName);
    if (name.isEmpty() || name == none()) {
        clear();
        return false;
    }
    QFile file(Home::path(QStringLiteral("skin/") + name));
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        return false;
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    if (qApp)
        qApp->setStyleSheet(sheet);
    activeName() = name;
    return true;
}

QString active()
{
    return activeName();
}

} // namespace Skins
