#pragma once

#include "core/grid/XlsWriter.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class DBGridEh;

enum class ExportKind { Excel, Word, Text, Web };

// The rows an export or a printout walks through: titles, then one row of
// cells at a time.
class ExportRows
{
public:
    virtual ~ExportRows() = default;
    virtual QStringList titles() const = 0;
    // Column widths in pixels.
    virtual QVector<int> widths() const = 0;
    // False at the end, or on failure (then error() says why).
    virtual bool next(QVector<ExportCell> &cells) = 0;
    virtual QString error() const { return {}; }
    // Whether numeric cells need their display text too (a workbook does not).
    virtual void setNumberText(bool) { }
};

// Every row of the grid's result, not only those fetched, over its visible
// columns with a field. Rows already loaded (all of them, or sorted ones) are
// taken in the grid's order; otherwise the query runs again from its start.
std::unique_ptr<ExportRows> gridRows(DBGridEh *grid);

namespace GridExport {

struct Kind
{
    QString filter; // for the save dialog
    QString extension; // with the dot
};
Kind kindOf(ExportKind kind);

// Writes the whole file through a temporary file, so a failure leaves an
// existing file as it was. Returns the rows written, -1 on failure.
qint64 writeFile(ExportKind kind, ExportRows &rows, const QString &path, QString *error = nullptr);
bool write(ExportKind kind, ExportRows &rows, QIODevice *device, qint64 *written, QString *error);

// The chosen name with the kind's extension, added only when missing.
QString withExtension(const QString &chosen, ExportKind kind);

} // namespace GridExport

// The export command of the list windows: save dialog, the overwrite
// question, the export, then the offer to open the file.
bool ExportGridToFile(DBGridEh *grid, ExportKind kind);
