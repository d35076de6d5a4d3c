// .xls workbooks through freexl (module "excel").
#include "modules/ExcelFormats.h"

#include <QFile>

#include <freexl.h>

#include <algorithm>

namespace sources {

// Copies the first worksheet cell by cell into lines of text, then trims them to the used area.
// Each return after a successful open closes the freexl handle, and the sheet is touched only at
// the end.
bool readXls(const QString &fileName, ExcelSheet *sheet, QString *error)
{
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK) {
        *error = QStringLiteral("无法打开Excel文件：%1").arg(fileName);
        if (handle)
            freexl_close(handle);
        return false;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    // Selecting comes first because the dimensions are read from the active worksheet; if it
    // fails, the second call is skipped.
    bool ok = freexl_select_active_worksheet(handle, 0) == FREEXL_OK
        && freexl_worksheet_dimensions(handle, &rows, &cols) == FREEXL_OK;
    if (!ok) {
        *error = QStringLiteral("无法读取Excel文件的第一个工作表！");
        freexl_close(handle);
        return false;
    }
    // The product is taken in 64 bits and checked before any line is built.
    if (qint64(rows) * cols > kMaxCells) {
        *error = excelTooLarge();
        freexl_close(handle);
        return false;
    }
    int lastRow = 0;
    int lastCol = 0;
    QList<QStringList> out;
    out.reserve(int(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList line;
        line.reserve(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            QString text;
            // A failed read leaves the text empty rather than ending the import.
            if (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK) {
                switch (value.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = excelNumberText(value.value.double_value);
                    break;
                // freexl hands dates and times over as text already, so they share the string
                // branch.
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(value.value.text_value);
                    break;
                default:
                    break;
                }
            }
            // Only non-empty text moves the bounds, so blank cells at the right or bottom are
            // dropped: a lone value in B3 gives 3 rows of 2 columns.
            if (!text.isEmpty()) {
                lastRow = int(r) + 1;
                lastCol = std::max(lastCol, int(c) + 1);
            }
            line.append(text);
        }
        out.append(line);
    }
    freexl_close(handle);
    out.resize(lastRow);
    for (QStringList &line : out)
        line.resize(lastCol);
    sheet->rows = std::move(out);
    sheet->columnCount = lastCol;
    return true;
}

} // namespace sources
