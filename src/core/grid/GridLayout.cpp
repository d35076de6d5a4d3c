/*
 * Keeps the column layout of grids in text files: a heading line, then one tab-separated line per
 * column. LoadGridLayout() applies the saved file and renames it to the working name,
 * SaveGridLayout() rewrites the working file after the chooser, and CommitGridLayouts() renames
 * the working files back. Between load and commit a list's layout therefore normally exists under
 * its working name only.
 */
#include "core/grid/GridLayout.h"

#include "core/FileWrite.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/Tfmselectitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
const QByteArray kMagic = "tushuguan-grid-layout 1";

// A tab or line break inside a title would split its record and make read() refuse the file, so
// each becomes a space.
QString clean(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

namespace GridLayout {

// A list that loads a layout must be named here: otherwise its file is renamed to the working name
// and the commit does not bring it back.
QStringList listNames()
{
    return { QStringLiteral("qkfind"),       QStringLiteral("readerfind"),     QStringLiteral("bookfind"),
             QStringLiteral("qk"),           QStringLiteral("reader"),         QStringLiteral("book"),
             QStringLiteral("bookLendfind"), QStringLiteral("bookReturnfind"), QStringLiteral("qkLendfind"),
             QStringLiteral("qkReturnfind") };
}

QString savedPath(const QString &name)
{
    return Home::path(QStringLiteral("database/") + name + QStringLiteral(".txt"));
}

// No list may be called like another one plus "ls", or its saved file would be the other's working
// copy.
QString workingPath(const QString &name)
{
    return Home::path(QStringLiteral("database/") + name + QStringLiteral("ls.txt"));
}

bool write(const QString &path, const GridColumns &columns, QString *error)
{
    QDir().mkpath(QFileInfo(path).path());
    QByteArray out = kMagic + "\n";
    for (const GridColumn &c : columns) {
        out += clean(c.field).toUtf8() + '\t' + clean(c.title).toUtf8() + '\t' + QByteArray::number(c.width)
            + '\t' + (c.visible ? "1" : "0") + '\n';
    }
    return FileWrite::replace(path, out, error);
}

// One malformed line rejects the whole file, so a grid gets either a complete layout or none.
std::optional<GridColumns> read(const QString &path, const GridColumns &designed)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kMagic)
        return std::nullopt;
    lines.removeFirst();
    GridColumns out;
    QSet<QString> seen;
    for (QByteArray line : std::as_const(lines)) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The newline that ends the last record leaves an empty piece after the split.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 4)
            return std::nullopt;
        const QString field = QString::fromUtf8(parts.at(0));
        bool ok = false;
        const int width = parts.at(2).toInt(&ok);
        if (!ok || width < 0 || (parts.at(3) != "0" && parts.at(3) != "1") || seen.contains(field))
            return std::nullopt;
        // Noted before the design is searched, so a repeated field is refused even when the design
        // no longer has it.
        seen.insert(field);
        auto it = std::find_if(designed.begin(), designed.end(),
                               [&](const GridColumn &c) { return c.field == field; });
        if (it == designed.end())
            continue; // a column the design no longer has
        GridColumn c = *it;
        c.title = QString::fromUtf8(parts.at(1));
        c.width = width;
        c.visible = parts.at(3) == "1";
        out.append(c);
    }
    // With A, B, C designed and a file naming C and A, the result is C, A, B.
    for (const GridColumn &c : designed) {
        if (!seen.contains(c.field))
            out.append(c);
    }
    return out;
}

} // namespace GridLayout

void LoadGridLayout(DBGridEh *grid, const QString &name)
{
    const QString saved = GridLayout::savedPath(name);
    if (!QFile::exists(saved))
        return;
    const GridColumns designed
        = grid->designedColumns().isEmpty() ? grid->columns() : grid->designedColumns();
    if (const auto layout = GridLayout::read(saved, designed))
        grid->applyColumns(*layout);
    // This also frees the saved name: QFile::rename() does not replace an existing file, so the
    // commit needs it vacant.
    QFile::rename(saved, GridLayout::workingPath(name));
}

bool SaveGridLayout(DBGridEh *grid, const QString &name)
{
    Tfmselectitem *chooser = fmselectitem();
    chooser->GridColumns = grid;
    chooser->exec();
    // The chooser keeps no pointer to the grid once its dialog has closed.
    chooser->GridColumns = nullptr;
    if (!chooser->Accepted)
        return false;
    // The layout kept so far stays when the new one cannot be written.
    const QString working = GridLayout::workingPath(name);
    QString error;
    if (!GridLayout::write(working, grid->columns(), &error)) {
        Messages::instance().error(QStringLiteral("列表格式无法保存到“%1”：%2").arg(working, error));
        return false;
    }
    return true;
}

void CommitGridLayouts()
{
    for (const QString &name : GridLayout::listNames()) {
        const QString working = GridLayout::workingPath(name);
        if (QFile::exists(working))
            QFile::rename(working, GridLayout::savedPath(name));
    }
}
