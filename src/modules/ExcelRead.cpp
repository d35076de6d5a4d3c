// The spreadsheet readers, a module of their own (platform/Module.h).
#include "sources/ExcelSheet.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <ixion/address.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>

#include <cmath>

namespace sources {

// Declared ahead because both readers in the anonymous namespace below call it before its
// definition.
QString excelNumberText(double value);

namespace {

// What one sheet may hold before it is refused.
constexpr qint64 kMaxCells = 20'000'000;
// Serves as the column count of the orcus document that readXlsx fills; readXls takes its width
// from freexl instead.
constexpr int kMaxColumns = 16384;

QString tooLarge()
{
    return QStringLiteral("Excel文件太大，无法导入！");
}

// Reads the first worksheet through freexl, turning each cell into text. The handle must be closed
// on every way out, and the sheet is written only on success, so a failed call leaves it as it
// was.
bool readXls(const QString &fileName, ExcelSheet *sheet, QString *error)
{
    const void *handle = nullptr;
    // A failed open can still leave a handle behind, hence the test and close before returning.
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK) {
        *error = QStringLiteral("无法打开Excel文件：%1").arg(fileName);
        if (handle)
            freexl_close(handle);
        return false;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The order matters: the dimensions asked for are those of the active worksheet, so index 0
    // has to be selected first.
    bool ok = freexl_select_active_worksheet(handle, 0) == FREEXL_OK
        && freexl_worksheet_dimensions(handle, &rows, &cols) == FREEXL_OK;
    if (!ok) {
        *error = QStringLiteral("无法读取Excel文件的第一个工作表！");
        freexl_close(handle);
        return false;
    }
    // Widened to 64 bits before multiplying. 65536 rows by 256 columns give 16,777,216 cells and
    // pass; anything above 20,000,000 is refused before the rows are built.
    if (qint64(rows) * cols > kMaxCells) {
        *error = tooLarge();
        freexl_close(handle);
        return false;
    }
    // Both count from 1, so they double as sizes: with values in A1 and C5 alone they end as 5 and
    // 3.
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
            if (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK) {
                switch (value.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = excelNumberText(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(value.value.text_value);
                    break;
                // Null cells and other types leave the text empty, as does a cell that freexl
                // fails to return.
                default:
                    break;
                }
            }
            if (!text.isEmpty()) {
                lastRow = int(r) + 1;
                lastCol = std::max(lastCol, int(c) + 1);
            }
            line.append(text);
        }
        out.append(line);
    }
    // The texts are QString copies by now, so the handle is no longer needed.
    freexl_close(handle);
    // Cuts off the empty rows after the last value, then the empty columns, so that every line has
    // the same length.
    out.resize(lastRow);
    for (QStringList &line : out)
        line.resize(lastCol);
    sheet->rows = std::move(out);
    sheet->columnCount = lastCol;
    return true;
}

// Loads the whole workbook into an orcus document and copies its first sheet as text. Exceptions
// from the libraries end in the catch below and become an error message; the sheet is assigned
// only once all cells are read.
bool readXlsx(const QString &fileName, ExcelSheet *sheet, QString *error)
{
    try {
        orcus::spreadsheet::document doc { { 1048576, kMaxColumns } };
        orcus::spreadsheet::import_factory factory(doc);
        orcus::orcus_xlsx reader(&factory);
        reader.read_file(QFile::encodeName(fileName).toStdString());
        // A workbook without sheets counts as success with an empty result.
        if (doc.get_sheet_count() == 0) {
            sheet->rows.clear();
            sheet->columnCount = 0;
            return true;
        }
        const orcus::spreadsheet::sheet *first = doc.get_sheet(0);
        const ixion::abs_range_t range = first->get_data_range();
        // No data range means the sheet holds no values, which is success as well.
        if (!range.valid() || range.first.row < 0) {
            sheet->rows.clear();
            sheet->columnCount = 0;
            return true;
        }
        // The range's last position counts from 0 and is inclusive. Rows and columns before the
        // range are kept as blanks: data in B3:D10 gives 10 rows and 4 columns.
        const int rows = range.last.row + 1;
        const int cols = range.last.column + 1;
        if (qint64(rows) * cols > kMaxCells) {
            *error = tooLarge();
            return false;
        }
        const ixion::model_context &cxt = doc.get_model_context();
        QList<QStringList> out;
        out.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QStringList line;
            line.reserve(cols);
            for (int c = 0; c < cols; ++c) {
                // The address is sheet, row, column, all from 0.
                const ixion::cell_access cell = cxt.get_cell_access(ixion::abs_address_t(0, r, c));
                QString text;
                switch (cell.get_value_type()) {
                case ixion::cell_value_t::string: {
                    const std::string_view s = cell.get_string_value();
                    text = QString::fromUtf8(s.data(), qsizetype(s.size()));
                    break;
                }
                case ixion::cell_value_t::numeric:
                    text = excelNumberText(cell.get_numeric_value());
                    break;
                case ixion::cell_value_t::boolean:
                    text = cell.get_boolean_value() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    break;
                // Empty and error cells become empty strings, which keeps later cells in their
                // columns.
                default:
                    break;
                }
                line.append(text);
            }
            out.append(line);
        }
        sheet->rows = std::move(out);
        sheet->columnCount = cols;
        return true;
    } catch (const std::exception &e) {
        *error = QStringLiteral("无法读取Excel文件：%1").arg(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

// A number cell as text: whole numbers without a fraction, others with up to
// 15 significant digits.
QString excelNumberText(double value)
{
    // The bound keeps the cast to qint64 in range and the digits exact: 3.0 gives "3", while 1e15
    // takes the other branch and gives "1e+15". The finite test comes first so that NaN and
    // infinity never reach the cast.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

bool readExcelSheet(const QString &fileName, ExcelSheet *sheet, QString *error)
{
    // A folder or a missing path is refused here, before either library sees the name.
    if (!QFileInfo(fileName).isFile()) {
        *error = QStringLiteral("无法打开Excel文件：%1").arg(fileName);
        return false;
    }
    QFile probe(fileName);
    QByteArray head;
    // If the file cannot be opened, the head stays empty and readXls gets to report the failure.
    if (probe.open(QIODevice::ReadOnly))
        head = probe.read(4);
    // By content, not by name: a zip is .xlsx, anything else goes to freexl.
    if (head.startsWith("PK"))
        return readXlsx(fileName, sheet, error);
    return readXls(fileName, sheet, error);
}

} // namespace sources

// C linkage keeps the exported name unmangled, so it can be looked up by that name.
extern "C" Q_DECL_EXPORT bool tsg_readExcelSheet(const QString &fileName, sources::ExcelSheet *sheet,
                                                 QString *error)
{
    return sources::readExcelSheet(fileName, sheet, error);
}
