/*
 * Settles which folder holds the program's files and turns relative names into paths below it. The
 * choice is one process-wide string: resolve() sets it at start through setDir(), and path() reads
 * it through dir().
 */
#include "core/Home.h"

#include "platform/InstallTree.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &homeDir()
{
    static QString value;
    return value;
}

// An installed program's folder is shared by every account and not
// writable: each account keeps its home in its own data folder
// ($XDG_DATA_HOME/tushuguan). A program run from elsewhere keeps it beside
// itself.
QString defaultDir()
{
    if (platform::InstallTree::isInstalled())
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("tushuguan"));
    return platform::InstallTree::programDir();
}
} // namespace

namespace Home {

void resolve(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            setDir(arguments.at(i + 1));
            return;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            setDir(a.mid(7));
            return;
        }
    }
    const QString env = qEnvironmentVariable("TUSHUGUAN_HOME");
    if (!env.isEmpty()) {
        setDir(env);
        return;
    }
    setDir(defaultDir());
}

void setDir(const QString &dir)
{
    // Made absolute here, so that a later change of the working directory does not move the home.
    homeDir() = QDir(dir).absolutePath();
}

QString dir()
{
    // Reached when nothing has set a home yet; the arguments and the environment are not consulted
    // here.
    if (homeDir().isEmpty())
        setDir(defaultDir());
    return homeDir();
}

QString path(const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(dir()).filePath(rel);
}

QString safeBaseName(const QString &name)
{
    QString base = name;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The last part alone is kept: "..\x/a:b.txt" becomes "a:b.txt" here and "ab.txt" after the
    // loop.
    base = base.section(QLatin1Char('/'), -1);
    QString out;
    for (const QChar c : std::as_const(base)) {
        if (c.unicode() < 0x20 || c == QLatin1Char(':'))
            continue;
        out.append(c);
    }
    out = out.trimmed();
    // Names such as ".." end up empty, so a caller must be ready for an empty result.
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out;
}

} // namespace Home
