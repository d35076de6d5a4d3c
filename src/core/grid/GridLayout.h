#pragma once

#include "core/grid/GridColumn.h"

#include <QString>
#include <QStringList>
#include <optional>

class DBGridEh;

// Grid layout files: database/<x>.txt is the saved layout, database/<x>ls.txt
// the working copy of this run. Our own text format, keyed by field name.
namespace GridLayout {

// The ten lists that keep a layout, in the order of the commit at exit.
QStringList listNames();
QString savedPath(const QString &name);
QString workingPath(const QString &name);

// Writes atomically; false when the file cannot be written.
bool write(const QString &path, const GridColumns &columns, QString *error = nullptr);
// The layout over the designed columns: order, titles, widths and visibility
// from the file, footers and formats from the design; designed columns the
// file does not name keep their place at the end. Nothing when unreadable.
std::optional<GridColumns> read(const QString &path, const GridColumns &designed);

} // namespace GridLayout

// In the window's FormShow: loads the saved layout (once per run, since it
// then becomes the working copy); a missing or unreadable one keeps the
// designed columns.
void LoadGridLayout(DBGridEh *grid, const QString &name);
// The command "设置列选": the column chooser, then the working copy is
// rewritten when it was accepted. Returns whether it was.
bool SaveGridLayout(DBGridEh *grid, const QString &name);
// At the end of the run every working copy becomes the saved layout; a saved
// layout that is there already leaves both files as they are.
void CommitGridLayouts();
