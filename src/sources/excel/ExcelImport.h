#pragma once

#include "sources/excel/ExcelSheet.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

// Copies the data rows of a sheet (row 2 on) into one of the tables the
// import offers. Row 1's trimmed headers are matched, without regard to
// letter case, to the table's real columns (never the key "ID"); headers
// without a column are ignored, columns without a header keep their
// defaults, and a sheet with no header that matches is refused before any
// row is written. A value is converted by its column's type: an empty cell is NULL
// in a non-text column, and a text the column cannot take fails the row.
// Rows go in transactions of 2000: many rows a statement (on PostgreSQL the
// whole unit as one statement of column arrays); a unit that fails goes again
// row by row, so the first failing row stops the import, is named, and every
// row before it stays stored.
namespace sources {

QStringList excelImportTables();

struct ExcelImportResult
{
    int stored = 0;
    bool failed = false;
    int failedRow = 0; // the sheet's row number (from 1); 0 when refused before any row
    QString error;
};

// progress(n) follows every sheet row; n reaches the sheet's lastRow() at the end.
ExcelImportResult importExcelRows(const QSqlDatabase &db, const QString &table, const ExcelSheet &sheet,
                                  const std::function<void(int)> &progress = {});

// The trimmed headers of row 1, in sheet order.
QStringList excelHeaders(const ExcelSheet &sheet);

} // namespace sources
