#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The first worksheet of an Excel workbook as texts: .xls through freexl,
// .xlsx through orcus. Row 0 is the sheet's first row; the extent is the used
// range from A1 (last row and column with a value).
namespace sources {

struct ExcelSheet
{
    QList<QStringList> rows; // every row has columnCount texts
    int columnCount = 0;

    int lastRow() const { return int(rows.size()); } // counted from 1, as the sheet shows it
    // From 0; empty outside the sheet.
    const QString &cell(int row, int col) const
    {
        static const QString none;
        if (row < 0 || row >= rows.size())
            return none;
        const QStringList &line = rows.at(row);
        return col >= 0 && col < line.size() ? line.at(col) : none;
    }
};

// Reads the workbook; false with a message for a file that cannot be read or
// is larger than the reader takes. The readers are the module "excel".
bool readExcelSheet(const QString &fileName, ExcelSheet *sheet, QString *error);

} // namespace sources
